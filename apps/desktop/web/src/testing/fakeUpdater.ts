// A stand-in for the shell's updater in tests: answers nothing new and logs to a list.
import type { UpdaterPort } from "../desktop/updates";

export function fakeUpdater(overrides: Partial<UpdaterPort> = {}): UpdaterPort & { lines: string[] } {
  const lines: string[] = [];
  return {
    lines,
    version: async () => "0.1.50",
    check: async () => null,
    download: async () => undefined,
    install: async () => undefined,
    restart: async () => undefined,
    log: async (line) => void lines.push(line),
    ...overrides,
  };
}
