// The properties dialog describes one document: the one of the current
// page. Its label, size, page count, metadata, the current page's text, its
// digital signatures and form fields all come from that document. Whether it
// has a form is known from opening it: listing the form would keep the
// engine busy for seconds on a large one.
import type { PropertiesFacts } from "../settings/properties";
import { documentHasForm, pageSize } from "../workspace/selectors";
import { showProperties, type PropertiesView } from "../workspace/frame";
import type { WorkspaceState } from "../workspace/state";
import type { Workspace } from "../workspace/workspace";

/** Opens the dialog at once with nothing fetched, then fills in what the document answers. */
export async function openProperties(ws: Workspace): Promise<void> {
  const state = ws.store.get();
  const page = state.lists.pages[state.current];
  if (!page) return;
  const view: PropertiesView = { source: page.source, meta: null, hasText: null, signatures: null };
  ws.store.dispatch(showProperties, view);
  const handle = state.handles.get(page.source);
  if (!handle) return;
  const [meta, text, signatures] = await Promise.allSettled([
    handle.meta(),
    handle.pageText(page.pageIndex),
    handle.signatures(),
  ]);
  // Only the dialog still open on the same document takes the answers.
  if (ws.store.get().frame.properties?.source !== page.source) return;
  ws.store.dispatch(showProperties, {
    ...view,
    meta: meta.status === "fulfilled" ? meta.value : null,
    hasText: text.status === "fulfilled" ? text.value.length > 0 : null,
    signatures: signatures.status === "fulfilled" ? signatures.value.length : null,
  });
}

/** What the dialog shows for a view of it. */
export function propertiesFacts(state: WorkspaceState, view: PropertiesView): PropertiesFacts {
  const info = state.documents.get(view.source);
  const page = state.lists.pages[state.current];
  return {
    label: info?.label ?? "",
    byteLen: info?.byteLen ?? 0,
    pageCount: info?.pageCount ?? 0,
    pageSizePt: page && page.source === view.source ? pageSize(state, state.current) : null,
    meta: view.meta,
    hasText: view.hasText,
    signatures: view.signatures ?? 0,
    hasForm: documentHasForm(state, view.source),
  };
}
