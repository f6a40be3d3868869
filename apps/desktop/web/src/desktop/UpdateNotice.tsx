// The notice at start about the last update: it took effect, it did not, or
// an older copy runs. It comes back at every start until acknowledged.
import { useEffect, useRef, useState } from "react";
import { acknowledgeNotice, decideNotice, type NoticeState } from "./updateNotice";
import { DownloadLink } from "./UpdateBar";

export function UpdateNotice({ version, log }: { version: string; log: (line: string) => void }) {
  const [notice, setNotice] = useState<NoticeState>({ kind: "нет" });
  const decided = useRef(false);
  const goRef = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    if (!version || decided.current) return;
    decided.current = true;
    setNotice(decideNotice(version, log));
  }, [version, log]);

  useEffect(() => {
    if (notice.kind === "обновлена") goRef.current?.focus();
  }, [notice.kind]);

  if (notice.kind === "нет") return null;
  const acknowledge = () => {
    acknowledgeNotice(version, notice);
    setNotice({ kind: "нет" });
  };
  switch (notice.kind) {
    case "не встало":
      return (
        <div className="update-bar bad" role="status">
          <span>
            Обновление до {notice.хотели} не установилось — программа осталась на {version}. Скачайте новую версию
            вручную:
          </span>{" "}
          <DownloadLink />
          <button type="button" className="btn primary update-bar-go" onClick={acknowledge}>
            Понятно
          </button>
        </div>
      );
    case "откат":
      return (
        <div className="update-bar bad" role="status">
          <span>
            Запущена версия <b>{version}</b>, а раньше работала {notice.было} — это копия постарее. Проверьте, тот ли
            ярлык открываете.
          </span>
          <button type="button" className="btn primary update-bar-go" onClick={acknowledge}>
            Понятно
          </button>
        </div>
      );
    case "обновлена":
      return (
        <div className="update-bar" role="status">
          <span>
            TavorinPDF обновлена: {notice.было} → <b>{version}</b>. Ярлыки, настройки и библиотека подписей остались на
            месте.
          </span>
          <button type="button" className="btn primary update-bar-go" ref={goRef} onClick={acknowledge}>
            ОК
          </button>
        </div>
      );
  }
}
