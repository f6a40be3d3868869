// Colour themes and interface sizes: the page switches them with two
// attributes on the root element; the style sheet does the rest.

export type Theme = "dark" | "grey" | "light" | "system";
export type Density = "small" | "medium";

/** The themes in the order the settings dialog lists them. */
export const THEMES: readonly Theme[] = ["dark", "grey", "light", "system"];

/** The interface sizes in the order the settings dialog lists them. */
export const DENSITIES: readonly Density[] = ["small", "medium"];

export const DEFAULT_THEME: Theme = "grey";
export const DEFAULT_DENSITY: Density = "small";

export function parseTheme(value: string | null | undefined): Theme | null {
  return THEMES.includes(value as Theme) ? (value as Theme) : null;
}

export function parseDensity(value: string | null | undefined): Density | null {
  return DENSITIES.includes(value as Density) ? (value as Density) : null;
}

function rootElement(): HTMLElement | null {
  return typeof document === "undefined" ? null : document.documentElement;
}

/** "system" removes `data-theme` (the sheet then follows the desktop); any other theme sets it. */
export function applyTheme(theme: Theme, root: HTMLElement | null = rootElement()): void {
  if (!root) return;
  if (theme === "system") root.removeAttribute("data-theme");
  else root.setAttribute("data-theme", theme);
}

/** "medium" removes `data-density` (the sheet's base sizes); any other size sets it. */
export function applyDensity(density: Density, root: HTMLElement | null = rootElement()): void {
  if (!root) return;
  if (density === "medium") root.removeAttribute("data-density");
  else root.setAttribute("data-density", density);
}
