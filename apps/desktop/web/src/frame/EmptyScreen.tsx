// The empty tab: drop files here, choose files, open the sample, or one of
// the recent documents.
import { useState } from "react";
import { fileSize, say, useT } from "../i18n";
import { recentIdentity, recentList, removeRecent, type RecentEntry } from "../settings";
import { useTab, useWorkspace } from "../workspace/useWorkspace";
import { useCommand } from "./useCommand";

export type EmptyScreenProps = {
  engineReady: boolean;
  /** Both save pickers are at hand: batch processing is offered. */
  batchAvailable: boolean;
  onBatch: () => void;
  /** Bumped when the recent list may have changed (the setting was switched). */
  recentVersion: number;
};

export function EmptyScreen({ engineReady, batchAvailable, onBatch, recentVersion }: EmptyScreenProps) {
  const t = useT();
  const ws = useWorkspace();
  const busy = useTab((s) => s.busy);
  const [removed, setRemoved] = useState(0);
  const recent = listed(recentVersion + removed);
  const off = !engineReady || busy;
  // The same command as the header's "Открыть": several files get the merge question the note promises.
  const open = useCommand("open");
  return (
    <div className="drop">
      <p className="drop-hint">{t("Перетащите PDF или картинки в окно")}</p>
      <p className="drop-note">
        {t("Можно несколько сразу и вперемешку — программа спросит, объединить их или открыть по отдельности.")}
      </p>
      <button type="button" className="btn" disabled={off} onClick={open.run}>
        {t("Выбрать файлы")}
      </button>
      {batchAvailable && (
        <button type="button" className="link-button" disabled={!engineReady} onClick={onBatch}>
          {t("Обработать несколько файлов сразу")}
        </button>
      )}
      <button
        type="button"
        className="sample-button"
        title={t("Документ на 100 страниц формата A4 для знакомства с программой")}
        disabled={off}
        onClick={() => void ws.openSampleDocument()}
      >
        {t("Открыть пример")}
      </button>
      {recent.length > 0 && (
        <div className="recent">
          <h2>{t("Недавние")}</h2>
          <ul>
            {recent.map((entry) => (
              <li key={recentIdentity(entry)}>
                <button
                  type="button"
                  className="recent-open"
                  title={entry.path}
                  disabled={off}
                  onClick={() => void ws.openInput({ kind: "path", path: entry.path! }, "replace")}
                >
                  <span className="recent-name">{entry.label}</span>
                  <span className="recent-size">{say(fileSize(entry.byteLen), t)}</span>
                </button>
                <button
                  type="button"
                  className="recent-forget"
                  title={t("Убрать из списка")}
                  aria-label={t("Убрать из списка")}
                  onClick={() => {
                    removeRecent(recentIdentity(entry));
                    setRemoved((n) => n + 1);
                  }}
                >
                  ×
                </button>
              </li>
            ))}
          </ul>
        </div>
      )}
    </div>
  );
}

/** The recent entries with a path, read each time the screen is shown or changed. */
function listed(_version: number): RecentEntry[] {
  return recentList().filter((entry) => !!entry.path);
}
