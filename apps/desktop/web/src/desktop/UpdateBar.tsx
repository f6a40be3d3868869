// The bar at the bottom of the window that tells how an update goes: the
// check's answer, the download with its meter, the install, and the restart.
// Its texts are Russian in both interface languages.
import type { ReactNode } from "react";
import { addressWithoutScheme, DOWNLOAD_PAGE } from "../settings/downloadPage";
import type { CheckResult, Progress } from "./updates";

export function DownloadLink() {
  return (
    <a href={DOWNLOAD_PAGE} target="_blank" rel="noreferrer">
      {addressWithoutScheme(DOWNLOAD_PAGE)}
    </a>
  );
}

function Bar({ bad = false, onClose, children }: { bad?: boolean; onClose: () => void; children: ReactNode }) {
  return (
    <div className={bad ? "update-bar bad" : "update-bar"} role="status">
      {children}
      <button type="button" className="update-bar-close" title="Закрыть" onClick={onClose}>
        ×
      </button>
    </div>
  );
}

export type UpdateBarProps = {
  итог: CheckResult | null;
  ход: Progress | null;
  onClose: () => void;
  onRestart: () => void;
};

export function UpdateBar({ итог, ход, onClose, onRestart }: UpdateBarProps) {
  if (!итог) return null;
  if (итог.вид === "нет") return <Bar onClose={onClose}>Установлена последняя версия ({итог.version}).</Bar>;
  if (итог.вид === "ошибка") {
    return (
      <Bar bad onClose={onClose}>
        <span>Не удалось проверить обновления: {итог.текст}. Скачать вручную:</span> <DownloadLink />
      </Bar>
    );
  }
  const version = итог.обновление.version;
  if (!ход) return null;
  switch (ход.вид) {
    case "ошибка":
      return (
        <Bar bad onClose={onClose}>
          <span>Не получилось обновиться: {ход.текст}. Можно скачать новую версию:</span> <DownloadLink />
        </Bar>
      );
    case "качаю":
      return (
        <Bar onClose={onClose}>
          <span>Скачиваю версию {version}…</span>
          <div className={ход.доля === null ? "update-bar-meter idle" : "update-bar-meter"}>
            <div style={ход.доля === null ? undefined : { width: `${Math.floor(ход.доля * 100 + 0.5)}%` }} />
          </div>
        </Bar>
      );
    case "ставлю":
      return <Bar onClose={onClose}>Ставлю версию {version}. Программа закроется и откроется заново…</Bar>;
    case "готово":
      return (
        <Bar onClose={onClose}>
          <span>Версия {version} скачана и установится при перезапуске.</span>
          <button type="button" className="btn primary update-bar-go" onClick={onRestart}>
            Перезапустить
          </button>
          <button type="button" className="btn update-bar-later" onClick={onClose}>
            Позже
          </button>
        </Bar>
      );
  }
}
