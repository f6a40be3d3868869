// The application itself: its version and the restart after an update.
import { invoke } from "./ipc";

/** The running version, e.g. "0.1.50". */
export function getVersion(): Promise<string> {
  return invoke<string>("plugin:app|version");
}

/** Restarts the application; the page ends with it. */
export async function relaunch(): Promise<void> {
  await invoke("plugin:process|restart");
}
