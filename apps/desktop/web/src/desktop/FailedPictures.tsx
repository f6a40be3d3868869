// The bar under the window naming pictures that did not become pages, with
// the backend's hint when one is needed to open them (HEIC, HEIF).
import type { FailedPicture } from "./intake";
import { failureHint } from "./intake";
import { fill, useT } from "../i18n";

export function FailedPictures({ failed, onClose }: { failed: readonly FailedPicture[]; onClose: () => void }) {
  const t = useT();
  const hint = failureHint(failed);
  return (
    <div className="drop-failed" role="status">
      <span className="drop-failed-text">
        {fill(t("Не удалось прочитать: {files}"), { files: failed.map((entry) => entry.path).join(", ") })}
        {hint && <span className="drop-failed-hint">{t(hint)}</span>}
      </span>
      <button type="button" aria-label={t("Закрыть")} title={t("Закрыть")} onClick={onClose}>
        ×
      </button>
    </div>
  );
}
