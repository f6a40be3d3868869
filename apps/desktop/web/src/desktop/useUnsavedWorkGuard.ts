// Leaving the program while some tab holds unsaved work: closing the window
// and installing an update ask the tabs' question first.
import { useCallback, useRef } from "react";
import { describe, getCurrentWindow } from "../bridge";
import { useSubscription } from "../shared/useSubscription";

export type UnsavedWorkGuard = {
  /** The tabs report whether any of them holds unsaved work. */
  onDirtyChange(dirty: boolean): void;
  /** The tabs hand in the question to ask before leaving. */
  onCloseGuardChange(guard: () => Promise<boolean>): void;
  /** Asks when there is unsaved work; true when the program may go. */
  mayLeave(): Promise<boolean>;
};

export function useUnsavedWorkGuard(log: (line: string) => void): UnsavedWorkGuard {
  const dirty = useRef(false);
  const guard = useRef<(() => Promise<boolean>) | null>(null);
  const guarding = useRef(false);
  const logLine = useRef(log);
  logLine.current = log;

  // Closing the window asks about unsaved work first.
  useSubscription(
    useCallback(() => {
      const window = getCurrentWindow();
      return window.onCloseRequested(async (event) => {
        if (!dirty.current) return;
        event.preventDefault();
        if (guarding.current) return; // one question per close request
        guarding.current = true;
        try {
          const mayClose = guard.current ? await guard.current() : true;
          if (!mayClose) return;
          dirty.current = false;
          try {
            await window.destroy();
          } catch (error) {
            dirty.current = true;
            logLine.current("закрытие: destroy не удалось: " + describe(error));
          }
        } finally {
          guarding.current = false;
        }
      });
    }, []),
  );

  const mayLeave = useCallback(async () => {
    if (!dirty.current) return true;
    const mayClose = guard.current ? await guard.current() : true;
    if (mayClose) dirty.current = false;
    return mayClose;
  }, []);
  const onDirtyChange = useCallback((flag: boolean) => {
    dirty.current = flag;
  }, []);
  const onCloseGuardChange = useCallback((next: () => Promise<boolean>) => {
    guard.current = next;
  }, []);
  return { onDirtyChange, onCloseGuardChange, mayLeave };
}
