// "Пакетная обработка": one action over many PDF files without showing them —
// merge them into one, split each into pages, turn every page, or sign the
// last page of each. The documents it opens are its own, never a tab's.
import { useState } from "react";
import type { NativeEngine } from "../engine";
import { fill, say, useT, type Message } from "../i18n";
import type { Input } from "../workspace/state";
import { baseName, isPdfPath } from "./batchNames";
import { runBatch, type BatchAction, type BatchEngine, type BatchProgress } from "./batchRun";
import "../styles/batch.css";

export type BatchPanelProps = {
  engine: NativeEngine | BatchEngine | null;
  signatures: readonly { id: number }[];
  pickFiles: () => Promise<Input[]>;
  pickSaveDir: () => Promise<string | null>;
  pickSavePath: (suggestedName: string) => Promise<string | null>;
  /** Whether a file is on the disk already: outputs never replace one. */
  fileExists: (path: string) => Promise<boolean>;
  onOpenResult?: (path: string) => void;
  onClose: () => void;
};

const ACTIONS: ReadonlyArray<[BatchAction, string]> = [
  ["merge", "Объединить в один файл"],
  ["split-pages", "Разделить на отдельные страницы"],
  ["rotate", "Повернуть все страницы"],
  ["sign", "Поставить подпись на последнюю страницу"],
];

const SHOWN_NAMES = 6;

export function BatchPanel(props: BatchPanelProps) {
  const t = useT();
  const [files, setFiles] = useState<string[]>([]);
  const [action, setAction] = useState<BatchAction>("merge");
  const [angle, setAngle] = useState(90);
  const [signatureId, setSignatureId] = useState<number | null>(() => props.signatures[0]?.id ?? null);
  const [progress, setProgress] = useState<BatchProgress | null>(null);
  // Kept as messages and worded when shown, so a change of language reaches them.
  const [result, setResult] = useState<Message>("");
  const [errors, setErrors] = useState<Message[]>([]);
  const running = progress !== null;

  const choose = async () => {
    setErrors([]);
    setResult("");
    const picked = await props.pickFiles();
    setFiles(picked.map((input) => input.path).filter(isPdfPath));
  };

  const run = async () => {
    if (!props.engine || files.length === 0 || running) return;
    setErrors([]);
    setResult("");
    const target = action === "merge" ? await props.pickSavePath(t("объединённый.pdf")) : await props.pickSaveDir();
    if (!target) return;
    setProgress({ done: 0, total: files.length, current: baseName(files[0]) });
    try {
      const outcome = await runBatch({
        engine: props.engine,
        files,
        action,
        angle,
        signatureId,
        target,
        exists: props.fileExists,
        onProgress: setProgress,
      });
      setResult(outcome.result);
      setErrors(outcome.errors);
      if (action === "merge" && outcome.written.length === 1 && props.onOpenResult) {
        props.onOpenResult(outcome.written[0]);
        props.onClose();
      }
    } finally {
      setProgress(null);
    }
  };

  const canRun = files.length > 0 && !running && !!props.engine && (action !== "sign" || signatureId !== null);
  return (
    <div className="batch-body">
      <button type="button" className="btn" disabled={running} onClick={() => void choose()}>
        {files.length === 0 ? t("Выбрать файлы") : fill(t("Выбрано файлов: {n}"), { n: files.length })}
      </button>
      {files.length > 0 && (
        <ul className="batch-files">
          {files.slice(0, SHOWN_NAMES).map((file, index) => (
            <li key={index}>{baseName(file)}</li>
          ))}
          {files.length > SHOWN_NAMES && (
            <li className="more">{fill(t("и ещё {n}"), { n: files.length - SHOWN_NAMES })}</li>
          )}
        </ul>
      )}
      <fieldset className="batch-actions" disabled={running}>
        <legend>{t("Что сделать")}</legend>
        {ACTIONS.map(([value, label]) => (
          <label key={value}>
            <input
              type="radio"
              name="batch-action"
              value={value}
              checked={action === value}
              onChange={() => setAction(value)}
            />
            {t(label)}
          </label>
        ))}
      </fieldset>
      {action === "rotate" && (
        <label className="batch-option">
          {t("Поворот")}
          <select value={angle} disabled={running} onChange={(event) => setAngle(Number(event.currentTarget.value))}>
            <option value={90}>{t("на 90° по часовой")}</option>
            <option value={180}>{t("на 180°")}</option>
            <option value={270}>{t("на 90° против часовой")}</option>
          </select>
        </label>
      )}
      {action === "sign" && (
        <label className="batch-option">
          {t("Подпись")}
          {props.signatures.length === 0 ? (
            <select disabled value="">
              <option value="">{t("сначала добавьте подпись")}</option>
            </select>
          ) : (
            <select
              value={signatureId ?? ""}
              disabled={running}
              onChange={(event) => setSignatureId(Number(event.currentTarget.value))}
            >
              {props.signatures.map((signature, index) => (
                <option key={signature.id} value={signature.id}>
                  {fill(t("Подпись {n}"), { n: index + 1 })}
                </option>
              ))}
            </select>
          )}
        </label>
      )}
      <button type="button" className="btn primary" disabled={!canRun} onClick={() => void run()}>
        {running ? t("Обрабатываю…") : t("Запустить")}
      </button>
      {progress && (
        <div className="batch-progress">
          <div className="batch-progress-bar">
            <div style={{ width: `${(progress.done / progress.total) * 100}%` }} />
          </div>
          <span>
            {fill(t("{done} из {total}"), { done: progress.done, total: progress.total })} · {progress.current}
          </span>
        </div>
      )}
      {result && <p className="batch-done">{say(result, t)}</p>}
      {errors.length > 0 && (
        <p className="batch-error" role="alert">
          {errors.map((line, index) => (
            <span key={index}>{say(line, t)}</span>
          ))}
        </p>
      )}
    </div>
  );
}
