import { describe, expect, it } from "vitest";
import type { FormFieldInfo } from "../engine/wire";
import type { PlanLists } from "./model";
import { deletePages, duplicatePages, pagesOfDocument } from "./pageOps";
import { buildOutputPlans, isUnchangedSingleSource, saveBaseName, type PlanInput } from "./planBuilder";
import { keyPages, transformLists, type KeySource } from "./planLists";

function input(count: number, changes: Partial<PlanInput> = {}): { input: PlanInput; keys: KeySource } {
  const keys: KeySource = { next: 1 };
  const lists: PlanLists = {
    pages: keyPages(pagesOfDocument(1, count), keys),
    stamps: [],
    markups: [],
    cuts: new Set(),
  };
  return {
    keys,
    input: {
      lists,
      annotations: [],
      drawings: [],
      callouts: [],
      hiddenObjects: new Map(),
      fills: [],
      numbering: null,
      crop: null,
      fields: [],
      firstSource: 1,
      ...changes,
    },
  };
}

const withCuts = (i: PlanInput, positions: number[]): PlanInput => ({
  ...i,
  lists: { ...i.lists, cuts: new Set(positions.map((k) => i.lists.pages[k].key)) },
});

const field = (name: string, page: number): FormFieldInfo => ({
  name,
  page,
  required: false,
  kind: "text",
  x: 0,
  y: 0,
  width: 10,
  height: 10,
  value: "",
  options: [],
  readOnly: false,
  multiline: false,
});

const note = {
  kind: "note" as const,
  x: 0.1,
  y: 0.2,
  width: 0,
  height: 0,
  color: [1, 2, 3] as [number, number, number],
  opacity: 1,
  contents: "см.",
};

describe("plans of the output files", () => {
  it("an annotation on page 3 is saved on page 2 after page 2 is deleted", () => {
    const { input: before, keys } = input(5, { annotations: [{ ...note, source: 1, pageIndex: 3 }] });
    const lists = transformLists(before.lists, (p) => deletePages(p, [2]), keys);
    const [file] = buildOutputPlans({ ...before, lists }, true);
    expect(file.plan.pages.map((p) => p.pageIndex)).toEqual([0, 1, 3, 4]);
    expect(file.plan.annotations).toEqual([{ ...note, page: 2 }]);
  });

  it("hidden objects become deletions on every copy of their page, counted in each file", () => {
    const { input: start, keys } = input(5);
    const lists = transformLists(start.lists, (p) => duplicatePages(p, [4]), keys); // 0 1 2 3 4 4'
    const hidden = new Map([["1:4", new Set([7, 2])]]);
    const files = buildOutputPlans(withCuts({ ...start, lists, hiddenObjects: hidden }, [3]), true);
    expect(files.map((f) => [f.start, f.end])).toEqual([
      [0, 3],
      [3, 6],
    ]);
    expect(files[0].plan.objects).toEqual([]);
    expect(files[1].plan.objects).toEqual([
      { page: 1, object: 2, op: { kind: "delete" } },
      { page: 1, object: 7, op: { kind: "delete" } },
      { page: 2, object: 2, op: { kind: "delete" } },
      { page: 2, object: 7, op: { kind: "delete" } },
    ]);
  });

  it("cuts at 2 and 5 of 7 give three files; stamps and covers follow with their page counted in the file", () => {
    const { input: i } = input(7);
    const text = { value: "А", sizePt: 12, color: [0, 0, 0] as [number, number, number] };
    const stamp = {
      signature: 4,
      pageKey: i.lists.pages[3].key,
      x: 0.1,
      y: 0.1,
      width: 0.3,
      rotationDeg: 0,
      opacity: 1,
      text,
    };
    const cover = {
      kind: "cover" as const,
      pageKey: i.lists.pages[6].key,
      x: 0,
      y: 0,
      width: 1,
      height: 1,
      color: [255, 255, 255] as [number, number, number],
      opacity: 1,
    };
    const files = buildOutputPlans(
      withCuts({ ...i, lists: { ...i.lists, stamps: [stamp], markups: [cover] } }, [5, 2]),
      true,
    );
    expect(files.map((f) => f.plan.pages.length)).toEqual([2, 3, 2]);
    expect(files[1].plan.stamps).toEqual([
      { signature: 4, page: 1, x: 0.1, y: 0.1, width: 0.3, rotationDeg: 0, opacity: 1, text },
    ]);
    expect(files[2].plan.markups).toEqual([
      { kind: "cover", page: 1, x: 0, y: 0, width: 1, height: 1, color: [255, 255, 255], opacity: 1 },
    ]);
    expect(buildOutputPlans(withCuts(i, [5, 2]), false)).toHaveLength(1);
  });

  it("a drawing goes as [x, y] pairs with opacity 1 when it has none", () => {
    const drawing = {
      source: 1,
      pageIndex: 0,
      strokes: [
        [
          { x: 0.1, y: 0.2 },
          { x: 0.3, y: 0.4 },
        ],
        [],
      ],
      color: [9, 9, 9] as [number, number, number],
      width: 2,
    };
    const [file] = buildOutputPlans(input(1, { drawings: [drawing] }).input, true);
    expect(file.plan.inks).toEqual([
      {
        page: 0,
        strokes: [
          [
            [0.1, 0.2],
            [0.3, 0.4],
          ],
          [],
        ],
        color: [9, 9, 9],
        width: 2,
        opacity: 1,
      },
    ]);
  });

  it("a fill goes into the file holding its field's page, and nowhere when that page left the plan", () => {
    const { input: start, keys } = input(4, {
      fields: [field("имя", 0), field("дата", 3), field("подпись", 2)],
      fills: [
        { name: "имя", value: "Анна" },
        { name: "дата", value: "1.1" },
        { name: "подпись", value: "да" },
        { name: "неизвестное", value: "x" },
      ],
    });
    const lists = transformLists(start.lists, (p) => deletePages(p, [2]), keys); // pages 0 1 3
    const files = buildOutputPlans(withCuts({ ...start, lists }, [2]), true);
    expect(files.map((f) => f.plan.fills!.map((fill) => fill.name))).toEqual([["имя"], ["дата"]]);
    const [single] = buildOutputPlans({ ...start, lists }, true);
    expect(single.plan.fills!.map((fill) => fill.name)).toEqual(["имя", "дата", "неизвестное"]);
  });
});

