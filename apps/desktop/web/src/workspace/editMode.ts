// Edit mode: the page-object lists, the object groups built from them, the
// live edits of a group, and the placing of text and pictures.
import type { Message } from "../i18n";
import type { Rgb } from "../engine/editPlan";
import type { FontInput, ImageInput } from "../engine/documentHandle";
import type { PageObjectInfo } from "../engine/wire";
import type { Ctx } from "./context";
import type { HistoryOps } from "./historyOps";
import {
  fillChanges,
  hiddenChanges,
  moveChanges,
  retypeChanges,
  singleObjectGroups,
  strokeChanges,
  textChanges,
  transformChanges,
  type Change,
} from "./liveEdits";
import { turnedSize, type Rect } from "../shared/geometry";
import { newTextSpot } from "./textSpot";
import { touchedObjects, type PageObjects } from "./groupKeeping";
import { sourceAt, sourcePageId } from "./model";
import {
  fullRecordsFetched,
  markSourceEdited,
  objectCreated,
  objectPlaced,
  objectsListed,
  placedWithoutUndo,
  selectObjectIn,
} from "./objectActions";
import type { ObjectGroup } from "./ports";
import { selectedObject } from "./selection";
import { setBusyLabel, setError, setStatus, succeeded } from "./state";

export type EditModeOps = ReturnType<typeof editModeOps>;

const A4 = { width: 595, height: 842 };

