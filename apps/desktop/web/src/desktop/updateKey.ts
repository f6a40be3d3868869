// The key that asks for an update check at once: Ctrl+Alt+U (Cmd+Alt+U),
// by physical key or typed letter. Ctrl+Shift+U is left alone: GTK's input
// methods take it to start typing a character by its Unicode number.
import { keyIs, modifierHeld } from "../settings";

export function isUpdateCheckKey(event: {
  key: string;
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}): boolean {
  return modifierHeld(event) && event.altKey && !event.shiftKey && keyIs(event, "u");
}
