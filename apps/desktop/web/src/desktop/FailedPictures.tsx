// The bar under the window naming files that did not open: pictures that
// did not become pages, with the backend's hint when one is needed to open
// them (HEIC, HEIF), and files whose own tabs went because nothing in them
// opened, each with why.
import type { FailedPicture } from "./intake";
import { failureHint } from "./intake";
import { backendMessage, fill, say, sentence, useT, type Message } from "../i18n";

export type FailedPicturesProps = {
  failed: readonly FailedPicture[];
  /** Lines naming files that did not open in tabs of their own, and why. */
  unopened?: readonly Message[];
  onClose: () => void;
};

export function FailedPictures({ failed, unopened = [], onClose }: FailedPicturesProps) {
  const t = useT();
  const hint = failureHint(failed);
  return (
    <div className="drop-failed" role="status">
      <span className="drop-failed-text">
        {failed.length > 0 &&
          fill(t("Не удалось прочитать: {files}"), { files: failed.map((entry) => entry.path).join(", ") })}
        {hint && <span className="drop-failed-hint">{say(sentence(backendMessage(hint)), t)}</span>}
        {unopened.map((line, i) => (
          <span key={i} className="drop-failed-line">
            {say(line, t)}
          </span>
        ))}
      </span>
      <button type="button" aria-label={t("Закрыть")} title={t("Закрыть")} onClick={onClose}>
        ×
      </button>
    </div>
  );
}
