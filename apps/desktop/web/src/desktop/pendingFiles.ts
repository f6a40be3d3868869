// The files handed to the window before the page ran (the command line, a
// second launch meanwhile). The page's entry asks for them as soon as its
// script starts, so the answer arrives while the first render is still
// going on; the desktop's first take then uses that answer, and every later
// take asks the application again.
import { invokeCommand } from "../engine";

let early: Promise<string[]> | null = null;

/** Asks for the pending files now; the next `takePendingFiles` answers with them. */
export function askPendingFilesEarly(): void {
  if (early) return;
  early = invokeCommand("take_pending_files", {});
  // Read later by the first take; a failure then is that take's to report.
  early.catch(() => undefined);
}

/** The files handed over and not yet taken. */
export function takePendingFiles(): Promise<string[]> {
  const asked = early;
  early = null;
  return asked ?? invokeCommand("take_pending_files", {});
}
