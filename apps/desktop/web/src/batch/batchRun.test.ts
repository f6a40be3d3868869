import { describe, expect, it } from "vitest";
import { say, translator, type Lang } from "../i18n";
import { freePath } from "./batchNames";
import { runBatch, type BatchJob } from "./batchRun";
import { fakeBatchEngine } from "../testing/fakeBatchEngine";

const job = (over: Partial<BatchJob> & Pick<BatchJob, "engine" | "files">): BatchJob => ({
  action: "split-pages",
  angle: 90,
  signatureId: null,
  target: "/out",
  exists: async () => false,
  onProgress: () => undefined,
  now: () => 0,
  ...over,
});

/** The run's outcome with its lines worded in `lang`, as the panel shows them. */
async function run(batch: BatchJob, lang: Lang = "ru") {
  const t = translator(lang);
  const outcome = await runBatch(batch);
  return { ...outcome, result: say(outcome.result, t), errors: outcome.errors.map((line) => say(line, t)) };
}

describe("runBatch", () => {
  it("splits each file into its pages, named by the file without .pdf in any case", async () => {
    const fake = fakeBatchEngine({ "/in/report.pdf": 3, "/in/REPORT.PDF": 1 });
    const progress: string[] = [];
    const outcome = await run(
      job({
        engine: fake.engine,
        files: ["/in/report.pdf", "/in/REPORT.PDF"],
        onProgress: (p) => progress.push(`${p.done}/${p.total} ${p.current}`),
      }),
    );
    expect(fake.applied.map((a) => a.path)).toEqual([
      "/out/report-1.pdf",
      "/out/report-2.pdf",
      "/out/report-3.pdf",
      "/out/REPORT-1.pdf",
    ]);
    expect(fake.applied[1].plan).toEqual({
      pages: [{ source: 1, pageIndex: 1, rotationDeg: 0 }],
      stamps: [],
      markups: [],
    });
    expect(progress).toEqual(["0/2 report.pdf", "1/2 REPORT.PDF"]);
    expect(fake.closed).toEqual([1, 2]);
    expect(outcome).toEqual({
      written: fake.applied.map((a) => a.path),
      result: "Готово: 4 файла за 0.0 с",
      errors: [],
    });
  });

  it.each([
    [90, 90],
    [270, 270],
    [-90, 270],
    [450, 90],
  ])("turns every page by %i as %i", async (angle, sent) => {
    const fake = fakeBatchEngine({ "/in/a.pdf": 2 });
    const outcome = await run(job({ engine: fake.engine, files: ["/in/a.pdf"], action: "rotate", angle }));
    expect(fake.applied[0].plan.pages.map((p) => p.rotationDeg)).toEqual([sent, sent]);
    expect(outcome.result).toBe("Готово: 1 файл за 0.0 с");
  });

  it("signs the last page of each file", async () => {
    const fake = fakeBatchEngine({ "/in/a.pdf": 4 });
    await run(job({ engine: fake.engine, files: ["/in/a.pdf"], action: "sign", signatureId: 7 }));
    expect(fake.applied[0].plan.stamps).toEqual([
      { signature: 7, page: 3, x: 0.58, y: 0.78, width: 0.3, rotationDeg: 0, opacity: 1 },
    ]);
  });

  it("refuses to sign without a signature", async () => {
    const fake = fakeBatchEngine({ "/in/a.pdf": 1 });
    const outcome = await run(job({ engine: fake.engine, files: ["/in/a.pdf"], action: "sign" }));
    expect(outcome.errors).toEqual(["Так здесь нельзя. Подпись не выбрана"]);
    expect(fake.applied).toEqual([]);
  });

  it("reports a file that fails and goes on with the others", async () => {
    const fake = fakeBatchEngine({ "/in/a.pdf": 1, "/in/c.pdf": 1 });
    const outcome = await run(
      job({ engine: fake.engine, files: ["/in/a.pdf", "/in/broken.pdf", "/in/c.pdf"], action: "rotate" }),
    );
    expect(fake.applied.map((a) => a.path)).toEqual(["/out/a.pdf", "/out/c.pdf"]);
    expect(outcome.errors).toEqual([
      "broken.pdf: Файл повреждён или не является PDF. Проверьте, что это PDF-файл и что он скачан или скопирован целиком.",
    ]);
    expect(outcome.result).toBe("Готово: 2 файла за 0.0 с");
  });

  it("never replaces an input, an earlier output or a file on the disk", async () => {
    const fake = fakeBatchEngine({ "/in/a.pdf": 1, "/x/a.pdf": 1 });
    const onDisk = new Set(["/in/a (2).pdf"]);
    await run(
      job({
        engine: fake.engine,
        files: ["/in/a.pdf", "/x/a.pdf"],
        action: "rotate",
        target: "/in",
        exists: async (path) => onDisk.has(path),
      }),
    );
    expect(fake.applied.map((a) => a.path)).toEqual(["/in/a (3).pdf", "/in/a (4).pdf"]);
  });

  it("merges all pages into one file, reports its size, and keeps the inputs", async () => {
    const fake = fakeBatchEngine({ "/in/a.pdf": 2, "/in/b.pdf": 1 });
    const outcome = await run(
      job({ engine: fake.engine, files: ["/in/a.pdf", "/in/b.pdf"], action: "merge", target: "/in/b.pdf" }),
    );
    expect(fake.applied[0].path).toBe("/in/b (2).pdf");
    expect(fake.applied[0].plan.pages.map((p) => [p.source, p.pageIndex])).toEqual([
      [1, 0],
      [1, 1],
      [2, 0],
    ]);
    expect(outcome.result).toBe("Объединено 2 файла: 3 стр., 1.5 МБ");
    expect(fake.closed).toEqual([1, 2]);
  });

  it("writes nothing of a merge when one file fails to open", async () => {
    const fake = fakeBatchEngine({ "/in/a.pdf": 2 });
    const outcome = await run(
      job({ engine: fake.engine, files: ["/in/a.pdf", "/in/b.pdf"], action: "merge", target: "/out/m.pdf" }),
    );
    expect(fake.applied).toEqual([]);
    expect(outcome.errors[0]).toMatch(/^b\.pdf: Файл повреждён/);
    expect(fake.closed).toEqual([1]);
  });
});