describe("fills of merged documents", () => {
  it("a fill naming its document goes into the file holding that document's field page, even when the first has that name too", () => {
    const keys: KeySource = { next: 1 };
    const { input: base } = input(1);
    const lists: PlanLists = {
      ...base.lists,
      pages: keyPages([...pagesOfDocument(1, 2), ...pagesOfDocument(2, 2)], keys),
    };
    const merged: PlanInput = {
      ...base,
      lists,
      fields: [
        { ...field("имя", 0), source: 1 },
        { ...field("имя", 1), source: 2 },
      ],
      fills: [
        { name: "имя", value: "Анна", source: 1 },
        { name: "имя", value: "Борис", source: 2 },
      ],
    };
    const files = buildOutputPlans(withCuts(merged, [2]), true);
    expect(files.map((f) => f.plan.fills)).toEqual([
      [{ name: "имя", value: "Анна", source: 1 }],
      [{ name: "имя", value: "Борис", source: 2 }],
    ]);
  });
});

describe("the plan check", () => {
  const plan = (...pages: Array<[number, number]>) =>
    pages.map(([source, pageIndex]) => ({ source, pageIndex, rotationDeg: 90 }));
  it.each([
    ["some pages deleted", plan([1, 0], [1, 2], [1, 5]), true],
    ["out of order", plan([1, 0], [1, 2], [1, 1]), false],
    ["a duplicated page", plan([1, 0], [1, 0]), false],
    ["another document's page", plan([1, 0], [2, 1]), false],
    ["empty", [], false],
  ])("%s", (_name, pages, expected) => {
    expect(isUnchangedSingleSource(pages)).toBe(expected);
  });

  it("is false when the source was edited live: the backend then imports its pages", () => {
    expect(isUnchangedSingleSource(plan([1, 0], [1, 1]), new Set([1]))).toBe(false);
  });
});

describe("save name", () => {
  it.each([
    ["Report.PDF", "Report"],
    ["отчёт.pdf.pdf", "отчёт.pdf"],
    ["scan", "scan"],
    [null, "document"],
  ])("%s gives %s", (label, base) => {
    expect(saveBaseName(label)).toBe(base);
  });
});
