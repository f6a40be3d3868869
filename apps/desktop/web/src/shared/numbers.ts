// Numbers as people type them: one rule for every number field of the page.

/** A typed decimal: a comma reads as the point; empty or unreadable text is null. */
export function readDecimal(text: string): number | null {
  const trimmed = text.trim();
  if (trimmed === "") return null;
  const value = Number(trimmed.replace(",", "."));
  return Number.isFinite(value) ? value : null;
}

/** What a number field keeps of the typed text: digits, points and commas, and a leading minus where negatives are. */
export function typedNumber(text: string, negative = false): string {
  const minus = negative && text.trimStart().startsWith("-") ? "-" : "";
  return minus + text.replace(/[^0-9.,]+/g, "");
}
