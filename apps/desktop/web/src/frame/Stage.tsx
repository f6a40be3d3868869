// The stage under the toolbar: the side column and the page view in the
// reading modes, the page grid in Pages mode. A right-button press on the
// reading stage records the selected text before the context menu opens.
import type { ReactNode } from "react";
import { openMenu, sidebarVisible, type SelectionStrip } from "../workspace/frame";
import { useTab, useWorkspace } from "../workspace/useWorkspace";
import { selectedText } from "./pageText";
import { SideColumn } from "./SideColumn";

export type StageSlots = {
  /** The side column's content. */
  sidebar?: ReactNode;
  /** The page view. */
  pageView?: ReactNode;
  /** The page grid of Pages mode. */
  pageGrid?: ReactNode;
  /** Panels floating over the page view. */
  floating?: ReactNode;
  /** Panels floating over the page grid. */
  gridFloating?: ReactNode;
  /** The selection strips of the page's text selection, recorded with the context menu. */
  selectionStrips?: () => SelectionStrip[];
};

export function Stage({ sidebar, pageView, pageGrid, floating, gridFloating, selectionStrips }: StageSlots) {
  const mode = useTab((s) => s.mode);
  const ws = useWorkspace();
  const shown = useTab(sidebarVisible);
  if (mode === "composer")
    return (
      <main className="stage composer">
        {pageGrid ?? <StagePlaceholder />}
        {gridFloating}
      </main>
    );
  return (
    <main
      className="stage reader"
      onContextMenu={(event) => {
        event.preventDefault();
        ws.store.dispatch(openMenu, {
          x: event.clientX,
          y: event.clientY,
          text: selectedText(),
          strips: selectionStrips?.() ?? [],
        });
      }}
    >
      <SideColumn shown={shown}>{sidebar}</SideColumn>
      <div className="stage-view">{pageView ?? <StagePlaceholder />}</div>
      {floating}
    </main>
  );
}

/** Stands for the page view or grid while it cannot be shown. */
function StagePlaceholder() {
  const current = useTab((s) => s.current);
  const count = useTab((s) => s.lists.pages.length);
  const label = useTab((s) => s.documents.values().next().value?.label ?? "");
  return (
    <div className="stage-placeholder">
      <strong>{label}</strong>
      <span>
        {current + 1} / {count}
      </span>
    </div>
  );
}