export function editModeOps(ctx: Ctx, history: HistoryOps) {
  const { get } = ctx;
  const { dispatch } = ctx.store;
  // Per page, the groups last worked out, with what they were worked out
  // from: the next grouping of that page keeps what no change touched.
  const lastGroups = new Map<string, { handle: unknown; contours: boolean; groups: ObjectGroup[] } & PageObjects>();
  const NO_HIDDEN: ReadonlySet<number> = new Set();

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

  const record = (position: number, changes: Change[], label?: string) =>
    history.recordChanges(position, changes, label);

  async function needObjects(position: number): Promise<void> {
    const at = pageAt(position);
    if (!at?.handle || at.objects) return;
    dispatch(setBusyLabel, "Разбираю элементы страницы");
    try {
      const objects = await at.handle.listObjects(at.page.pageIndex, { brief: true });
      dispatch(objectsListed, { key: at.key, objects });
    } catch (thrown) {
      dispatch(setError, ctx.errorMessage(thrown));
    } finally {
      dispatch(setBusyLabel, null);
    }
  }

  /** Full records already asked for while selected (a record without fill or text is not asked twice). */
  const fetchedFull = new Set<string>();

  async function selectObject(position: number, index: number | null): Promise<void> {
    dispatch(selectObjectIn, index === null ? null : { page: position, index });
    const at = pageAt(position);
    if (index === null || !at?.handle || !at.objects) return;
    // A text line shows its whole text: every member's full record is fetched;
    // other groups need only their first member's paint.
    const group = groupAt(position, index);
    const byIndex = new Map(at.objects.map((object) => [object.index, object]));
    const wanted = group && byIndex.get(index)?.kind === "text" ? group.members : [index];
    const missing = wanted.filter((member) => {
      const entry = byIndex.get(member);
      return entry && !entry.fill && entry.text === undefined && !fetchedFull.has(`${at.key}#${member}`);
    });
    if (missing.length === 0) return;
    missing.forEach((member) => fetchedFull.add(`${at.key}#${member}`));
    const handle = at.handle;
    const answers = await Promise.all(
      missing.map((member) => handle.objectInfo(at.page.pageIndex, member).catch(() => null)),
    );
    const full = new Map(answers.filter((o): o is PageObjectInfo => !!o).map((o) => [o.index, o]));
    const selected = selectedObject(get());
    if (selected?.page !== position || selected.index !== index) return;
    dispatch(fullRecordsFetched, { key: at.key, full });
  }

  function boxesAt(position: number): Map<number, PageObjectInfo> {
    return new Map((pageAt(position)?.objects ?? []).map((object) => [object.index, object]));
  }

  function moveObject(position: number, index: number, dx: number, dy: number) {
    const group = groupAt(position, index);
    return group ? record(position, moveChanges(group, dx, dy)) : Promise.resolve(false);
  }

  function transformObject(position: number, index: number, x: number, y: number, width: number, height: number) {
    const group = groupAt(position, index);
    return group
      ? record(position, transformChanges(group, boxesAt(position), { x, y, width, height }))
      : Promise.resolve(false);
  }

  /** Runs `body` on the selected object's group. */
  function onSelected(body: (position: number, group: ObjectGroup) => Promise<boolean>): Promise<boolean> {
    const selected = selectedObject(get());
    const group = selected && groupAt(selected.page, selected.index);
    return group ? body(selected.page, group) : Promise.resolve(false);
  }

  const moveTo = (x: number, y: number) => onSelected((p, g) => record(p, moveChanges(g, x - g.x, y - g.y)));
  const resize = (width: number, height: number) =>
    onSelected((p, g) => record(p, transformChanges(g, boxesAt(p), { x: g.x, y: g.y, width, height })));
  const setFill = (color: Rgb, alpha: number) => onSelected((p, g) => record(p, fillChanges(g, color, alpha)));
  const setStroke = (color: Rgb, alpha: number, width: number) =>
    onSelected((p, g) => record(p, strokeChanges(g, color, alpha, width)));

  const hide = () =>
    onSelected(async (p, g) => {
      const ok = await record(p, hiddenChanges(g.members, true), "Элемент убран");
      if (ok) dispatch(setStatus, "Элемент убран; из файла он будет вырезан при сохранении");
      return ok;
    });
  const restore = () => onSelected((p, g) => record(p, hiddenChanges(g.members, false), "Элемент возвращён"));

  const setText = (text: string) =>
    onSelected(async (p, g) => {
      const previous = boxesAt(p).get(g.members[0])?.text ?? "";
      const ok = await record(p, textChanges(g, text, previous));
      if (ok) dispatch(setStatus, "Текст заменён");
      return ok;
    });

  const retype = (text: string, font: FontInput) =>
    onSelected(async (p, g) => {
      const at = pageAt(p);
      if (!at?.handle) return false;
      const handle = at.handle;
      dispatch(setBusyLabel, "Набираю строку заново");
      try {
        const created = await ctx.serial(() => handle.retypeText(at.page.pageIndex, g.members[0], text, font));
        dispatch(markSourceEdited, at.page.source);
        const ok = await record(p, retypeChanges(g.members, created), "Строка набрана заново");
        if (ok) {
          const status = "Строка набрана заново выбранным шрифтом; он внедрён в документ";
          dispatch(objectCreated, { page: p, index: created, status });
        }
        return ok;
      } catch (thrown) {
        dispatch(setError, ctx.refusalLine(thrown));
        return false;
      } finally {
        dispatch(setBusyLabel, null);
      }
    });

  /**
   * After text or a picture was placed: dirty, a fresh object list, a new
   * picture of the page, and an undo step that hides the new object (hidden
   * objects are left out of the saved file). Only when that step cannot be
   * recorded does the placed object count as one undo cannot take back.
   */
  async function afterPlacing(position: number, created: number, label: Message): Promise<readonly PageObjectInfo[]> {
    const at = pageAt(position)!;
    dispatch(markSourceEdited, at.page.source);
    const objects = await at.handle!.listObjects(at.page.pageIndex).catch(() => at.objects ?? []);
    dispatch(objectPlaced, { key: at.key, objects });
    const undoable = history.recordApplied(position, hiddenChanges([created], false), label);
    if (!undoable) dispatch(placedWithoutUndo);
    return objects;
  }

  /** The picture placer's result, centred on the current page. */
  async function placeImage(image: ImageInput, width: number, height: number): Promise<boolean> {
    const position = get().current;
    const at = pageAt(position);
    if (!at?.handle) return false;
    const handle = at.handle;
    try {
      const created = await ctx.serial(() =>
        handle.addImage(
          at.page.pageIndex,
          image,
          (at.size.width - width) / 2,
          (at.size.height - height) / 2,
          width,
          height,
        ),
      );
      await afterPlacing(position, created, "Картинка вставлена");
      dispatch(succeeded, "Картинка вставлена; перетаскивание двигает, привязки работают");
      return true;
    } catch (thrown) {
      dispatch(setError, ctx.errorLine(thrown));
      return false;
    }
  }

  /**
   * Real text on the current page, in the part of it in view (`shown`,
   * fractions of the page as shown; null when not known); the new object
   * becomes the selected one.
   */
  async function placeText(
    text: string,
    font: FontInput,
    sizePt: number,
    color: Rgb,
    shown: Rect | null = null,
  ): Promise<boolean> {
    const position = get().current;
    const at = pageAt(position);
    if (!at?.handle) return false;
    const handle = at.handle;
    const spot = newTextSpot(shown, get().lists.pages[position]?.rotationDeg ?? 0);
    try {
      const created = await ctx.serial(() =>
        handle.addText(at.page.pageIndex, text, font, sizePt, spot.x * at.size.width, spot.y * at.size.height, color),
      );
      await afterPlacing(position, created, "Надпись поставлена");
      const status = "Надпись поставлена; её можно двигать и править как обычный текст";
      dispatch(objectCreated, { page: position, index: created, status });
      return true;
    } catch (thrown) {
      dispatch(setError, ctx.errorLine(thrown));
      return false;
    }
  }

  return {
    groupsAt,
    groupAt,
    needObjects,
    selectObject,
    moveObject,
    transformObject,
    moveSelectedTo: moveTo,
    resizeSelected: resize,
    setSelectedFill: setFill,
    setSelectedStroke: setStroke,
    hideSelected: hide,
    restoreSelected: restore,
    setSelectedText: setText,
    retypeSelected: retype,
    placeImage,
    placeText,
  };
}
