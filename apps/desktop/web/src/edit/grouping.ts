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
 * The groups that `members` (lists of object indices) make of the page's
 * objects, each with the union box of its members as they lie now; a line
 * takes its text in left-to-right order and its font and paint from its
 * leftmost member, any other group its paint from its first member.
 * Indices the list no longer holds are left out.
 */
export function groupsOfMembers(
  objects: readonly PageObjectInfo[],
  members: readonly (readonly number[])[],
): ObjectGroup[] {
  const byIndex = new Map(objects.map((o) => [o.index, o]));
  const groups: ObjectGroup[] = [];
  for (const indices of members) {
    const found = indices.map((i) => byIndex.get(i)).filter((o): o is PageObjectInfo => !!o);
    if (found.length === 0) continue;
    found.sort((a, b) => a.index - b.index);
    const kind = found[0].kind;
    const byX = [...found].sort((a, b) => a.x - b.x);
    const source = kind === "text" ? byX[0] : found[0];
    groups.push({
      members: found.map((o) => o.index),
      kind,
      text: kind === "text" ? byX.map((o) => o.text ?? "").join("") : (source.text ?? ""),
      font: source.font,
      fill: source.fill,
      stroke: source.stroke,
      strokeWidth: source.strokeWidth,
      ...union(found),
    });
  }
  return groups.sort(byFirstMember);
}

/**
 * The groups the page showed before a change, and the objects the change
 * touched (text, visibility, new objects): every other object keeps to its
 * group.
 */
export type KeptGroups = {
  members: readonly (readonly number[])[];
  changed: ReadonlySet<number>;
};

/**
 * Fresh groups split so that the change joins nothing the user had apart:
 * within a fresh group, the objects the change left alone part by their kept
 * group, and the ones it touched stand together apart from them. So a line
 * moved onto another stays apart from it whatever else changes on the page,
 * and pieces hidden and shown again (all touched) still form their line.
 */
function keepApart(fresh: readonly ObjectGroup[], kept: KeptGroups): number[][] {
  const keptOf = new Map<number, number>();
  kept.members.forEach((indices, k) => indices.forEach((i) => keptOf.set(i, k)));
  const result: number[][] = [];
  for (const group of fresh) {
    const parts = new Map<number, number[]>();
    for (const i of group.members) {
      const k = kept.changed.has(i) ? -1 : (keptOf.get(i) ?? -1);
      const part = parts.get(k);
      if (part) part.push(i);
      else parts.set(k, [i]);
    }
    result.push(...parts.values());
  }
  return result;
}

/**
 * The page's groups as the Workspace shows them. A list that still holds brief
 * records (a page listed briefly, where the selected object's full record was
 * put in place) is grouped by the brief fields of every record, so a selected
 * line or contour keeps its members when its details arrive; the groups then
 * take their text, font and paint from whatever details are known.
 * With `kept` (the groups before a change of the page's objects), nothing the
 * change left untouched changes group: when it touched nothing (objects moved,
 * resized or painted) the groups stay as they were, else the page is grouped
 * afresh and split where it would join what was kept apart.
 */
export function groupObjects(
  objects: readonly PageObjectInfo[],
  page: { width: number; height: number },
  contours = true,
  kept?: KeptGroups,
): ObjectGroup[] {
  if (kept && kept.changed.size === 0) return groupsOfMembers(objects, kept.members);
  const pageSize = { widthPt: page.width, heightPt: page.height };
  const gather = (groups: ObjectGroup[]) => (contours ? groupContours(groups, pageSize) : groups);
  const fresh = objects.some(isBrief)
    ? groupsOfMembers(objects, membersOf(gather(groupTextLines(objects.map(brief)))))
    : gather(groupTextLines(objects));
  return kept ? groupsOfMembers(objects, keepApart(fresh, kept)) : fresh;
}

const membersOf = (groups: readonly ObjectGroup[]) => groups.map((g) => g.members);
