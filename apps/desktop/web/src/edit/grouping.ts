// Folding a page's objects into the groups edit mode handles as one thing:
// the pieces of a text line become one group, touching path pieces of one
// paint become one contour.
import type { ObjectPaint, PageObjectInfo } from "../engine/wire";
import type { ObjectGroup as ModelGroup } from "../workspace/ports";

export type ObjectGroup = ModelGroup & {
  members: number[];
  kind: string;
  /** The line's text; "" for groups that are not text. */
  text: string;
  font?: string;
};

const LINE_OVERLAP = 0.45;
const SIZE_TOLERANCE = 0.51;
const GAP_FACTOR = 0.5;
const UNKNOWN_SIZE = 12;
const TOUCH = 1;
const CELL = 24;
/** Rows a cell key leaves room for (column × CELL_ROWS + row), centred on row 0. */
const CELL_ROWS = 1 << 22;
const MAX_CONTOUR = 500;
const PAIR_BUDGET = 2_000_000;
const PAGE_SLACK = 1.02;

type Box = { x: number; y: number; width: number; height: number };

function union(boxes: readonly Box[]): Box {
  let left = Infinity,
    bottom = Infinity,
    right = -Infinity,
    top = -Infinity;
  for (const b of boxes) {
    left = Math.min(left, b.x);
    bottom = Math.min(bottom, b.y);
    right = Math.max(right, b.x + b.width);
    top = Math.max(top, b.y + b.height);
  }
  return { x: left, y: bottom, width: right - left, height: top - bottom };
}

function single(o: PageObjectInfo): ObjectGroup {
  return {
    members: [o.index],
    kind: o.kind,
    text: o.text ?? "",
    font: o.font,
    fill: o.fill,
    stroke: o.stroke,
    strokeWidth: o.strokeWidth,
    x: o.x,
    y: o.y,
    width: o.width,
    height: o.height,
  };
}

const byFirstMember = (a: ObjectGroup, b: ObjectGroup) => a.members[0] - b.members[0];

function agree(r: PageObjectInfo, o: PageObjectInfo): boolean {
  if ((r.font ?? null) !== (o.font ?? null)) return false;
  if (Math.abs((r.fontSize ?? 0) - (o.fontSize ?? 0)) > SIZE_TOLERANCE) return false;
  const overlap = Math.min(r.y + r.height, o.y + o.height) - Math.max(r.y, o.y);
  const m = Math.min(r.height, o.height);
  return m <= 0 ? overlap > -1 : overlap / m >= LINE_OVERLAP;
}

/** Text pieces folded into lines and runs; every other object stays a group of its own. */
export function groupTextLines(objects: readonly PageObjectInfo[]): ObjectGroup[] {
  const groups: ObjectGroup[] = [];
  const lines: PageObjectInfo[][] = [];
  for (const o of objects) {
    if (o.kind !== "text") {
      groups.push(single(o));
      continue;
    }
    const line = lines.find((l) => agree(l[l.length - 1], o));
    if (line) line.push(o);
    else lines.push([o]);
  }
  for (const line of lines) {
    const sorted = [...line].sort((a, b) => a.x - b.x);
    let run: PageObjectInfo[] = [];
    const flush = () => {
      if (run.length) groups.push(runGroup(run));
      run = [];
    };
    for (const o of sorted) {
      const previous = run[run.length - 1];
      if (previous && o.x - (previous.x + previous.width) > GAP_FACTOR * (o.fontSize || UNKNOWN_SIZE)) flush();
      run.push(o);
    }
    flush();
  }
  return groups.sort(byFirstMember);
}

function runGroup(run: PageObjectInfo[]): ObjectGroup {
  const first = run[0];
  return {
    members: run.map((o) => o.index).sort((a, b) => a - b),
    kind: "text",
    text: run.map((o) => o.text ?? "").join(""),
    font: first.font,
    fill: first.fill,
    stroke: first.stroke,
    strokeWidth: first.strokeWidth,
    ...union(run),
  };
}

function samePaint(a?: ObjectPaint, b?: ObjectPaint): boolean {
  if (!a || !b) return !a && !b;
  return a.alpha === b.alpha && a.color[0] === b.color[0] && a.color[1] === b.color[1] && a.color[2] === b.color[2];
}

function samePaintAndWidth(a: ObjectGroup, b: ObjectGroup): boolean {
  return (
    samePaint(a.stroke, b.stroke) &&
    samePaint(a.fill, b.fill) &&
    Math.abs((a.strokeWidth ?? 0) - (b.strokeWidth ?? 0)) < 0.01
  );
}

/** The count of pair tests of the last contour grouping (for measurements). */
export let lastPairCount = 0;

