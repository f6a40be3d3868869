// A stand-in engine for batch tests: documents by path with a page count, a
// list of what was written, and paths that fail to open.
import { PdfEngineError, type EditPlan } from "../engine";
import type { BatchEngine } from "../batch/batchRun";

export function fakeBatchEngine(pageCounts: Record<string, number>, failing: ReadonlySet<string> = new Set()) {
  const applied: Array<{ path: string; plan: EditPlan }> = [];
  const closed: number[] = [];
  let next = 1;
  const engine: BatchEngine = {
    async open({ path }) {
      if (failing.has(path) || !(path in pageCounts)) throw new PdfEngineError("malformed", "not a PDF");
      const sourceId = next++;
      return {
        sourceId,
        info: { label: path, byteLen: 1000, pageCount: pageCounts[path], pages: [], hasForm: false },
        close: async () => void closed.push(sourceId),
      };
    },
    async applyPlan(plan, target) {
      applied.push({ path: target.path, plan });
      return { path: target.path, byteLen: 1572864, pageCount: plan.pages.length };
    },
  };
  return { engine, applied, closed };
}
