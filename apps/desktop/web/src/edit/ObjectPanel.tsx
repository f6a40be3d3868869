// The object inspector: the selected group's kind, position and size on the
// page as shown, the text of a line (set again, or retyped in another font
// when the document's font lacks letters), fill, stroke, hiding and undo.
import { useCallback, useEffect, useState } from "react";
import type { Rgb } from "../engine/editPlan";
import type { FontInput } from "../engine/documentHandle";
import { fill, plural, saidBy, say, useT, type Message, type Translate } from "../i18n";
import { FontChooser, NO_FONT, type FontChoice } from "./FontChooser";
import type { ObjectGroup } from "./grouping";
import { countReplacement, isCyrillic, missingInFont, shownBox, unshownBox, type SystemFont } from "./inspectorModel";
import { objectKindLabel } from "./layerGeometry";
import { InspectorNumberField } from "./InspectorNumberField";
import { PaintRow } from "./PaintRow";

export type ShownPage = { widthPt: number; heightPt: number; rotationDeg: number };

export type ObjectPanelProps = {
  group: ObjectGroup | null;
  /** The page the group lies on; the geometry fields speak of it as shown. */
  page: ShownPage;
  repertoire: Readonly<Record<string, string>>;
  systemFonts: readonly SystemFont[];
  onLoadFont: (path: string) => Promise<FontInput>;
  onRetype: (text: string, font: FontInput) => Promise<unknown>;
  hidden: boolean;
  /** Rejects with what the panel shows when the document refuses the text. */
  onSetText: (text: string) => Promise<unknown>;
  onSetFill: (color: Rgb, alpha: number) => void;
  onSetStroke: (color: Rgb, alpha: number, width: number) => void;
  onResize: (width: number, height: number) => void;
  onMoveTo: (x: number, y: number) => void;
  onHide: () => void;
  onRestore: () => void;
  onUndo: () => void;
  canUndo: boolean;
  onClose: () => void;
};

export function ObjectPanel(props: ObjectPanelProps) {
  const t = useT();
  const { group, onClose } = props;
  const head = (title: string) => (
    <header className="panel-head">
      <h2>{title}</h2>
      <button type="button" className="close" aria-label={t("Закрыть")} onClick={onClose}>
        ×
      </button>
    </header>
  );
  if (!group) {
    return (
      <section className="object-panel">
        {head(t("Элемент"))}
        <p className="hint">
          {t(
            "Щёлкните по элементу страницы, чтобы выделить его. Перетаскивание двигает, Delete убирает. Строка выделяется целиком, даже если документ разложил её на отдельные буквы, а тонкая линия ловится щелчком рядом — попадать в неё точно не нужно.",
          )}
        </p>
      </section>
    );
  }
  return (
    <section className="object-panel" data-shortcuts="document">
      {head(objectKindLabel(group.kind, t))}
      <Geometry {...props} group={group} />
      {group.members.length > 1 && (
        <p className="object-pieces">
          {fill(
            t(plural(group.members.length, "Собран из {n} куска.", "Собран из {n} кусков.", "Собран из {n} кусков.")),
            {
              n: group.members.length,
            },
          )}
        </p>
      )}
      {group.kind === "form" && (
        <p className="hint">
          {t(
            "Внутри этого элемента лежит своё содержимое — двигать и менять размер можно только целиком. Замазка поверх такого места закроет текст, но из файла не уберёт.",
          )}
        </p>
      )}
      {group.kind === "text" && <TextSection {...props} group={group} />}
      <PaintRow label={t("Заливка")} paint={group.fill} onChange={props.onSetFill} />
      <PaintRow
        label={t("Обводка")}
        paint={group.stroke}
        width={group.strokeWidth}
        onChange={(color, alpha) => props.onSetStroke(color, alpha, group.strokeWidth ?? 1)}
        onWidth={(width) => props.onSetStroke(group.stroke?.color ?? [0, 0, 0], group.stroke?.alpha ?? 255, width)}
      />
      <div className="panel-actions">
        {props.hidden ? (
          <button type="button" onClick={props.onRestore}>
            {t("Вернуть")}
          </button>
        ) : (
          <button type="button" className="danger" onClick={props.onHide}>
            {t("Убрать")}
          </button>
        )}
        <button type="button" disabled={!props.canUndo} onClick={props.onUndo}>
          {t("Отменить правку")}
        </button>
      </div>
    </section>
  );
}

