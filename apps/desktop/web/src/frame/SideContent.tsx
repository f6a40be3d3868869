// The side column's content: the menu of the column and the list its mode shows.
import { MarksSlot } from "../annotate/MarksSlot";
import { ContactSheet, OutlinePanel, PageSidebar, Sidebar, type SidebarMode, type ThumbnailRenderer } from "../sidebar";
import { useTab } from "../workspace/useWorkspace";
import { notesCount } from "./counts";
import { setFrame, useFrame } from "./frameState";
import { goTo, type FrameTools } from "./keyActions";
import { planPositionOf } from "./planPositions";

export function SideContent({ tools, renderer }: { tools: FrameTools; renderer: ThumbnailRenderer }) {
  const { ws, frame } = tools;
  const plan = useTab((s) => s.lists.pages);
  const documents = useTab((s) => s.documents);
  const current = useTab((s) => s.current);
  const revisions = useTab((s) => s.revisions);
  const outline = useTab((s) => s.outline);
  const layout = useTab((s) => s.pageLayout);
  const notes = useTab(notesCount);
  const first = useTab((s) => s.documents.keys().next().value ?? null);
  const mode = useFrame((s) => s.sidebarMode);
  const width = useFrame((s) => s.sidebarWidth);
  const pick = (position: number) => goTo(tools, position);
  // Outline entries belong to the first document: they map to that document's pages in the plan.
  const toPlan = (page: number) => {
    const position = first === null ? -1 : planPositionOf(plan, first, page);
    return position < 0 ? null : position;
  };
  const list = { plan, documents, renderer, current, onSelect: pick, width, revisions };
  return (
    <Sidebar
      mode={mode}
      onMode={(next: SidebarMode) => setFrame(frame, { sidebarMode: next })}
      onHide={() => setFrame(frame, { sidebarShown: false })}
      layout={layout}
      onLayout={(pageLayout) => ws.store.update((s) => ({ ...s, pageLayout }))}
      counts={{ outline: outline.length, notes }}
    >
      {mode === "thumbs" && <PageSidebar {...list} />}
      {mode === "contact" && <ContactSheet {...list} />}
      {mode === "outline" && <OutlinePanel entries={outline} current={current} onPick={pick} toPlan={toPlan} />}
      {mode === "notes" && <MarksSlot />}
    </Sidebar>
  );
}
