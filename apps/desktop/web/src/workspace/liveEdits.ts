// The live edits of edit mode as lists of changes: each change is one
// operation on one page object together with the operation that takes it
// back. A change list turns into a history entry's `ops` (in order) and
// `inverse` (the undos in reverse order), and a partly sent list can be
// taken back exactly.
import type { Rgb } from "../engine/editPlan";
import type { LiveOp, PageObjectInfo } from "../engine/wire";
import type { ObjectOpEntry } from "./history";
import type { ObjectGroup } from "./ports";

export type Change = { index: number; op: LiveOp; undo: LiveOp };

export function opsOf(changes: readonly Change[]): ObjectOpEntry[] {
  return changes.map(({ index, op }) => ({ index, op }));
}

export function inverseOf(changes: readonly Change[]): ObjectOpEntry[] {
  return changes
    .slice()
    .reverse()
    .map(({ index, undo }) => ({ index, op: undo }));
}

const BLACK: Rgb = [0, 0, 0];

export function moveChanges(group: ObjectGroup, dx: number, dy: number): Change[] {
  return group.members.map((index) => ({
    index,
    op: { kind: "move", dx, dy },
    undo: { kind: "move", dx: -dx, dy: -dy },
  }));
}

/**
 * A group given the box (x, y, width, height): every member is scaled by the
 * group's factors about its own lower-left corner and moved so that its
 * offset from the group's corner is scaled too. Each member's undo puts its
 * own box back. Members without a known box are scaled in place.
 */
export function transformChanges(
  group: ObjectGroup,
  boxes: ReadonlyMap<number, Pick<PageObjectInfo, "x" | "y" | "width" | "height">>,
  target: { x: number; y: number; width: number; height: number },
): Change[] {
  const sx = group.width > 0 ? target.width / group.width : 1;
  const sy = group.height > 0 ? target.height / group.height : 1;
  const resizes: Change[] = [];
  const moves: Change[] = [];
  for (const index of group.members) {
    const box = boxes.get(index) ?? { x: group.x, y: group.y, width: group.width, height: group.height };
    resizes.push({
      index,
      op: { kind: "resize", width: box.width * sx, height: box.height * sy },
      undo: { kind: "resize", width: box.width, height: box.height },
    });
    const dx = target.x + (box.x - group.x) * sx - box.x;
    const dy = target.y + (box.y - group.y) * sy - box.y;
    if (dx !== 0 || dy !== 0)
      moves.push({ index, op: { kind: "move", dx, dy }, undo: { kind: "move", dx: -dx, dy: -dy } });
  }
  return [...resizes, ...moves];
}

export function fillChanges(group: ObjectGroup, color: Rgb, alpha: number): Change[] {
  const before = group.fill ?? { color: BLACK, alpha: 255 };
  return group.members.map((index) => ({
    index,
    op: { kind: "setFill", color, alpha },
    undo: { kind: "setFill", color: before.color, alpha: before.alpha },
  }));
}

export function strokeChanges(group: ObjectGroup, color: Rgb, alpha: number, width: number): Change[] {
  const before = group.stroke ?? { color: BLACK, alpha: 255 };
  const beforeWidth = group.strokeWidth ?? 1;
  return group.members.map((index) => ({
    index,
    op: { kind: "setStroke", color, alpha, width },
    undo: { kind: "setStroke", color: before.color, alpha: before.alpha, width: beforeWidth },
  }));
}

export function hiddenChanges(members: readonly number[], hidden: boolean): Change[] {
  return members.map((index) => ({
    index,
    op: { kind: "setHidden", hidden },
    undo: { kind: "setHidden", hidden: !hidden },
  }));
}

/** The whole text into the first member, every other member hidden. */
export function textChanges(group: ObjectGroup, text: string, previousText: string): Change[] {
  const [first, ...others] = group.members;
  return [
    { index: first, op: { kind: "setText", text }, undo: { kind: "setText", text: previousText } },
    ...hiddenChanges(others, true),
  ];
}

/** A line set again as a new object: the members hidden, the new one shown. */
export function retypeChanges(members: readonly number[], created: number): Change[] {
  return [...hiddenChanges(members, true), ...hiddenChanges([created], false)];
}

/** The hidden set of a page after operations were sent: setHidden true adds, false removes. */
export function hiddenAfter(hidden: ReadonlySet<number>, ops: readonly ObjectOpEntry[]): ReadonlySet<number> {
  let next: Set<number> | null = null;
  for (const { index, op } of ops) {
    if (op.kind !== "setHidden") continue;
    next ??= new Set(hidden);
    if (op.hidden) next.add(index);
    else next.delete(index);
  }
  return next ?? hidden;
}

/** An object list after pure moves, each moved object's box shifted. */
export function objectsAfterMoves(objects: readonly PageObjectInfo[], ops: readonly ObjectOpEntry[]): PageObjectInfo[] {
  const shift = new Map<number, { dx: number; dy: number }>();
  for (const { index, op } of ops) {
    if (op.kind !== "move") continue;
    const s = shift.get(index) ?? { dx: 0, dy: 0 };
    shift.set(index, { dx: s.dx + op.dx, dy: s.dy + op.dy });
  }
  return objects.map((object) => {
    const s = shift.get(object.index);
    return s ? { ...object, x: object.x + s.dx, y: object.y + s.dy } : object;
  });
}

/** Every object a group of its own: the grouping used when the page gives none. */
export function singleObjectGroups(objects: readonly PageObjectInfo[]): ObjectGroup[] {
  return objects.map((object) => ({
    members: [object.index],
    x: object.x,
    y: object.y,
    width: object.width,
    height: object.height,
    fill: object.fill,
    stroke: object.stroke,
    strokeWidth: object.strokeWidth,
  }));
}
