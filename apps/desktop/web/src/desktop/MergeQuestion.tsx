// "Что сделать с файлами": several files arrived at once; open them as one
// document or each in its own tab.
import { useId, useRef, useState } from "react";
import { fill, useT } from "../i18n";
import { useDialogFocus } from "../shared/dialogFocus";
import { fileBaseName, type MergeAnswer } from "./intake";

export type MergeQuestionProps = {
  paths: readonly string[];
  /** The answer and whether it is to be remembered; null when dismissed. */
  onAnswer: (answer: MergeAnswer | null, remember: boolean) => void;
};

const SHOWN = 5;

export function MergeQuestion({ paths, onAnswer }: MergeQuestionProps) {
  const t = useT();
  const headingId = useId();
  const [remember, setRemember] = useState(false);
  const shade = useRef<HTMLDivElement>(null);
  useDialogFocus(shade);
  const rest = paths.length - SHOWN;
  return (
    <div
      ref={shade}
      className="drop-choice-overlay"
      role="dialog"
      aria-modal="true"
      aria-label={t("Что сделать с файлами")}
      onPointerDown={(event) => event.target === event.currentTarget && onAnswer(null, false)}
      onKeyDown={(event) => {
        if (event.key !== "Escape" || event.defaultPrevented) return;
        event.preventDefault();
        event.stopPropagation();
        onAnswer(null, false);
      }}
    >
      <div className="drop-choice">
        <h2 id={headingId}>{fill(t("Принесли файлов: {n}"), { n: paths.length })}</h2>
        <ul className="drop-choice-files">
          {paths.slice(0, SHOWN).map((path, i) => (
            <li key={`${i}-${path}`}>{fileBaseName(path)}</li>
          ))}
          {rest > 0 && <li>{fill(t("и ещё {n}"), { n: rest })}</li>}
        </ul>
        <div className="drop-choice-actions">
          <button type="button" className="primary" onClick={() => onAnswer("together", remember)}>
            {t("Объединить в один")}
          </button>
          <button type="button" onClick={() => onAnswer("apart", remember)}>
            {t("Открыть по отдельности")}
          </button>
        </div>
        <label className="drop-choice-remember">
          <input type="checkbox" checked={remember} onChange={(event) => setRemember(event.target.checked)} />
          {t("Больше не спрашивать")}
        </label>
      </div>
    </div>
  );
}
