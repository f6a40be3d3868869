// The text placing panel: new real text on the current page in a system font
// or a font file, placed only when the font has every letter of it. The font
// of a path is loaded once (the loader keeps it); the glyph check waits until
// typing rests, and a late answer is dropped.
import { useCallback, useEffect, useMemo, useState } from "react";
import type { Rgb } from "../engine/editPlan";
import type { FontInput } from "../engine/documentHandle";
import type { DocumentFont } from "../engine/wire";
import { saidBy, say, useT, type Message } from "../i18n";
import { вHex, изHex } from "../annotate/colors/colorMath";
import { debouncedCheck } from "./fontCache";
import { FontChooser, NO_FONT, type FontChoice } from "./FontChooser";
import { DEFAULT_TEXT_COLOR, DEFAULT_TEXT_SIZE, TEXT_SIZES, type SystemFont } from "./inspectorModel";

export type TextPanelProps = {
  systemFonts: readonly SystemFont[];
  documentFonts: readonly DocumentFont[];
  onLoadFont: (path: string) => Promise<FontInput>;
  onCheck: (font: FontInput, text: string) => Promise<string>;
  onPlace: (text: string, font: FontInput, sizePt: number, color: Rgb) => Promise<unknown>;
  onClose: () => void;
  /** How long typing must rest before the glyph check, ms. */
  checkDelayMs?: number;
};

export function TextPanel({
  systemFonts,
  documentFonts,
  onLoadFont,
  onCheck,
  onPlace,
  onClose,
  checkDelayMs = 250,
}: TextPanelProps) {
  const t = useT();
  const [text, setText] = useState("");
  const [size, setSize] = useState(DEFAULT_TEXT_SIZE);
  const [color, setColor] = useState<Rgb>(DEFAULT_TEXT_COLOR);
  const [choice, setChoice] = useState<FontChoice>(NO_FONT);
  const [missing, setMissing] = useState("");
  // The text and font the last answered check was about: until it answers
  // for what the panel holds now, the text may hold letters the font lacks.
  // (Kept as an identity, not a flag an effect raises: the panel is drawn
  // with a new font before any effect runs, and a click may come between.)
  const [checkedFor, setCheckedFor] = useState<{ c: FontChoice; text: string } | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<Message | null>(null);
  const onChoice = useCallback((next: FontChoice) => setChoice(next), []);
  const chosen = choice.file !== null || choice.path !== null;

  const fontOf = useCallback((c: FontChoice) => (c.file ? Promise.resolve(c.file) : onLoadFont(c.path!)), [onLoadFont]);
  const checker = useMemo(
    () =>
      debouncedCheck(
        async (asked: { c: FontChoice; text: string }) => {
          let answer: string | null = null;
          try {
            answer = await onCheck(await fontOf(asked.c), asked.text);
          } catch {
            // A check that fails lets placing try and say what went wrong.
          }
          return { asked, answer };
        },
        (result: { asked: { c: FontChoice; text: string }; answer: string | null } | null) => {
          setMissing(result?.answer ?? "");
          setCheckedFor(result?.asked ?? null);
        },
        checkDelayMs,
      ),
    [onCheck, fontOf, checkDelayMs],
  );
  useEffect(() => () => checker.cancel(), [checker]);
  useEffect(() => {
    if (text.trim() === "" || !chosen) {
      checker.cancel();
      setMissing("");
    } else {
      checker.request({ c: choice, text });
    }
  }, [text, choice, chosen, checker]);

  const missingList = Array.from(missing);
  const checked = checkedFor !== null && checkedFor.c === choice && checkedFor.text === text;
  const canPlace = text.trim() !== "" && chosen && missingList.length === 0 && checked && !busy;

  async function place() {
    setBusy(true);
    setError(null);
    try {
      const font = await fontOf(choice);
      await onPlace(text, font, size, color);
      setText("");
    } catch (thrown) {
      setError(saidBy(thrown));
    } finally {
      setBusy(false);
    }
  }

  return (
    <section className="text-panel">
      <header className="panel-head">
        <h2>{t("Надпись")}</h2>
        <button type="button" className="close" aria-label={t("Закрыть")} onClick={onClose}>
          ×
        </button>
      </header>
      <textarea rows={3} placeholder={t("Что написать")} value={text} onChange={(e) => setText(e.target.value)} />
      <FontChooser label={t("Шрифт")} fonts={systemFonts} text={text} choice={choice} onChoice={onChoice} />
      <div className="text-panel-row">
        <label>
          {t("Кегль")}
          <select value={size} onChange={(e) => setSize(Number(e.target.value))}>
            {TEXT_SIZES.map((s) => (
              <option key={s} value={s}>
                {s} {t("пт")}
              </option>
            ))}
          </select>
        </label>
        <label>
          {t("Цвет")}
          <input
            type="color"
            value={вHex(color).toLowerCase()}
            onChange={(e) => {
              const next = изHex(e.target.value);
              if (next) setColor(next);
            }}
          />
        </label>
      </div>
      {missingList.length > 0 && (
        <p className="warning">
          {t("В этом шрифте нет знаков:")} <b>{missingList.join(" ")}</b>
          <br />
          {t(
            "Ими надпись не нарисуется — PDF рисует только то, что есть в шрифте. Выберите другой шрифт или замените эти знаки.",
          )}
        </p>
      )}
      {error && <p className="warning">{say(error, t)}</p>}
      <button type="button" className="primary place-text" disabled={!canPlace} onClick={() => void place()}>
        {t("Поставить надпись")}
      </button>
      <p className="hint">
        {t(
          "Надпись ложится на видимую часть страницы настоящим текстом: её можно выделить, подвинуть с привязками, поправить и найти поиском. Шрифт внедряется в документ, поэтому у получателя она выглядит так же, как у вас.",
        )}
      </p>
      {documentFonts.length > 0 && (
        <details className="document-fonts">
          <summary>{t("Шрифты этого документа")}</summary>
          <ul>
            {documentFonts.map((font) => (
              <li key={font.name}>
                {font.name}
                {!font.embedded && (
                  <>
                    {" — "}
                    {t("не внедрён")}
                  </>
                )}
              </li>
            ))}
          </ul>
          <p className="hint">
            {t(
              "Набирать ими нельзя: в PDF внедряются только те начертания, что уже встречались в документе. Буквы, которой в нём не было, в шрифте нет.",
            )}
          </p>
        </details>
      )}
    </section>
  );
}
