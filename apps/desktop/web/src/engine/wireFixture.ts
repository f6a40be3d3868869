// Every shape the page sends for an edit plan and for live edits, typed with
// the page's own types: a kind added to a union, or a member renamed, fails
// the type check here until this fixture has it. wireFixture.test.ts keeps
// tests/fixtures/wire/wire-fixture.json equal to this module, and the
// backend's wire_fixture_test.cpp decodes each entry there and checks the
// decoded values, so the page and the backend cannot drift apart unseen.
//
// Numbers are exact in 32-bit floats, so the backend can compare them exactly.
import type {
  Annotation,
  AnnotationKind,
  Callout,
  EditPlan,
  Markup,
  MarkupKind,
  Numbering,
  NumberPlace,
  ObjectOp,
  Rgb,
} from "./editPlan";
import type { LiveEdit, LiveOp } from "./wire";

/** One value per kind of a tagged union, each of its own kind. */
type EveryKind<U extends { kind: string }> = { [K in U["kind"]]: Extract<U, { kind: K }> };

const red: Rgb = [200, 16, 32];

export const objectOps = {
  move: { kind: "move", dx: 2.5, dy: -4 },
  delete: { kind: "delete" },
  setText: { kind: "setText", text: "Привет, world" },
  setFill: { kind: "setFill", color: red, alpha: 128 },
  setStroke: { kind: "setStroke", color: [0, 64, 255], alpha: 255, width: 1.5 },
  resize: { kind: "resize", width: 120.5, height: 40 },
} satisfies EveryKind<ObjectOp>;

export const liveOps = {
  move: { kind: "move", dx: -10, dy: 0.5 },
  setFill: { kind: "setFill", color: [1, 2, 3], alpha: 1 },
  setStroke: { kind: "setStroke", color: red, alpha: 77, width: 0 },
  resize: { kind: "resize", width: 10, height: 0.25 },
  setText: { kind: "setText", text: "ёлка" },
  setHidden: { kind: "setHidden", hidden: true },
} satisfies EveryKind<LiveOp>;

/** The group edit of edit_objects, one entry per live-op kind. */
export const liveEdits: LiveEdit[] = Object.values(liveOps).map((op, object) => ({ object, op }));

const box = { page: 1, x: 0.125, y: 0.25, width: 0.5, height: 0.0625 };

export const markupKinds = {
  highlight: { kind: "highlight", ...box, color: [255, 230, 0], opacity: 0.5 },
  underline: { kind: "underline", ...box, color: red, opacity: 1 },
  strike: { kind: "strike", ...box, color: red, opacity: 1 },
  cover: { kind: "cover", ...box, color: [255, 255, 255], opacity: 1 },
} satisfies { [K in MarkupKind]: Markup & { kind: K } };

export const annotationKinds = {
  highlight: { kind: "highlight", ...box, color: [255, 230, 0], opacity: 0.45, contents: "важно" },
  underline: { kind: "underline", ...box, color: red, opacity: 1 },
  strikeout: { kind: "strikeout", ...box, color: red, opacity: 1, author: null },
  squiggly: { kind: "squiggly", ...box, color: red, opacity: 1, author: "Анна" },
  note: { kind: "note", page: 0, x: 0.5, y: 0.75, width: 0, height: 0, color: [0, 0, 255], opacity: 1, contents: "" },
  square: { kind: "square", ...box, color: [0, 128, 0], opacity: 1 },
} satisfies { [K in AnnotationKind]: Annotation & { kind: K } };

const numbered = { format: "{n} / {всего}", start: 3, from: 0, to: 2, sizePt: 10.5, marginPt: 24, color: red };

export const numberPlaces = {
  topLeft: { place: "topLeft", ...numbered },
  topCenter: { place: "topCenter", ...numbered },
  topRight: { place: "topRight", ...numbered },
  bottomLeft: { place: "bottomLeft", ...numbered },
  bottomCenter: { place: "bottomCenter", ...numbered },
  bottomRight: { place: "bottomRight", ...numbered },
} satisfies { [K in NumberPlace]: Numbering & { place: K } };

