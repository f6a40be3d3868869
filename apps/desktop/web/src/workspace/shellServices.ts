// The window shell's services a tab uses for saving and printing: the print
// facility (a private file to write, GTK's print dialog, the file removed
// when the job ends) and the question whether a file exists already.
import { invoke } from "../bridge";
import type { PrintPort } from "./ports";

export const shellPrinter: PrintPort = {
  preparePath: () => invoke<string>("plugin:print|prepare"),
  printFile: (path, title) => invoke<boolean>("plugin:print|print", { path, title }),
  discard: async (path) => {
    await invoke("plugin:print|discard", { path });
  },
};

export function shellFileExists(path: string): Promise<boolean> {
  return invoke<boolean>("plugin:fs|exists", { path });
}
