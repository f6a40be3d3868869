// Writing to the system clipboard: the web view's clipboard first, the
// window shell's when the web view refuses.
import { invoke } from "../bridge";

/** Puts text on the clipboard; false when neither road takes it. */
export async function copyText(text: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    try {
      await invoke("plugin:clipboard|write_text", { text });
      return true;
    } catch {
      return false;
    }
  }
}

/**
 * Puts a PNG picture on the clipboard. The web view's road is started at
 * once with the picture still on its way, so the person's gesture is still
 * fresh when the clipboard is asked.
 */
export async function copyPng(png: Promise<Blob>): Promise<boolean> {
  try {
    await navigator.clipboard.write([new ClipboardItem({ "image/png": png })]);
    return true;
  } catch {
    try {
      const bytes = new Uint8Array(await (await png).arrayBuffer());
      await invoke("plugin:clipboard|write_image", { png: Array.from(bytes) });
      return true;
    } catch {
      return false;
    }
  }
}
