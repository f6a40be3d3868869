// The properties dialog describes one document: the one of the current
// page. Its label, size, page count, metadata, the current page's text, its
// digital signatures and form fields all come from that document.
import type { PropertiesFacts } from "../settings/properties";
import { pageSize } from "../workspace/selectors";
import type { WorkspaceState } from "../workspace/state";
import type { Workspace } from "../workspace/workspace";
import { setFrame, type FrameStore, type PropertiesView } from "./frameState";

/** Opens the dialog at once with nothing fetched, then fills in what the document answers. */
export async function openProperties(ws: Workspace, frame: FrameStore): Promise<void> {
  const state = ws.store.get();
  const page = state.lists.pages[state.current];
  if (!page) return;
  const view: PropertiesView = { source: page.source, meta: null, hasText: null, signatures: null, fields: null };
  setFrame(frame, { properties: view });
  const handle = state.handles.get(page.source);
  if (!handle) return;
  const [meta, text, signatures, fields] = await Promise.allSettled([
    handle.meta(),
    handle.pageText(page.pageIndex),
    handle.signatures(),
    handle.formFields(),
  ]);
  // Only the dialog still open on the same document takes the answers.
  if (frame.get().properties?.source !== page.source) return;
  setFrame(frame, {
    properties: {
      ...view,
      meta: meta.status === "fulfilled" ? meta.value : null,
      hasText: text.status === "fulfilled" ? text.value.length > 0 : null,
      signatures: signatures.status === "fulfilled" ? signatures.value.length : null,
      fields: fields.status === "fulfilled" ? fields.value.length : null,
    },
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
    fields: view.fields ?? 0,
  };
}