/** Callouts with the arrow's tip given, null and left out. */
export const callouts = {
  tip: { page: 0, x: 0.25, y: 0.5, width: 0.25, height: 0.125, tip: [0.75, 0.875], color: red, contents: "см." },
  nullTip: { page: 1, x: 0, y: 0, width: 1, height: 1, tip: null, color: [0, 0, 0], contents: "" },
  noTip: { page: 2, x: 0.5, y: 0.5, width: 0.125, height: 0.125, color: [0, 0, 0], contents: "a\nb" },
} satisfies Record<string, Callout>;

/** A plan with every member given (the page's own `text` of a stamp included, which the backend skips). */
export const everyMember = {
  pages: [
    { source: 1, pageIndex: 0, rotationDeg: 0 },
    { source: 2, pageIndex: 4, rotationDeg: 90 },
    { source: 1, pageIndex: 1, rotationDeg: 270 },
  ],
  stamps: [
    {
      signature: 7,
      page: 2,
      x: 0.25,
      y: 0.5,
      width: 0.375,
      rotationDeg: -45,
      opacity: 0.75,
      text: { value: "Согласовано", sizePt: 12, color: red },
    },
  ],
  markups: Object.values(markupKinds),
  objects: Object.values(objectOps).map((op, object) => ({ page: 1, object, op })),
  annotations: Object.values(annotationKinds),
  fills: [
    { name: "форма.имя", value: "Анна" },
    { name: "agree", value: "да", source: 2 },
  ],
  inks: [
    {
      page: 0,
      strokes: [
        [
          [0, 0],
          [0.5, 0.25],
        ],
        [],
      ],
      color: red,
      width: 2,
    },
    { page: 1, strokes: [[[1, 1]]], color: [0, 0, 0], width: 0.5, opacity: 0.5 },
  ],
  callouts: Object.values(callouts),
  numbering: numberPlaces.bottomCenter,
  crop: { left: 0.125, right: 0.0625, top: 0, bottom: 0.25, byContent: true, from: 1, to: 2 },
} satisfies Required<{ [K in keyof EditPlan]: NonNullable<EditPlan[K]> }>;

/** The least plan: pages alone, every other member left out. */
export const pagesOnly: EditPlan = { pages: [{ source: 3, pageIndex: 2, rotationDeg: 180 }] };

/** Numbering and crop sent as null. */
export const nullMembers: EditPlan = { pages: [], numbering: null, crop: null };

/** One plan per number place, so every place crosses the wire inside a plan. */
export const numberingPlans: EditPlan[] = Object.values(numberPlaces).map((numbering) => ({ pages: [], numbering }));

/**
 * Requests the backend must refuse, with its exact answer: a fault of shape
 * (the decoder's text, in the argument's rejection) or of value (the
 * system's Russian message, once the arguments are read). `args` is the
 * request's JSON text; "$doc" in it stands for the test's open document.
 */
export type Refusal = { name: string; cmd: string; args: string; refusal: string };
const doc = "$doc";
const page = { source: doc, pageIndex: 0, rotationDeg: 0 };
/** Where a plan would be written: a folder that is not there, so a plan let through writes nothing. */
const unwritable = "/nonexistent/wire-fixture.pdf";
/** How the backend answers a value an edit cannot take, no fault of the file: the message alone. */
const notTaken = (message: string) => `error: {"code":"unsupported","message":"${message}"}`;

