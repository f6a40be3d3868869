// The side column's box: its width, the resizer, and the button that shows
// it again. What it holds is given by the stage.
import type { ReactNode } from "react";
import { useT } from "../i18n";
import { Icon, storeSetting } from "../settings";
import { clampSidebarWidth, setFrame, useFrame, useFrameStore } from "./frameState";

export function SideColumn({ shown, children }: { shown: boolean; children: ReactNode }) {
  const t = useT();
  const frame = useFrameStore();
  const width = useFrame((s) => s.sidebarWidth);
  if (!shown) {
    return (
      <button
        type="button"
        className="sidebar-show"
        title={t("Показать боковое меню")}
        aria-label={t("Показать боковое меню")}
        onClick={() => setFrame(frame, { sidebarShown: true, sidebarAutoHidden: false })}
      >
        <Icon name="sidebar" size={16} />
      </button>
    );
  }
  const startDrag = (event: React.PointerEvent) => {
    event.preventDefault();
    event.stopPropagation();
    const startX = event.clientX;
    const startWidth = frame.get().sidebarWidth;
    const widthAt = (x: number) => clampSidebarWidth(startWidth + x - startX);
    const move = (e: PointerEvent) => setFrame(frame, { sidebarWidth: widthAt(e.clientX) });
    const up = (e: PointerEvent) => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
      const final = widthAt(e.clientX);
      setFrame(frame, { sidebarWidth: final });
      storeSetting("sidebarWidth", final);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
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
