// The bar at the bottom of the window that tells how an update goes: the
// check's answer, the download with its meter, the install, and the restart.
import type { ReactNode } from "react";
import { fill, useT } from "../i18n";
import { addressWithoutScheme, DOWNLOAD_PAGE } from "../settings/downloadPage";
import { failureText } from "./updateFailure";
import type { CheckResult, Progress } from "./updates";

export function DownloadLink() {
  return (
    <a href={DOWNLOAD_PAGE} target="_blank" rel="noreferrer">
      {addressWithoutScheme(DOWNLOAD_PAGE)}
    </a>
  );
}

function Bar({ bad = false, onClose, children }: { bad?: boolean; onClose: () => void; children: ReactNode }) {
  const t = useT();
  return (
    <div className={bad ? "update-bar bad" : "update-bar"} role="status">
      {children}
      <button type="button" className="update-bar-close" title={t("Закрыть")} onClick={onClose}>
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
  const t = useT();
  if (!итог) return null;
  if (итог.вид === "нет")
    return (
      <Bar onClose={onClose}>{fill(t("Установлена последняя версия ({version})."), { version: итог.version })}</Bar>
    );
  if (итог.вид === "ошибка") {
    return (
      <Bar bad onClose={onClose}>
        <span>
          {fill(t("Не удалось проверить обновления: {reason}. Скачать вручную:"), {
            reason: failureText(итог.сбой, t),
          })}
        </span>{" "}
        <DownloadLink />
      </Bar>
    );
  }
  const version = итог.обновление.version;
  if (!ход) return null;
  switch (ход.вид) {
    case "ошибка":
      return (
        <Bar bad onClose={onClose}>
          <span>
            {fill(t("Не получилось обновиться: {reason}. Можно скачать новую версию:"), {
              reason: failureText(ход.сбой, t),
            })}
          </span>{" "}
          <DownloadLink />
        </Bar>
      );
    case "качаю":
      return (
        <Bar onClose={onClose}>
          <span>{fill(t("Скачиваю версию {version}…"), { version })}</span>
          <div className={ход.доля === null ? "update-bar-meter idle" : "update-bar-meter"}>
            <div style={ход.доля === null ? undefined : { width: `${Math.floor(ход.доля * 100 + 0.5)}%` }} />
          </div>
        </Bar>
      );
    case "ставлю":
      return (
        <Bar onClose={onClose}>
          {fill(t("Ставлю версию {version}. Программа закроется и откроется заново…"), { version })}
        </Bar>
      );
    case "готово":
      return (
        <Bar onClose={onClose}>
          <span>{fill(t("Версия {version} скачана и установится при перезапуске."), { version })}</span>
          <button type="button" className="btn primary update-bar-go" onClick={onRestart}>
            {t("Перезапустить")}
          </button>
          <button type="button" className="btn update-bar-later" onClick={onClose}>
            {t("Позже")}
          </button>
        </Bar>
      );
  }
}