function Geometry({ group, page, onMoveTo, onResize }: ObjectPanelProps & { group: ObjectGroup }) {
  const t = useT();
  const shown = shownBox(group, page);
  // Every field changes the box as shown; the wire gets it unrotated.
  const commit = (box: typeof shown, sized: boolean) => {
    const back = unshownBox(box, page);
    if (sized) onResize(back.width, back.height);
    else onMoveTo(back.x, back.y);
  };
  return (
    <div className="object-geometry">
      <InspectorNumberField label="X" value={shown.x} onCommit={(x) => commit({ ...shown, x }, false)} />
      <InspectorNumberField label="Y" value={shown.y} onCommit={(y) => commit({ ...shown, y }, false)} />
      <InspectorNumberField
        label={t("Ширина")}
        value={shown.width}
        min={0.1}
        onCommit={(width) => commit({ ...shown, width }, true)}
      />
      <InspectorNumberField
        label={t("Высота")}
        value={shown.height}
        min={0.1}
        onCommit={(height) => commit({ ...shown, height }, true)}
      />
    </div>
  );
}

function TextSection({
  group,
  repertoire,
  systemFonts,
  onLoadFont,
  onRetype,
  onSetText,
}: ObjectPanelProps & { group: ObjectGroup }) {
  const t = useT();
  const [draft, setDraft] = useState(group.text);
  const [choice, setChoice] = useState<FontChoice>(NO_FONT);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<Message | null>(null);
  // The draft starts again from the line whenever the group changes.
  useEffect(() => setDraft(group.text), [group]);
  const onChoice = useCallback((next: FontChoice) => setChoice(next), []);

  const missing = missingInFont(draft, group.font, repertoire);
  const replaced = countReplacement(group.text) > 0;
  const needsRetype = missing.length > 0 || replaced;

  async function apply() {
    setError(null);
    try {
      await onSetText(draft);
    } catch (thrown) {
      setError(saidBy(thrown));
    }
  }

  async function retype() {
    setBusy(true);
    setError(null);
    try {
      const font = choice.file ?? (await onLoadFont(choice.path!));
      await onRetype(draft, font);
    } catch (thrown) {
      setError(saidBy(thrown));
    } finally {
      setBusy(false);
    }
  }

  return (
    <div className="object-text">
      {group.font && (
        <p>
          {t("Шрифт строки:")} <b>{group.font}</b>
        </p>
      )}
      {replaced && (
        <p className="warning">
          {t("Часть знаков этой строки в файле не названа буквами — они показаны знаком «замены».")}
          <br />
          {t(
            "Так делают распознавалки: номер начертания в файле есть, а какая это буква — не записано. Править такую строку нельзя: сохранение запишет в файл сами «замены». Наберите её заново шрифтом ниже — тогда буквы станут настоящими.",
          )}
        </p>
      )}
      <label className="object-text-field">
        <span>{t("Текст")}</span>
        <textarea rows={3} value={draft} onChange={(e) => setDraft(e.target.value)} />
      </label>
      {needsRetype ? (
        <div className="retype">
          {missing.length > 0 && (
            <p className="warning">
              {t("В шрифте документа нет:")} <b>{missing.join(" ")}</b>
              <br />
              {missingHint(missing, t)}
            </p>
          )}
          <FontChooser
            label={t("Набрать шрифтом")}
            fonts={systemFonts}
            text={draft}
            choice={choice}
            onChoice={onChoice}
          />
          <button
            type="button"
            className="primary retype-button"
            disabled={busy || draft.trim() === "" || (!choice.file && !choice.path)}
            onClick={() => void retype()}
          >
            {busy ? t("Набираю…") : t("Набрать заново этим шрифтом")}
          </button>
          {error && <p className="warning">{say(error, t)}</p>}
          <p className="hint">
            {t(
              "Строка собирается заново: прежняя убирается, новая встаёт на её место тем же кеглем и цветом. Начертание при этом меняется на выбранный шрифт — соседние строки останутся прежними.",
            )}
          </p>
        </div>
      ) : (
        <>
          <button type="button" className="primary" disabled={draft === group.text} onClick={() => void apply()}>
            {t("Применить текст")}
          </button>
          {error && <p className="warning">{say(error, t)}</p>}
          <p className="hint">
            {t(
              "Правка годится, чтобы исправить написанное. Строка собирается заново по метрикам шрифта, поэтому исходная разрядка может измениться.",
            )}
          </p>
        </>
      )}
    </div>
  );
}

/**
 * Why the document's font lacks the letters: Cyrillic in a Latin document is
 * the usual case and is named; any other letters are named themselves.
 */
function missingHint(missing: readonly string[], t: Translate): string {
  if (missing.some(isCyrillic))
    return t(
      "Шрифт в PDF внедряется подмножеством — только теми начертаниями, что уже встречались в документе, — и в латинском документе кириллицы нет вовсе. Этими буквами строка нарисуется пустотой. Выберите шрифт, в котором они есть: строка будет набрана им заново, а шрифт внедрён в документ.",
    );
  return fill(
    t(
      "Шрифт в PDF внедряется подмножеством — только теми начертаниями, что уже встречались в документе, — и знаков {letters} в нём нет. Ими строка нарисуется пустотой. Выберите шрифт, в котором они есть: строка будет набрана им заново, а шрифт внедрён в документ.",
    ),
    { letters: missing.join(" ") },
  );
}
