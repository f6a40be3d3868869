// The bar under the window naming pictures that did not become pages, with
// the backend's hint when one is needed to open them (HEIC, HEIF).
import type { FailedPicture } from "./intake";
import { failureHint } from "./intake";

export function FailedPictures({ failed, onClose }: { failed: readonly FailedPicture[]; onClose: () => void }) {
  const hint = failureHint(failed);
  return (
    <div className="drop-failed" role="status">
      <span className="drop-failed-text">
        {"Не удалось прочитать: " + failed.map((entry) => entry.path).join(", ")}
        {hint && <span className="drop-failed-hint">{hint}</span>}
      </span>
      <button type="button" aria-label="Закрыть" title="Закрыть" onClick={onClose}>
        ×
      </button>
    </div>
  );
}
