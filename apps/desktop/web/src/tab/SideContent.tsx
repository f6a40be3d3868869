// The side column's content: the menu of the column and the list its mode shows.
import { MarksSlot } from "../annotate/MarksSlot";
import { tabMarks } from "../annotate/notesActions";
import { ContactSheet, OutlinePanel, PageSidebar, Sidebar, type SidebarMode, type ThumbnailRenderer } from "../sidebar";
import type { FrameTools } from "../frame/keyActions";
import { planPositionOf } from "../frame/planPositions";
import { hideSidebar, setSidebarMode } from "../workspace/frame";
import { goToPage, setPageLayout } from "../workspace/navigation";
import { useFrame, useTab } from "../workspace/useWorkspace";

export function SideContent({ tools, renderer }: { tools: FrameTools; renderer: ThumbnailRenderer }) {
  const { ws } = tools;
  const plan = useTab((s) => s.lists.pages);
  const documents = useTab((s) => s.documents);
  const current = useTab((s) => s.current);
  const revisions = useTab((s) => s.revisions);
  const outline = useTab((s) => s.outline);
  const outlineKnown = useTab((s) => s.outlineKnown);
  const layout = useTab((s) => s.pageLayout);
  // The marks list shows every placed mark, so its "empty" tag counts them all.
  const marks = useTab((s) => tabMarks(s).length);
  const first = useTab((s) => s.documents.keys().next().value ?? null);
  const mode = useFrame((s) => s.sidebarMode);
  const width = useFrame((s) => s.sidebarWidth);
  const pick = (position: number) => ws.store.dispatch(goToPage, position);
  // Outline entries belong to the first document: they map to that document's pages in the plan.
  const toPlan = (page: number) => {
    const position = first === null ? -1 : planPositionOf(plan, first, page);
    return position < 0 ? null : position;
  };
  const list = { plan, documents, renderer, current, onSelect: pick, width, revisions };
  return (
    <Sidebar
      mode={mode}
      onMode={(next: SidebarMode) => ws.store.dispatch(setSidebarMode, next)}
      onHide={() => ws.store.dispatch(hideSidebar)}
      layout={layout}
      onLayout={(pageLayout) => ws.store.dispatch(setPageLayout, pageLayout)}
      counts={{ outline: outlineKnown ? outline.length : null, notes: marks }}
    >
      {mode === "thumbs" && <PageSidebar {...list} />}
      {mode === "contact" && <ContactSheet {...list} />}
      {mode === "outline" && (
        <OutlinePanel entries={outline} known={outlineKnown} current={current} onPick={pick} toPlan={toPlan} />
      )}
      {mode === "notes" && <MarksSlot />}
    </Sidebar>
  );
}
