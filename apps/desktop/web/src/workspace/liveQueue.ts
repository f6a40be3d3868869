// Sending object operations to a document page and bringing the tab's
// record of that page up to date. Callers run these inside the tab's serial
// queue, so operations of different edits never interleave.
import type { PageObjectInfo } from "../engine/wire";
import type { Ctx } from "./context";
import type { ObjectOpEntry } from "./history";
import { objectsAfterMoves } from "./liveEdits";
import { sourcePageId, type SourcePage } from "./model";
import { liveEditApplied, liveEditSent } from "./objectActions";
import { setError } from "./state";

export type SendOutcome = { error?: unknown };

/**
 * Sends `ops` to the page as one group edit, which the document takes whole
 * or not at all. Afterwards the page's hidden set follows the ops, its
 * object list is updated (moves in place, anything else fetched again) and
 * its edit counter raised. Nothing happens without a handle.
 */
export async function sendOps(ctx: Ctx, page: SourcePage, ops: readonly ObjectOpEntry[]): Promise<SendOutcome | null> {
  const handle = ctx.get().handles.get(page.source);
  if (!handle) return null;
  const key = sourcePageId(page);
  ctx.store.dispatch(liveEditSent, { label: "Применяю правку" });
  let error: unknown;
  let done: readonly ObjectOpEntry[] = [];
  try {
    if (ops.length > 0) {
      await handle.editObjects(
        page.pageIndex,
        ops.map(({ index, op }) => ({ object: index, op })),
      );
    }
    done = ops;
  } catch (thrown) {
    error = thrown;
  }
  const onlyMoves = done.every((entry) => entry.op.kind === "move");
  let objects: readonly PageObjectInfo[] | undefined = ctx.get().objects.get(key);
  if (done.length > 0 && objects && onlyMoves) objects = objectsAfterMoves(objects, done);
  else if (done.length > 0) objects = await handle.listObjects(page.pageIndex).catch(() => undefined);
  ctx.store.dispatch(liveEditApplied, { key, source: page.source, done, objects });
  return { error };
}

/** Sends operations and shows a failure in the status bar; true when every one went through. */
export async function applyOps(ctx: Ctx, page: SourcePage, ops: readonly ObjectOpEntry[]): Promise<boolean> {
  const outcome = await sendOps(ctx, page, ops);
  if (!outcome) return false;
  if (outcome.error !== undefined) {
    ctx.store.dispatch(setError, ctx.refusalLine(outcome.error));
    return false;
  }
  return true;
}
