// "Обрезка полей": crop margins. Every change is sent at once; the main
// button sends the shown settings ("Готово" then closes the dialog, as the
// numbering dialog's does), "Убрать обрезку" sends null.
import { useId } from "react";
import type { Crop } from "../../engine/editPlan";
import { useT } from "../../i18n";
import { DialogHead } from "../../kit/DialogHead";
import { cropLeavesPage, cropRemainder, defaultCrop, isEmptyCrop } from "../../workspace/pageSettings";
import { DialogNumberField } from "./DialogNumberField";
import { PageRangeFields } from "./PageRangeFields";
import { cropMarginEntry, millimetres, percentShown } from "./entries";

export type CropDialogProps = {
  /** The tab's crop, or null when there is none. */
  crop: Crop | null;
  pageCount: number;
  /** The current page's size in points, for the lengths in millimetres. */
  page: { width: number; height: number };
  onChange: (crop: Crop | null) => void;
  onClose: () => void;
};

type Side = "left" | "right" | "top" | "bottom";

export function CropDialog({ crop, pageCount, page, onChange, onClose }: CropDialogProps) {
  const t = useT();
  const headingId = useId();
  const shown = crop ?? defaultCrop(pageCount);
  const change = (patch: Partial<Crop>) => onChange({ ...shown, ...patch });
  const leaves = cropLeavesPage(shown);
  const rest = cropRemainder(shown);
  const sides: Array<[Side, string, number]> = [
    ["left", t("Слева"), page.width],
    ["right", t("Справа"), page.width],
    ["top", t("Сверху"), page.height],
    ["bottom", t("Снизу"), page.height],
  ];
  return (
    <div
      className="settings crop"
      role="dialog"
      aria-modal="true"
      aria-labelledby={headingId}
      data-shortcuts="document"
    >
      <DialogHead id={headingId} title={t("Обрезка полей")} onClose={onClose} />
      <div className="crop-fields">
        {sides.map(([side, label, length]) => (
          <DialogNumberField
            key={side}
            label={label}
            value={percentShown(shown[side])}
            min={0}
            max={45}
            onEntry={(text) => change({ [side]: cropMarginEntry(text) })}
          >
            <span className="crop-mm">
              {millimetres(length, shown[side])} {t("мм")}
            </span>
          </DialogNumberField>
        ))}
      </div>
      <label className="crop-content">
        <input
          type="checkbox"
          checked={shown.byContent}
          onChange={(event) => change({ byContent: event.target.checked })}
        />
        <span>{t("По содержимому")}</span>
      </label>
      <p className="settings-note">
        {t(
          "По содержимому лишнее убирается само: рамка садится вплотную к тому, что нарисовано, а поля становятся запасом вокруг. Скану это не поможет — там картинка занимает лист целиком.",
        )}
      </p>
      <div className="numbering-numbers">
        <PageRangeFields shown={shown} pageCount={pageCount} onChange={onChange} />
      </div>
      <p className="settings-note">
        {shown.byContent
          ? t(
              "Обрезка прячет, а не выбрасывает: текст и картинки за рамкой остаются в файле. Вернуть поля обратно можно в любой момент. Убирает по-настоящему только «Замазка».",
            )
          : `${t("Останется")} ${millimetres(page.width, rest.width)}×${millimetres(page.height, rest.height)} ${t("мм")}`}
      </p>
      {!leaves && (
        <p className="settings-note warn">{t("Поля больше самого листа: от страницы ничего не осталось бы.")}</p>
      )}
      <div className="numbering-actions">
        <button
          type="button"
          className="btn"
          disabled={!leaves || (isEmptyCrop(shown) && !crop)}
          onClick={() => {
            onChange(shown);
            // "Готово" finishes a crop that is already there; "Обрезать" shows its result first.
            if (crop) onClose();
          }}
        >
          {crop ? t("Готово") : t("Обрезать")}
        </button>
        {crop && (
          <button type="button" onClick={() => onChange(null)}>
            {t("Убрать обрезку")}
          </button>
        )}
      </div>
    </div>
  );
}
