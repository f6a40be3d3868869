// "Нумерация листов": page numbers. Every change is sent at once with the
// whole settings; the main button sends the shown settings ("Готово" then
// closes the dialog), "Убрать нумерацию" sends null and leaves it open.
import { useContext, useId } from "react";
import type { NumberPlace, Numbering } from "../../engine/editPlan";
import { LangContext, useT, type Translate } from "../../i18n";
import { DialogHead } from "../../kit/DialogHead";
import { defaultNumbering, formatPageNumber, numberFormats, NUMBER_PLACES } from "../../workspace/pageSettings";
import { DialogNumberField } from "./DialogNumberField";
import { PageRangeFields } from "./PageRangeFields";
import { marginEntry, sizeEntry, startEntry } from "./entries";

export type NumberingDialogProps = {
  /** The tab's numbering, or null when there is none. */
  numbering: Numbering | null;
  pageCount: number;
  onChange: (numbering: Numbering | null) => void;
  onClose: () => void;
};

function placeTitle(place: NumberPlace, t: Translate): string {
  switch (place) {
    case "topLeft":
      return t("Сверху слева");
    case "topCenter":
      return t("Сверху по центру");
    case "topRight":
      return t("Сверху справа");
    case "bottomLeft":
      return t("Снизу слева");
    case "bottomCenter":
      return t("Снизу по центру");
    case "bottomRight":
      return t("Снизу справа");
  }
}

export function NumberingDialog({ numbering, pageCount, onChange, onClose }: NumberingDialogProps) {
  const t = useT();
  const headingId = useId();
  const shown = numbering ?? defaultNumbering(pageCount);
  const change = (patch: Partial<Numbering>) => onChange({ ...shown, ...patch });
  const offered = numberFormats(useContext(LangContext));
  // A format chosen in the other language stays shown among them.
  const formats = offered.includes(shown.format) ? offered : [...offered, shown.format];
  return (
    <div
      className="settings numbering"
      role="dialog"
      aria-modal="true"
      aria-labelledby={headingId}
      data-shortcuts="document"
    >
      <DialogHead id={headingId} title={t("Нумерация листов")} onClose={onClose} />
      <fieldset className="settings-group">
        <legend>{t("Вид")}</legend>
        <div className="numbering-formats">
          {formats.map((format) => (
            <button
              type="button"
              key={format}
              className={format === shown.format ? "active" : undefined}
              aria-pressed={format === shown.format}
              onClick={() => change({ format })}
            >
              {/* The first number of the range, with the real count: "1 / 117". */}
              {formatPageNumber({ ...shown, format }, shown.from)}
            </button>
          ))}
        </div>
      </fieldset>
      <fieldset className="settings-group">
        <legend>{t("Где")}</legend>
        <div className="numbering-places">
          {NUMBER_PLACES.map((place) => (
            <button
              type="button"
              key={place}
              className={place === shown.place ? "active" : undefined}
              aria-pressed={place === shown.place}
              title={placeTitle(place, t)}
              aria-label={placeTitle(place, t)}
              data-place={place}
              onClick={() => change({ place })}
            >
              <span />
            </button>
          ))}
        </div>
      </fieldset>
      <div className="numbering-numbers">
        <DialogNumberField
          label={t("Кегль")}
          value={shown.sizePt}
          min={4}
          max={48}
          onEntry={(text) => change({ sizePt: sizeEntry(shown.sizePt, text) })}
        />
        <DialogNumberField
          label={t("Отступ")}
          value={shown.marginPt}
          min={0}
          max={144}
          onEntry={(text) => change({ marginPt: marginEntry(text) })}
        />
        <DialogNumberField
          label={t("Начать с")}
          value={shown.start}
          min={1}
          onEntry={(text) => change({ start: startEntry(text) })}
        />
        <PageRangeFields shown={shown} pageCount={pageCount} onChange={onChange} />
      </div>
      <p className="settings-note">
        {t(
          "Номер ложится вектором встроенным шрифтом: он ничего не весит и остаётся резким при любом увеличении. По-русски подписать лист можно «Надписью».",
        )}
      </p>
      <div className="numbering-actions">
        <button
          type="button"
          className="btn"
          onClick={() => {
            onChange(shown);
            // "Готово" finishes a numbering that is already there; "Пронумеровать" shows its result first.
            if (numbering) onClose();
          }}
        >
          {numbering ? t("Готово") : t("Пронумеровать")}
        </button>
        {numbering && (
          <button type="button" onClick={() => onChange(null)}>
            {t("Убрать нумерацию")}
          </button>
        )}
      </div>
    </div>
  );
}
