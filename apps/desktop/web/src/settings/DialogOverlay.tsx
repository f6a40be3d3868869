// The modal shade a dialog stands on: a press on the shade itself (not on the
// dialog) closes it, and so does Escape pressed anywhere in it. The shade
// takes the focus when the dialog opens without taking it itself, so that
// Escape reaches it wherever the focus was.
import { useEffect, useRef, type ReactNode } from "react";

export function DialogOverlay({ onClose, children }: { onClose: () => void; children: ReactNode }) {
  const shade = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const element = shade.current;
    if (element && !element.contains(document.activeElement)) element.focus({ preventScroll: true });
  }, []);
  return (
    <div
      ref={shade}
      className="settings-overlay"
      tabIndex={-1}
      onPointerDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
      onKeyDown={(event) => {
        // A field that takes Escape for itself (putting back what was typed) prevents its default.
        if (event.key !== "Escape" || event.defaultPrevented) return;
        event.preventDefault();
        event.stopPropagation();
        onClose();
      }}
    >
      {children}
    </div>
  );
}
