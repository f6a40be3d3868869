// Listing a page's objects when edit mode first needs them, and selecting
// one: the selected group's full records (paint, text) are fetched then.
import type { PageObjectInfo } from "../../engine/wire";
import type { Ctx } from "../context";
import { fullRecordsFetched, objectsListed, selectObjectIn } from "../objectActions";
import { selectedObject } from "../selection";
import { setBusyLabel, setError } from "../state";
import type { EditPages } from "./editPages";

export function objectSelectionOps(ctx: Ctx, pages: EditPages) {
  const { get } = ctx;
  const { dispatch } = ctx.store;
  const { pageAt, groupAt } = pages;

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

  return { needObjects, selectObject };
}
