// Names in a batch: the files it takes, the outputs it writes, and the
// choice of an output name that replaces neither an input, nor an earlier
// output, nor a file already on the disk.
import { PdfEngineError } from "../engine";

/** The part of a path after its last "/" or "\". */
export function baseName(path: string): string {
  return path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}

/** The file name without a final ".pdf" (any letter case). */
export function stemOf(path: string): string {
  return baseName(path).replace(/\.pdf$/i, "");
}

export const isPdfPath = (path: string) => /\.pdf$/i.test(path);

/** `folder` + "/" + `name`, without doubling a folder's own trailing slash. */
export function joinPath(folder: string, name: string): string {
  return folder.endsWith("/") ? folder + name : folder + "/" + name;
}

/**
 * `wanted`, or when it is taken, the same name with " (2)", " (3)", … before
 * its ".pdf". Taken: one of `reserved` (inputs, earlier outputs) or present
 * on the disk; a failed presence check counts as taken.
 */
export async function freePath(
  wanted: string,
  reserved: ReadonlySet<string>,
  exists: (path: string) => Promise<boolean>,
): Promise<string> {
  const stem = wanted.replace(/\.pdf$/i, "");
  const extension = wanted.slice(stem.length) || ".pdf";
  for (let n = 1; n <= 10_000; n++) {
    const candidate = n === 1 ? wanted : `${stem} (${n})${extension}`;
    if (reserved.has(candidate)) continue;
    const present = await exists(candidate).catch(() => true);
    if (!present) return candidate;
  }
  throw new PdfEngineError("io", "Не нашлось свободного имени для " + baseName(wanted));
}
