// From a tab's lists to the edit plans sent to `apply_plan`: one plan per
// output file (the plan cut before each cut mark), each record on the file's
// pages with its page counted in that file.
import type {
  Annotation,
  Callout,
  Crop,
  EditPlan,
  FieldFill,
  Ink,
  Markup,
  Numbering,
  ObjectEdit,
  PlannedPage,
  Stamp,
} from "../engine/editPlan";
import type { FormFieldInfo } from "../engine/wire";
import type { Drawing, PageAnnotation, PageCallout, PlanLists, PlanPage, SourcePage, SourcePageId } from "./model";
import { cutPositions, positionsByKey, positionsBySource, sourcePageId } from "./model";
import { cropForPart, numberingForPart } from "./pageSettings";
import { turnMark } from "./turnedMarks";

export type PlanInput = {
  lists: PlanLists;
  annotations: readonly PageAnnotation[];
  drawings: readonly Drawing[];
  callouts: readonly PageCallout[];
  hiddenObjects: ReadonlyMap<SourcePageId, ReadonlySet<number>>;
  fills: readonly FieldFill[];
  numbering: Numbering | null;
  crop: Crop | null;
  /** The documents' form fields (one record per widget), each with its document when known. */
  fields: readonly (FormFieldInfo & { source?: number })[];
  /** The first document's id (whose fields and fills name no document), null without documents. */
  firstSource: number | null;
};

export type OutputFile = { start: number; end: number; plan: EditPlan };

/**
 * True when the plan is not empty, every page comes from the first page's
 * source, the page indices strictly increase, and that source has no live
 * edits: then the backend saves a copy of the source itself (keeping its
 * form); otherwise it builds a new document from imported pages.
 */
export function isUnchangedSingleSource(pages: readonly PlannedPage[], editedSources?: ReadonlySet<number>): boolean {
  if (pages.length === 0) return false;
  const source = pages[0].source;
  if (editedSources?.has(source)) return false;
  for (let i = 0; i < pages.length; i++) {
    if (pages[i].source !== source) return false;
    if (i > 0 && pages[i].pageIndex <= pages[i - 1].pageIndex) return false;
  }
  return true;
}

/** The first document's label without a final ".pdf" (any case), or "document". */
export function saveBaseName(label: string | null | undefined): string {
  if (!label) return "document";
  return label.replace(/\.pdf$/i, "");
}

/** The page ranges [start, end) of the output files: one per cut mark plus one. */
function outputRanges(lists: Pick<PlanLists, "pages" | "cuts">, split: boolean): Array<[number, number]> {
  const bounds = [0, ...(split ? cutPositions(lists) : []), lists.pages.length];
  const ranges: Array<[number, number]> = [];
  for (let k = 0; k + 1 < bounds.length; k++) ranges.push([bounds[k], bounds[k + 1]]);
  return ranges;
}

const wirePage = (page: PlanPage): PlannedPage => ({
  source: page.source,
  pageIndex: page.pageIndex,
  rotationDeg: page.rotationDeg,
});

/**
 * One plan per output file: split at the cut marks when `split`, else one
 * plan of the whole tab (printing).
 */
export function buildOutputPlans(input: PlanInput, split: boolean): OutputFile[] {
  const { pages } = input.lists;
  const ranges = outputRanges(input.lists, split);
  const byKey = positionsByKey(pages);
  const bySource = positionsBySource(pages);
  const fillPart = fillsByPart(input, ranges);

  return ranges.map(([start, end], part) => {
    const inPart = (position: number | undefined) => position !== undefined && position >= start && position < end;
    // Every planned copy of a source page within the file, in plan order.
    const copiesOf = (record: SourcePage) => (bySource.get(sourcePageId(record)) ?? []).filter(inPart);

    const stamps: Stamp[] = [];
    for (const { pageKey, ...stamp } of input.lists.stamps) {
      const position = byKey.get(pageKey);
      if (inPart(position)) stamps.push({ ...stamp, page: position! - start });
    }
    const markups: Markup[] = [];
    for (const { pageKey, ...markup } of input.lists.markups) {
      const position = byKey.get(pageKey);
      if (inPart(position)) markups.push({ ...markup, page: position! - start });
    }
    const objects: ObjectEdit[] = [];
    for (let position = start; position < end; position++) {
      const hidden = input.hiddenObjects.get(sourcePageId(pages[position]));
      if (!hidden) continue;
      for (const object of [...hidden].sort((a, b) => a - b)) {
        objects.push({ page: position - start, object, op: { kind: "delete" } });
      }
    }
    // Annotations, drawings and callouts are kept unturned: each copy gets them turned as it is.
    const turnOf = (position: number) => pages[position].rotationDeg;
    const annotations: Annotation[] = [];
    for (const { source: _s, pageIndex: _p, ...annotation } of input.annotations) {
      for (const position of copiesOf({ source: _s, pageIndex: _p }))
        annotations.push({ ...turnMark(annotation, turnOf(position)), page: position - start });
    }
    const inks: Ink[] = [];
    for (const drawing of input.drawings) {
      for (const position of copiesOf(drawing)) {
        const { strokes } = turnMark({ strokes: drawing.strokes }, turnOf(position));
        inks.push({
          page: position - start,
          strokes: strokes.map((stroke) => stroke.map((point) => [point.x, point.y] as [number, number])),
          color: drawing.color,
          width: drawing.width,
          opacity: drawing.opacity ?? 1,
        });
      }
    }
    const callouts: Callout[] = [];
    for (const { source: _s, pageIndex: _p, ...callout } of input.callouts) {
      for (const position of copiesOf({ source: _s, pageIndex: _p }))
        callouts.push({ ...turnMark(callout, turnOf(position)), page: position - start });
    }
    const plan: EditPlan = {
      pages: pages.slice(start, end).map(wirePage),
      stamps,
      markups,
      objects,
      annotations,
      fills: input.fills.filter((_, i) => fillPart[i] === part),
      inks,
      callouts,
      numbering: numberingForPart(input.numbering, start, end),
      crop: cropForPart(input.crop, start, end),
    };
    return { start, end, plan };
  });
}

/**
 * The file each fill goes into (-1: none). A fill goes where the first
 * planned copy of one of its field's pages (of its document, the first one
 * when it names none) lies; a fill whose field's pages are all left out of
 * the plan goes nowhere, since the backend would refuse a field it cannot
 * find. A fill of a name the field list does not know goes into the only
 * file, or nowhere when there are several.
 */
function fillsByPart(input: PlanInput, ranges: Array<[number, number]>): number[] {
  const pagesOfField = new Map<string, number[]>();
  const keyOf = (source: number | null | undefined, name: string) => `${source ?? input.firstSource}:${name}`;
  for (const field of input.fields) {
    const key = keyOf(field.source, field.name);
    const list = pagesOfField.get(key);
    if (list) list.push(field.page);
    else pagesOfField.set(key, [field.page]);
  }
  const bySource = positionsBySource(input.lists.pages);
  const partOf = (position: number) => ranges.findIndex(([start, end]) => position >= start && position < end);
  return input.fills.map((fill) => {
    const source = fill.source ?? input.firstSource;
    const fieldPages = pagesOfField.get(keyOf(source, fill.name));
    if (!fieldPages || source === null) return ranges.length === 1 ? 0 : -1;
    let first = Infinity;
    for (const pageIndex of fieldPages) {
      const position = bySource.get(sourcePageId({ source, pageIndex }))?.[0];
      if (position !== undefined && position < first) first = position;
    }
    return first === Infinity ? -1 : partOf(first);
  });
}
