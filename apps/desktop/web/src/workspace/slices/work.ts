// The work slice of a tab's state: the work under way (the busy veil), the
// status and error lines, and the openings that asked for a password or
// failed. Types only, with the slice's starting value.
import type { Message } from "../../i18n";
import type { Input, OpenMode } from "./document";

/** A file that did not open: its name and the line that says why. */
export type OpenFailure = { name: string; line: Message };

export type PasswordPrompt = { input: Input; mode: OpenMode; wrong: boolean };

export type WorkSlice = {
  busy: boolean;
  /** What the busy veil names, translated when shown. */
  busyLabel: Message | null;
  /** The step of the work the veil says is under way (a save's), or null. */
  busyStep: Message | null;
  /** The status line's message, translated when shown. */
  status: Message;
  /** The error line's message, translated when shown; "" when there is none. */
  error: Message;
  passwordPrompt: PasswordPrompt | null;
  /** Every file that did not open, with why, oldest first; listed until the user dismisses the list. */
  openFailures: readonly OpenFailure[];
};

export const initialWorkSlice = (): WorkSlice => ({
  busy: false,
  busyLabel: null,
  busyStep: null,
  status: "",
  error: "",
  passwordPrompt: null,
  openFailures: [],
});
