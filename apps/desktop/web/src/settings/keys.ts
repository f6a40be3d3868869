// Keyboard matching and the shortcut texts the page shows. Letter shortcuts
// match the physical key as well as the typed character, so they work in
// any keyboard layout (a Russian layout types "я" on the Z key).

type KeyFields = { code: string; key: string };

/** True for the letter's physical key ("Key" + upper-case letter) or for the letter typed. */
export function keyIs(event: KeyFields, letter: string): boolean {
  return event.code === `Key${letter.toUpperCase()}` || event.key.toLowerCase() === letter;
}

/** True when the physical key code is `code` or the typed key is `key`. */
export function keyMatches(event: KeyFields, code: string, key: string): boolean {
  return event.code === code || event.key === key;
}

/** The shortcut modifier: Control, or Command on Apple keyboards. */
export function modifierHeld(event: { ctrlKey: boolean; metaKey: boolean }): boolean {
  return event.ctrlKey || event.metaKey;
}

function currentPlatform(): string {
  return typeof navigator === "undefined" ? "" : (navigator.platform ?? "");
}

/** Apple platforms name the modifier "⌘"; everything else, Linux included, "Ctrl". */
export function isMacLike(platform: string = currentPlatform()): boolean {
  return /Mac|iPhone|iPad/.test(platform);
}

/** The modifier's label shown in menus, tooltips and the keys dialog: "Ctrl" on Linux. */
export function modifierLabel(platform: string = currentPlatform()): string {
  return isMacLike(platform) ? "⌘" : "Ctrl";
}

/**
 * A modifier shortcut as shown to the user: shortcutText("S") is "Ctrl+S",
 * shortcutText("Z", { shift: true }) is "Ctrl+Shift+Z".
 */
export function shortcutText(
  key: string,
  options: { shift?: boolean } = {},
  platform: string = currentPlatform(),
): string {
  return `${modifierLabel(platform)}+${options.shift ? "Shift+" : ""}${key}`;
}
