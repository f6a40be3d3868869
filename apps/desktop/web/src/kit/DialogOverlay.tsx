// The modal shade a dialog stands on: a press on the shade itself (not on the
// dialog) closes it, and so does Escape pressed anywhere in it. The focus
// stays inside while it is open (its first control takes it) and goes back
// to the control that opened it when it closes.
import { useRef, type ReactNode } from "react";
import { useDialogFocus } from "../shared/dialogFocus";

export function DialogOverlay({ onClose, children }: { onClose: () => void; children: ReactNode }) {
  const shade = useRef<HTMLDivElement>(null);
  useDialogFocus(shade);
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
