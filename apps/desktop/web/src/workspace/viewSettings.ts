// The view settings a tab keeps in local storage: the side column's mode and
// shown flag and the page layout are written together whenever one of them
// changes (the column's width is written at the end of a resize drag).
import { storeSetting } from "../settings";
import type { Store } from "../shared/store";
import type { WorkspaceState } from "./state";

/** Watches the tab's store and writes the settings as they change; answers the unsubscribe. */
export function storeViewSettings(store: Store<WorkspaceState>): () => void {
  const read = (s: WorkspaceState) => [s.frame.sidebarMode, s.frame.sidebarShown, s.pageLayout] as const;
  let seen = read(store.get());
  return store.subscribe(() => {
    const now = read(store.get());
    if (now.every((value, i) => value === seen[i])) return;
    seen = now;
    storeSetting("sidebarMode", now[0]);
    storeSetting("sidebarShown", now[1]);
    storeSetting("pageLayout", now[2]);
  });
}
