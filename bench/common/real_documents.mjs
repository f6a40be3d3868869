// The real documents of the benchmarks (Debian's gnuplot and asymptote
// manuals and documents joined from them), prepared by
// bench/common/real-documents into build/bench-documents, where they stay
// between runs.
import { execFileSync } from "node:child_process";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const DOCUMENTS_DIR = join(ROOT, "build/bench-documents");

/**
 * The manuals and a document joined from them for each count in `joined`:
 * { gnuplot, asymptote, joined: { [pages]: document } }, each document
 * { name, pages, path }. Throws with the script's message when a manual is
 * not installed.
 */
export function realDocuments(...joined) {
  let out;
  try {
    out = execFileSync(join(ROOT, "bench/common/real-documents"), [DOCUMENTS_DIR, ...joined.map(String)], {
      stdio: ["ignore", "pipe", "pipe"],
    }).toString();
  } catch (error) {
    throw new Error(String(error.stderr ?? error.message).trim());
  }
  const documents = out
    .trim()
    .split("\n")
    .map((line) => {
      const [name, pages, path] = line.split("\t");
      return { name, pages: Number(pages), path };
    });
  const byName = new Map(documents.map((d) => [d.name, d]));
  return {
    gnuplot: byName.get("gnuplot"),
    asymptote: byName.get("asymptote"),
    joined: Object.fromEntries(joined.map((pages) => [pages, byName.get(`joined-${pages}`)])),
  };
}
