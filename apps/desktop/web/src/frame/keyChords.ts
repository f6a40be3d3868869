// A command's keys, written once: each chord is what the key map tests a
// key-down against and what tooltips, menus and the keys dialog show. Letter
// chords match the physical key as well as the typed letter (Ctrl+Z is
// Ctrl+Z on a Russian layout too), the brackets their codes as well.
import { keyIs, keyMatches, modifierHeld } from "../settings";

export type Chord = {
  /** The key as typed (`KeyboardEvent.key`): a lower-case letter, "F1", "Delete", "ArrowRight", "[", "+"… */
  key: string;
  /** The physical key that matches as well, whatever the layout types on it. */
  code?: string;
  /** Command or Control held: true, not held: false (the default), either: "any". */
  mod?: boolean | "any";
  /** Shift held: true, not held: false, either (the default, as for "+"). */
  shift?: boolean;
  /** A second key for the same thing that the keys dialog leaves out ("=" beside "+"). */
  unlisted?: true;
};

export type KeyEventLike = {
  key: string;
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
};

const isLetter = (key: string) => /^[a-z]$/.test(key);

/** Whether the key-down is the chord. */
export function chordMatches(event: KeyEventLike, chord: Chord): boolean {
  const mod = chord.mod ?? false;
  if (mod !== "any" && modifierHeld(event) !== mod) return false;
  if (event.altKey) return false;
  if (chord.shift !== undefined && event.shiftKey !== chord.shift) return false;
  if (isLetter(chord.key)) return keyIs(event, chord.key);
  return chord.code ? keyMatches(event, chord.code, chord.key) : event.key === chord.key;
}

/** Keys shown by a sign rather than their name. */
const SHOWN: Readonly<Record<string, string>> = {
  ArrowRight: "→",
  ArrowLeft: "←",
  ArrowUp: "↑",
  ArrowDown: "↓",
  Escape: "Esc",
  " ": "Space",
  "-": "−",
};

/** The chord as shown: "Ctrl+Shift+Z", "→", "Esc"; `mod` is the modifier's label ("Ctrl", "⌘"). */
export function chordText(chord: Chord, mod: string): string {
  const name = SHOWN[chord.key] ?? (isLetter(chord.key) ? chord.key.toUpperCase() : chord.key);
  return (chord.mod === true ? `${mod}+` : "") + (chord.shift === true ? "Shift+" : "") + name;
}

/** Chords built shortly: `withMod("s")` is Ctrl+S; `withMod("z", true)` is Ctrl+Shift+Z. */
export const withMod = (key: string, shift = false): Chord => ({ key, mod: true, shift });
export const plain = (key: string, code?: string): Chord => (code ? { key, code } : { key });
