// The modal shade a dialog stands on: a press on the shade itself (not on the
// dialog) closes it.
import type { ReactNode } from "react";

export function DialogOverlay({ onClose, children }: { onClose: () => void; children: ReactNode }) {
  return (
    <div
      className="settings-overlay"
      onPointerDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      {children}
    </div>
  );
}
