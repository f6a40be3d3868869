// "Пакетная обработка": the modal overlay that holds the batch panel.
import { useId, type ReactNode } from "react";
import { useT } from "../i18n";
import { DialogHead } from "../settings/DialogHead";

export function BatchOverlay({ onClose, children }: { onClose: () => void; children: ReactNode }) {
  const t = useT();
  const headingId = useId();
  return (
    <div className="overlay" onPointerDown={(event) => event.target === event.currentTarget && onClose()}>
      <div className="batch" role="dialog" aria-modal="true" aria-labelledby={headingId}>
        <div className="batch-head">
          <DialogHead id={headingId} title={t("Пакетная обработка")} onClose={onClose} />
        </div>
        {children}
      </div>
    </div>
  );
}
