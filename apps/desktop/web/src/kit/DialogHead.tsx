// The head the settings, properties and keys dialogs share: the heading and a close button.
import { useT } from "../i18n";

export function DialogHead({ id, title, onClose }: { id: string; title: string; onClose: () => void }) {
  const t = useT();
  return (
    <div className="settings-head">
      <h2 id={id}>{title}</h2>
      <button type="button" className="settings-close" aria-label={t("Закрыть")} title={t("Закрыть")} onClick={onClose}>
        ×
      </button>
    </div>
  );
}
