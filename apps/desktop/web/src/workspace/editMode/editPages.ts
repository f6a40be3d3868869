// What edit mode knows of a page: the document page at a plan position, its
// size, its stored object list, and the object groups worked out from it.
import type { PageObjectInfo } from "../../engine/wire";
import { turnedSize } from "../../shared/geometry";
import type { Ctx } from "../context";
import { touchedObjects, type PageObjects } from "../groupKeeping";
import { singleObjectGroups } from "../liveEdits";
import { sourceAt, sourcePageId } from "../model";
import type { ObjectGroup } from "../ports";
import { selectedObject } from "../selection";

export type EditPages = ReturnType<typeof editPages>;

const A4 = { width: 595, height: 842 };
const NO_HIDDEN: ReadonlySet<number> = new Set();

export function editPages(ctx: Ctx) {
  const { get } = ctx;
  // Per page, the groups last worked out, with what they were worked out
  // from: the next grouping of that page keeps what no change touched.
  const lastGroups = new Map<string, { handle: unknown; contours: boolean; groups: ObjectGroup[] } & PageObjects>();

  /** The document page at a plan position, its handle, size and stored object list. */
  function pageAt(position: number) {
    const state = get();
    const page = sourceAt(state.lists.pages, position);
    if (!page) return null;
    const handle = state.handles.get(page.source);
    const summary = state.documents.get(page.source)?.pages[page.pageIndex];
    // The document gives the size after the page's own rotation (where new
    // objects are placed); objects are listed in the unrotated space.
    const size = summary ? { width: summary.widthPt, height: summary.heightPt } : A4;
    const unrotated = turnedSize(size, summary?.rotationDeg ?? 0);
    return { page, handle, size, unrotated, key: sourcePageId(page), objects: state.objects.get(sourcePageId(page)) };
  }

  /**
   * The page's groups. A group keeps its members through moves, resizes and
   * paint changes (a line moved onto another stays apart from it); the page
   * is grouped again around objects that appear, change text, or are hidden
   * or shown, and around path pieces when "Контуры" is switched.
   */
  function groupsAt(position: number): ObjectGroup[] {
    const at = pageAt(position);
    if (!at?.objects) return [];
    const { contours, hiddenObjects } = get();
    const now: PageObjects = { objects: at.objects, hidden: hiddenObjects.get(at.key) ?? NO_HIDDEN };
    const last = lastGroups.get(at.key);
    if (last?.objects === now.objects && last.hidden === now.hidden && last.contours === contours) return last.groups;
    const group = ctx.deps().groupObjects;
    let groups: ObjectGroup[];
    if (!group) groups = singleObjectGroups(at.objects);
    else if (!last || last.handle !== at.handle) groups = group(at.objects, at.unrotated, contours);
    else {
      const changed = touchedObjects(last, now);
      if (last.contours !== contours) for (const o of at.objects) if (o.kind === "path") changed.add(o.index);
      groups = group(at.objects, at.unrotated, contours, { members: last.groups.map((g) => g.members), changed });
    }
    lastGroups.set(at.key, { handle: at.handle, contours, groups, ...now });
    return groups;
  }

  /** The group named by its first member; operations on other members do nothing. */
  function groupAt(position: number, index: number): ObjectGroup | undefined {
    return groupsAt(position).find((group) => group.members[0] === index);
  }

  /** The page's listed objects by index. */
  function boxesAt(position: number): Map<number, PageObjectInfo> {
    return new Map((pageAt(position)?.objects ?? []).map((object) => [object.index, object]));
  }

  /** Runs `body` on the selected object's group. */
  function onSelected(body: (position: number, group: ObjectGroup) => Promise<boolean>): Promise<boolean> {
    const selected = selectedObject(get());
    const group = selected && groupAt(selected.page, selected.index);
    return group ? body(selected.page, group) : Promise.resolve(false);
  }

  return { pageAt, groupsAt, groupAt, boxesAt, onSelected };
}
