// The page's record of script errors, read by the shell's start-up probe:
// every uncaught error's message, and "promise: " with the reason of every
// unhandled rejection.
import { describe } from "./ipc";

export function installErrorCapture(target: Window = window): void {
  const errors: string[] = [];
  target.__errors = errors;
  target.addEventListener("error", (event) => {
    errors.push(event.message || describe(event.error));
  });
  target.addEventListener("unhandledrejection", (event) => {
    errors.push(`promise: ${describe(event.reason)}`);
  });
}
