// The question asked before a tab with unsaved work, or the window, goes
// away: save, do not save, or cancel.
import { useEffect, useId, useRef } from "react";
import { fill, useT } from "../i18n";
import { useDialogFocus } from "../shared/dialogFocus";
import type { CloseAnswer } from "./tabs";

export type CloseGuardProps = {
  /** The document's name, or empty. */
  name: string;
  onAnswer: (answer: CloseAnswer) => void;
};

const DIALOG_KEYS = new Set(["Tab", "Enter", " ", "Spacebar"]);

export function CloseGuard({ name, onAnswer }: CloseGuardProps) {
  const t = useT();
  const headingId = useId();
  const saveRef = useRef<HTMLButtonElement>(null);
  const dialogRef = useRef<HTMLDivElement>(null);
  const answerRef = useRef(onAnswer);
  answerRef.current = onAnswer;
  // Tab stays on the three answers; the focus goes back where it was once answered.
  useDialogFocus(dialogRef);

  useEffect(() => {
    saveRef.current?.focus();
    // Before every other key handler of the page: the editor's shortcuts do nothing underneath.
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.preventDefault();
        event.stopImmediatePropagation();
        answerRef.current("cancel");
        return;
      }
      if (!DIALOG_KEYS.has(event.key)) event.stopImmediatePropagation();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, []);

  const text = name
    ? fill(t("В документе «{name}» есть правки. Сохранить их перед закрытием?"), { name })
    : t("В документе есть правки. Сохранить их перед закрытием?");
  return (
    <div className="overlay" onPointerDown={(event) => event.target === event.currentTarget && onAnswer("cancel")}>
      <div ref={dialogRef} className="closeguard" role="dialog" aria-modal="true" aria-labelledby={headingId}>
        <h2 id={headingId}>{t("Правки не сохранены")}</h2>
        <p>{text}</p>
        <div className="closeguard-actions">
          <button ref={saveRef} type="button" className="primary" onClick={() => onAnswer("save")}>
            {t("Сохранить")}
          </button>
          <button type="button" onClick={() => onAnswer("discard")}>
            {t("Не сохранять")}
          </button>
          <button type="button" onClick={() => onAnswer("cancel")}>
            {t("Отмена")}
          </button>
        </div>
      </div>
    </div>
  );
}