const refusalsAsSent: (Omit<Refusal, "args"> & { args: object })[] = [
  {
    name: "plan without pages",
    cmd: "apply_plan",
    args: { plan: { stamps: [] }, path: unwritable },
    refusal: "rejected: invalid args `plan` for command `apply_plan`: missing field `pages`",
  },
  {
    name: "plan object edit of a live-only kind",
    cmd: "apply_plan",
    args: { plan: { pages: [page], objects: [{ page: 0, object: 0, op: liveOps.setHidden }] }, path: unwritable },
    refusal:
      "rejected: invalid args `plan` for command `apply_plan`: unknown variant `setHidden`, expected one of " +
      "`move`, `delete`, `setText`, `setFill`, `setStroke`, `resize`",
  },
  {
    name: "plan colour out of range",
    cmd: "apply_plan",
    args: { plan: { pages: [page], markups: [{ ...markupKinds.cover, color: [256, 0, 0] }] }, path: unwritable },
    refusal: "rejected: invalid args `plan` for command `apply_plan`: invalid value: integer `256`, expected u8",
  },
  {
    name: "plan page turned by 45 degrees",
    cmd: "apply_plan",
    args: { plan: { pages: [{ ...page, rotationDeg: 45 }] }, path: unwritable },
    refusal: notTaken("недопустимое число в плане: pages[0].rotationDeg = 45"),
  },
  {
    name: "plan markup on a page past 32 bits",
    cmd: "apply_plan",
    args: { plan: { pages: [page], markups: [{ ...markupKinds.cover, page: 4294967296 }] }, path: unwritable },
    refusal: `error: {"code":"no_such_page","message":"страница 4294967297 не существует (в документе 1)"}`,
  },
  {
    name: "plan text holding U+0000",
    cmd: "apply_plan",
    args: { plan: { pages: [page], fills: [{ name: "a", value: "x\u0000y" }] }, path: unwritable },
    refusal: notTaken("fills[0].value: в тексте есть знак U+0000, его нельзя записать в документ"),
  },
  {
    name: "live op without kind",
    cmd: "edit_object",
    args: { docId: doc, page: 0, object: 0, op: { dx: 1, dy: 2 } },
    refusal: "rejected: invalid args `op` for command `edit_object`: missing field `kind`",
  },
  {
    name: "live op of a plan-only kind",
    cmd: "edit_object",
    args: { docId: doc, page: 0, object: 0, op: objectOps.delete },
    refusal:
      "rejected: invalid args `op` for command `edit_object`: unknown variant `delete`, expected one of " +
      "`move`, `setFill`, `setStroke`, `resize`, `setText`, `setHidden`",
  },
  {
    name: "live hide with a number",
    cmd: "edit_object",
    args: { docId: doc, page: 0, object: 0, op: { kind: "setHidden", hidden: 1 } },
    refusal: "rejected: invalid args `op` for command `edit_object`: invalid type: integer `1`, expected a boolean",
  },
  {
    name: "live resize to nothing",
    cmd: "edit_object",
    args: { docId: doc, page: 0, object: 0, op: { kind: "resize", width: 0, height: 10 } },
    refusal: notTaken("размер должен быть больше нуля: width = 0"),
  },
  {
    name: "live resize to no height",
    cmd: "edit_object",
    args: { docId: doc, page: 0, object: 0, op: { kind: "resize", width: 10, height: 0 } },
    refusal: notTaken("размер должен быть больше нуля: height = 0"),
  },
  {
    name: "live group edit without its op",
    cmd: "edit_objects",
    args: { docId: doc, page: 0, edits: [{ object: 0 }] },
    refusal: "rejected: invalid args `edits` for command `edit_objects`: missing field `op`",
  },
  {
    name: "live group move past what a page holds",
    cmd: "edit_objects",
    args: { docId: doc, page: 0, edits: [{ object: 0, op: { kind: "move", dx: 1e7, dy: 0 } }] },
    refusal: notTaken("недопустимое число: dx = 10000000"),
  },
];

export const refusals: Refusal[] = refusalsAsSent.map((entry) => ({ ...entry, args: JSON.stringify(entry.args) }));

/** The whole fixture as the backend's test reads it. */
export const wireFixture = {
  objectOps,
  liveOps,
  liveEdits,
  markupKinds,
  annotationKinds,
  numberPlaces,
  callouts,
  plans: { everyMember, pagesOnly, nullMembers, numberingPlans },
  refusals,
};