/** Touching path groups of one paint joined into contours, within a bounded number of pair tests. */
export function groupContours(
  groups: readonly ObjectGroup[],
  page?: { widthPt: number; heightPt: number },
): ObjectGroup[] {
  const candidates: ObjectGroup[] = [];
  const others: ObjectGroup[] = [];
  for (const g of groups) {
    const pageSized = page && (g.width > PAGE_SLACK * page.widthPt || g.height > PAGE_SLACK * page.heightPt);
    (g.kind === "path" && !pageSized ? candidates : others).push(g);
  }
  lastPairCount = 0;
  if (candidates.length < 2) return [...groups];

  // Cells keyed by number (column and row packed), visited in the order first filled.
  const cells = new Map<number, number[]>();
  const n = candidates.length;
  const left = new Float64Array(n),
    right = new Float64Array(n),
    bottom = new Float64Array(n),
    top = new Float64Array(n);
  candidates.forEach((g, i) => {
    [left[i], right[i], bottom[i], top[i]] = [g.x, g.x + g.width, g.y, g.y + g.height];
    const c0 = Math.floor((g.x - TOUCH) / CELL),
      c1 = Math.floor((g.x + g.width + TOUCH) / CELL);
    const r0 = Math.floor((g.y - TOUCH) / CELL),
      r1 = Math.floor((g.y + g.height + TOUCH) / CELL);
    for (let c = c0; c <= c1; c++)
      for (let r = r0; r <= r1; r++) {
        const key = c * CELL_ROWS + (r + CELL_ROWS / 2);
        const cell = cells.get(key);
        if (cell) cell.push(i);
        else cells.set(key, [i]);
      }
  });

  const parent = candidates.map((_, i) => i);
  const find = (i: number): number => {
    let root = i;
    while (parent[root] !== root) root = parent[root];
    while (parent[i] !== root) [i, parent[i]] = [parent[i], root];
    return root;
  };
  let pairs = 0;
  outer: for (const cell of cells.values())
    for (let a = 0; a < cell.length; a++) {
      const i = cell[a];
      const li = left[i] - TOUCH,
        ri = right[i],
        bi = bottom[i] - TOUCH,
        ti = top[i];
      for (let b = a + 1; b < cell.length; b++) {
        if (++pairs > PAIR_BUDGET) break outer;
        const j = cell[b];
        // The touch test first: it is the cheap one and fails most often.
        if (li > right[j] || left[j] - TOUCH > ri || bi > top[j] || bottom[j] - TOUCH > ti) continue;
        if (samePaintAndWidth(candidates[i], candidates[j])) {
          const rootI = find(i),
            rootJ = find(j);
          if (rootI !== rootJ) parent[rootI] = rootJ;
        }
      }
    }
  lastPairCount = Math.min(pairs, PAIR_BUDGET + 1);

  const sets = new Map<number, ObjectGroup[]>();
  candidates.forEach((g, i) => {
    const root = find(i);
    const set = sets.get(root);
    if (set) set.push(g);
    else sets.set(root, [g]);
  });
  const result = [...others];
  for (const set of sets.values()) {
    if (set.length === 1 || set.length > MAX_CONTOUR) {
      result.push(...set);
      continue;
    }
    const first = set[0];
    result.push({
      members: set.flatMap((g) => g.members).sort((a, b) => a - b),
      kind: "path",
      text: "",
      fill: first.fill,
      stroke: first.stroke,
      strokeWidth: first.strokeWidth,
      ...union(set),
    });
  }
  return result.sort(byFirstMember);
}

const brief = ({ index, kind, x, y, width, height }: PageObjectInfo): PageObjectInfo => ({
  index,
  kind,
  x,
  y,
  width,
  height,
});
const isBrief = (o: PageObjectInfo) =>
  (o.kind === "text" && o.fontSize === undefined) ||
  (o.kind === "path" && o.fill === undefined && o.stroke === undefined && o.strokeWidth === undefined);

/**
 * The page's groups as the Workspace shows them. A list that still holds brief
 * records (a page listed briefly, where the selected object's full record was
 * put in place) is grouped by the brief fields of every record, so a selected
 * line or contour keeps its members when its details arrive; the groups then
 * take their text, font and paint from whatever details are known.
 */
export function groupObjects(
  objects: readonly PageObjectInfo[],
  page: { width: number; height: number },
  contours = true,
): ObjectGroup[] {
  const pageSize = { widthPt: page.width, heightPt: page.height };
  const gather = (groups: ObjectGroup[]) => (contours ? groupContours(groups, pageSize) : groups);
  if (!objects.some(isBrief)) return gather(groupTextLines(objects));
  const byIndex = new Map(objects.map((o) => [o.index, o]));
  const membership = gather(groupTextLines(objects.map(brief)));
  return membership.map((g) => {
    const members = g.members.map((i) => byIndex.get(i)!);
    const leftmost = members.reduce((a, b) => (b.x < a.x ? b : a));
    const texts = [...members].sort((a, b) => a.x - b.x).map((o) => o.text ?? "");
    const source = g.kind === "text" ? leftmost : members[0];
    return {
      ...g,
      text: g.kind === "text" ? texts.join("") : (source.text ?? ""),
      font: source.font,
      fill: source.fill,
      stroke: source.stroke,
      strokeWidth: source.strokeWidth,
    };
  });
}
