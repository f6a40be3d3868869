// "Водяной знак": edits a draft, sent only by the main button.
import { useId, useState } from "react";
import { useT } from "../../i18n";
import { DialogHead } from "../../kit/DialogHead";
import {
  DEFAULT_WATERMARK,
  WATERMARK_READY_TEXTS,
  type Watermark,
  type WatermarkSettings,
} from "../../workspace/pageSettings";
import { DialogNumberField } from "./DialogNumberField";
import { angleEntry, opacityEntry, watermarkWidthEntry } from "./entries";

export type WatermarkDialogProps = {
  /** The applied watermark, or null. */
  watermark: Watermark | null;
  busy: boolean;
  /** The tab applies the draft; the dialog is closed by the caller at once. */
  onApply: (settings: WatermarkSettings) => void;
  onRemove: () => void;
  onClose: () => void;
};

export function WatermarkDialog({ watermark, busy, onApply, onRemove, onClose }: WatermarkDialogProps) {
  const t = useT();
  const headingId = useId();
  const [draft, setDraft] = useState<WatermarkSettings>(() => {
    if (!watermark) return DEFAULT_WATERMARK;
    const { text, width, angle, opacity, color } = watermark;
    return { text, width, angle, opacity, color };
  });
  const change = (patch: Partial<WatermarkSettings>) => setDraft((d) => ({ ...d, ...patch }));
  return (
    <div
      className="settings watermark"
      role="dialog"
      aria-modal="true"
      aria-labelledby={headingId}
      data-shortcuts="document"
    >
      <DialogHead id={headingId} title={t("Водяной знак")} onClose={onClose} />
      <label className="object-label" htmlFor="watermark-text">
        {t("Надпись")}
      </label>
      <input
        id="watermark-text"
        className="watermark-text"
        type="text"
        value={draft.text}
        onChange={(event) => change({ text: event.target.value })}
      />
      <div className="watermark-ready">
        {WATERMARK_READY_TEXTS.map((text) => (
          <button type="button" key={text} onClick={() => change({ text })}>
            {t(text)}
          </button>
        ))}
      </div>
      <div className="numbering-numbers">
        <DialogNumberField
          label={t("Ширина, %")}
          value={Math.round(draft.width * 100)}
          min={10}
          max={100}
          onEntry={(text) => change({ width: watermarkWidthEntry(text) })}
        />
        <DialogNumberField
          label={t("Наклон, °")}
          value={draft.angle}
          min={-90}
          max={90}
          onEntry={(text) => change({ angle: angleEntry(text) })}
        />
        <DialogNumberField
          label={t("Плотность, %")}
          value={Math.round(draft.opacity * 100)}
          min={3}
          max={100}
          onEntry={(text) => change({ opacity: opacityEntry(text) })}
        />
      </div>
      <p className="settings-note">
        {t(
          "Знак ложится поверх содержимого на каждый лист. Плотность по умолчанию небольшая: читать документ он мешать не должен.",
        )}
      </p>
      <div className="numbering-actions">
        <button
          type="button"
          className="btn"
          disabled={busy || draft.text.trim() === ""}
          onClick={() => onApply(draft)}
        >
          {busy ? t("Ставлю…") : watermark ? t("Обновить") : t("Поставить")}
        </button>
        {watermark && (
          <button type="button" onClick={onRemove}>
            {t("Убрать знак")}
          </button>
        )}
      </div>
    </div>
  );
}
