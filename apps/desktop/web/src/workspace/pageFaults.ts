// A page whose picture cannot be made: the status line names the page and
// its file, with the engine's reason, so a grey page is never left unexplained.
import { backendMessage, message } from "../i18n";
import { sourceAt } from "./model";
import { setError, type WorkspaceState } from "./state";

const ENGINE_PREFIX = /^PdfEngineError: /;

/** `page` is the plan position, `error` the failure's text form as the page shows it. */
export function pageNotDrawn(state: WorkspaceState, { page, error }: { page: number; error: string }): WorkspaceState {
  const at = sourceAt(state.lists.pages, page);
  if (!at) return state;
  const name = state.documents.get(at.source)?.label ?? "";
  return setError(
    state,
    message("«{name}»: не удалось показать страницу {page} — {reason}", {
      page: at.pageIndex + 1,
      name,
      reason: backendMessage(error.replace(ENGINE_PREFIX, "")),
    }),
  );
}
