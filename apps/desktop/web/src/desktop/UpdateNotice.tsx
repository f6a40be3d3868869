// The notice at start about the last update: it took effect, it did not, or
// an older copy runs. It comes back at every start until acknowledged.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { fill, useT } from "../i18n";
import { acknowledgeNotice, decideNotice, type NoticeState } from "./updateNotice";
import { DownloadLink } from "./UpdateBar";

/** A translated text with "{V}" shown as the running version in bold, its other placeholders filled. */
function withBoldVersion(text: string, version: string, values: Record<string, string>): ReactNode {
  const [before, after = ""] = text.split("{V}");
  return (
    <>
      {fill(before, values)}
      <b>{version}</b>
      {fill(after, values)}
    </>
  );
}

export function UpdateNotice({ version, log }: { version: string; log: (line: string) => void }) {
  const t = useT();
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
            {fill(t("Обновление до {U} не установилось — программа осталась на {V}. Скачайте новую версию вручную:"), {
              U: notice.хотели,
              V: version,
            })}
          </span>{" "}
          <DownloadLink />
          <button type="button" className="btn primary update-bar-go" onClick={acknowledge}>
            {t("Понятно")}
          </button>
        </div>
      );
    case "откат":
      return (
        <div className="update-bar bad" role="status">
          <span>
            {withBoldVersion(
              t("Запущена версия {V}, а раньше работала {S} — это копия постарее. Проверьте, тот ли ярлык открываете."),
              version,
              { S: notice.было },
            )}
          </span>
          <button type="button" className="btn primary update-bar-go" onClick={acknowledge}>
            {t("Понятно")}
          </button>
        </div>
      );
    case "обновлена":
      return (
        <div className="update-bar" role="status">
          <span>
            {withBoldVersion(
              t("TavorinPDF обновлена: {S} → {V}. Ярлыки, настройки и библиотека подписей остались на месте."),
              version,
              { S: notice.было },
            )}
          </span>
          <button type="button" className="btn primary update-bar-go" ref={goRef} onClick={acknowledge}>
            {t("ОК")}
          </button>
        </div>
      );
  }
}
