// "Пакетная обработка": the modal overlay that holds the batch panel.
import { useId, useRef, type ReactNode } from "react";
import { useT } from "../i18n";
import { DialogHead } from "../kit/DialogHead";
import { useDialogFocus } from "../shared/dialogFocus";

export function BatchOverlay({ onClose, children }: { onClose: () => void; children: ReactNode }) {
  const t = useT();
  const headingId = useId();
  const shade = useRef<HTMLDivElement>(null);
  useDialogFocus(shade);
  return (
    <div
      ref={shade}
      className="overlay"
      tabIndex={-1}
      onPointerDown={(event) => event.target === event.currentTarget && onClose()}
      onKeyDown={(event) => {
        if (event.key !== "Escape" || event.defaultPrevented) return;
        event.preventDefault();
        event.stopPropagation();
        onClose();
      }}
    >
      <div className="batch" role="dialog" aria-modal="true" aria-labelledby={headingId}>
        <div className="batch-head">
          <DialogHead id={headingId} title={t("Пакетная обработка")} onClose={onClose} />
        </div>
        {children}
      </div>
    </div>
  );
}
