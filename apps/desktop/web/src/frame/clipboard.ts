// Writing to the system clipboard through the web view's clipboard, which
// WebKitGTK hands to the GTK clipboard when the write comes from a person's
// gesture (a press, a menu pick, the end of a drag).

/** Puts text on the clipboard; false when it is refused. */
export async function copyText(text: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return false;
  }
}

/**
 * Puts a PNG picture on the clipboard. The write starts at once with the
 * picture still being made, while the person's gesture is fresh.
 */
export async function copyPng(png: Promise<Blob>): Promise<boolean> {
  try {
    await navigator.clipboard.write([new ClipboardItem({ "image/png": png })]);
    return true;
  } catch {
    return false;
  }
}
