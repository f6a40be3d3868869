// Figures of a large tab's page operations, printed (not a test):
//   bench/tab-model/run [--quick]
// A 1,000-page tab with a watermark stamp on every page: the script time of
// moving one page, deleting 500 selected pages, undo and redo (each must fit
// one 16 ms frame), and the memory the history's 100 snapshots take beside
// what 100 full copies of the plan lists would.
import { createFakeEngine, documentInfo } from "..";
import { movePages } from "../../workspace/pageOps";
import type { PlanLists } from "../../workspace/model";
import { createWorkspace } from "../../workspace/workspace";

const PAGES = 1000;
const env = (globalThis as unknown as { process: { env: Record<string, string | undefined> } }).process.env;
const ROUNDS = Math.max(1, Number(env.TAB_MODEL_ROUNDS ?? 30) || 30);

const gc = (globalThis as { gc?: () => void }).gc;
const heap = () => {
  gc?.();
  gc?.();
  return (globalThis as unknown as { process: { memoryUsage(): { heapUsed: number } } }).process.memoryUsage().heapUsed;
};

async function bigTab() {
  const fake = createFakeEngine();
  fake.invoke.answer("open_document", () => documentInfo(1, PAGES, "big.pdf"));
  for (const command of [
    "form_fields",
    "document_signatures",
    "document_outline",
    "document_fonts",
    "list_system_fonts",
  ] as const) {
    fake.invoke.answer(command, [] as never);
  }
  fake.invoke.answer("add_signature", { id: 1, width: 400, height: 100, inkCoverage: 0.2, rgba: [] });
  const tab = createWorkspace(() => ({
    engine: fake.engine,
    renderTextImage: () => ({ width: 400, height: 100, rgba: new Uint8Array(4) }),
  }));
  await tab.openInput({ kind: "path", path: "/big.pdf" }, "replace");
  await tab.applyWatermark({ text: "Копия", width: 0.7, angle: 30, opacity: 0.18, color: [40, 40, 40] });
  return tab;
}

function median(samples: number[]): number {
  const sorted = samples.slice().sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function time(run: () => void, before: () => void = () => undefined): number {
  const samples: number[] = [];
  for (let i = 0; i < ROUNDS; i++) {
    before();
    const start = performance.now();
    run();
    samples.push(performance.now() - start);
  }
  return median(samples);
}

async function main() {
  const tab = await bigTab();
  const half = Array.from({ length: PAGES / 2 }, (_, i) => i * 2);
  const figures = {
    "move one page (last to first)": time(() => tab.applyPageOperation((p) => movePages(p, [PAGES - 1], 0))),
    "delete 500 selected pages": time(
      () => tab.deleteSelection(),
      () => {
        void tab.undo();
        tab.selectPages(half);
      },
    ),
    undo: time(
      () => void tab.undo(),
      () => tab.applyPageOperation((p) => movePages(p, [PAGES - 1], 0)),
    ),
    redo: time(
      () => void tab.redo(),
      () => void tab.undo(),
    ),
  };
  console.log(`page operations on a ${PAGES}-page tab with a stamp on every page (median of ${ROUNDS}):`);
  for (const [name, ms] of Object.entries(figures)) {
    console.log(`  ${name.padEnd(32)} ${ms.toFixed(2)} ms  (${((ms / 16) * 100).toFixed(0)} % of a 16 ms frame)`);
  }

  // Memory of 100 snapshots against 100 full copies of the lists.
  const fresh = await bigTab();
  const before = heap();
  for (let i = 0; i < 100; i++) fresh.applyPageOperation((p) => movePages(p, [PAGES - 1], 0));
  const history = heap() - before;
  const lists = fresh.store.get().lists;
  const copies: PlanLists[] = [];
  const beforeCopies = heap();
  for (let i = 0; i < 100; i++) copies.push(structuredClone({ ...lists, cuts: new Set(lists.cuts) }));
  const full = heap() - beforeCopies;
  console.log(
    `history of 100 page moves: ${(history / 1048576).toFixed(2)} MB; 100 full copies of the lists: ${(full / 1048576).toFixed(2)} MB (ratio ${(history / full).toFixed(3)})`,
  );
  if (!gc) console.log("  (run node with --expose-gc for steady memory figures)");
  console.log(`  kept: ${fresh.store.get().history.history.length} entries, ${copies.length} copies`);
}

void main();
