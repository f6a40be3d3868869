// The side column's box: its width, the resizer, and the button that shows
// it again. What it holds is given by the stage.
import type { ReactNode } from "react";
import { useT } from "../i18n";
import { storeSetting } from "../settings";
import { Icon } from "../kit";
import { clampSidebarWidth, setSidebarWidth, showSidebar } from "../workspace/frame";
import { usePressDrag } from "../shared/pointerDrag";
import { useFrame, useWorkspace } from "../workspace/useWorkspace";

export function SideColumn({ shown, children }: { shown: boolean; children: ReactNode }) {
  const t = useT();
  const ws = useWorkspace();
  const width = useFrame((s) => s.sidebarWidth);
  const follow = usePressDrag();
  if (!shown) {
    return (
      <button
        type="button"
        className="sidebar-show"
        title={t("Показать боковое меню")}
        aria-label={t("Показать боковое меню")}
        onClick={() => ws.store.dispatch(showSidebar)}
      >
        <Icon name="sidebar" size={16} />
      </button>
    );
  }
  const startDrag = (event: React.PointerEvent) => {
    const startX = event.clientX;
    const startWidth = ws.store.get().frame.sidebarWidth;
    const widthAt = (x: number) => clampSidebarWidth(startWidth + x - startX);
    follow(event, {
      onMove: (_dx, _dy, e) => ws.store.dispatch(setSidebarWidth, widthAt(e.clientX)),
      onEnd: (e) => {
        const final = widthAt(e.clientX);
        ws.store.dispatch(setSidebarWidth, final);
        storeSetting("sidebarWidth", final);
      },
    });
  };
  return (
    <>
      <aside className="sidebar-box" style={{ width }}>
        {children}
      </aside>
      <div
        className="sidebar-resizer"
        role="separator"
        aria-orientation="vertical"
        title={t("Потяните, чтобы изменить ширину колонки")}
        aria-label={t("Ширина колонки страниц")}
        onPointerDown={startDrag}
      />
    </>
  );
}