describe("batch results in words", () => {
  const files = (n: number) => Array.from({ length: n }, (_, i) => `/in/f${i}.pdf`);
  const engineOf = (n: number) => fakeBatchEngine(Object.fromEntries(files(n).map((f) => [f, 1]))).engine;

  it.each([
    [1, "Объединён 1 файл: 1 стр., 1.5 МБ"],
    [2, "Объединено 2 файла: 2 стр., 1.5 МБ"],
    [5, "Объединено 5 файлов: 5 стр., 1.5 МБ"],
    [21, "Объединён 21 файл: 21 стр., 1.5 МБ"],
  ])("merging %i files says %j", async (n, words) => {
    const outcome = await run(job({ engine: engineOf(n), files: files(n), action: "merge", target: "/out/m.pdf" }));
    expect(outcome.result).toBe(words);
  });

  it.each([
    [1, "Готово: 1 файл за 0.0 с"],
    [3, "Готово: 3 файла за 0.0 с"],
    [11, "Готово: 11 файлов за 0.0 с"],
  ])("rotating %i files says %j", async (n, words) => {
    const outcome = await run(job({ engine: engineOf(n), files: files(n), action: "rotate" }));
    expect(outcome.result).toBe(words);
  });

  it("speaks English in an English interface", async () => {
    const merged = await run(job({ engine: engineOf(2), files: files(2), action: "merge", target: "/o.pdf" }), "en");
    expect(merged.result).toBe("Merged — files: 2; pages: 2; 1.5 MB");
    const failed = await run(job({ engine: engineOf(0), files: ["/in/x.pdf"], action: "rotate" }), "en");
    expect(failed.errors[0]).toMatch(/^x\.pdf: The file is damaged or is not a PDF/);
  });
});

describe("freePath", () => {
  it("gives up with a clear error when every name is taken", async () => {
    await expect(freePath("/o/a.pdf", new Set(), async () => true)).rejects.toThrow(
      "Не нашлось свободного имени для a.pdf",
    );
  });
});
