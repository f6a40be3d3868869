// Numbers as people type them: one rule for every number field of the page.

/** A typed decimal: a comma reads as the point; empty or unreadable text is null. */
export function readDecimal(text: string): number | null {
  const trimmed = text.trim();
  if (trimmed === "") return null;
  const value = Number(trimmed.replace(",", "."));
  return Number.isFinite(value) ? value : null;
}
