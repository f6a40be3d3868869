// Native dialogs: open files or a folder, save, and a message box. Each
// resolves when the user has answered; a cancelled dialog resolves null.
import { invoke } from "./ipc";

export type DialogFilter = { name: string; extensions: string[] };

export type OpenDialogOptions = {
  title?: string;
  /** Several files may be chosen. */
  multiple?: boolean;
  /** A folder instead of files. */
  directory?: boolean;
  filters?: DialogFilter[];
  defaultPath?: string;
};

export type SaveDialogOptions = {
  title?: string;
  /** The suggested name, or a path whose folder the dialog opens in. */
  defaultPath?: string;
  filters?: DialogFilter[];
};

export type MessageDialogOptions = { title?: string; kind?: "info" | "warning" | "error" };

/** The chosen path, the chosen paths (with `multiple`), or null. */
export function open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke("plugin:dialog|open", { options });
}

/** The chosen path or null. The dialog asks before replacing an existing file. */
export function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke("plugin:dialog|save", { options });
}

export async function message(text: string, options: MessageDialogOptions = {}): Promise<void> {
  await invoke("plugin:dialog|message", { message: text, title: options.title ?? null, kind: options.kind ?? "info" });
}
