// The font choice of the edit panels: a list of the system fonts that can
// write the text, or a font file the user picks (read here, named by its file
// name without the last extension).
import { useEffect } from "react";
import type { FontInput } from "../engine/documentHandle";
import { useT } from "../i18n";
import { cyrillicFonts, fontLabel, type SystemFont } from "./inspectorModel";

export type FontChoice = { path: string | null; file: FontInput | null };
export const NO_FONT: FontChoice = { path: null, file: null };

type Props = {
  label: string;
  fonts: readonly SystemFont[];
  text: string;
  choice: FontChoice;
  onChoice: (choice: FontChoice) => void;
};

/** The name a picked font file goes by: its name without the last extension. */
export const fileFontName = (fileName: string) => fileName.replace(/\.[^.]*$/, "") || fileName;

export function FontChooser({ label, fonts, text, choice, onChoice }: Props) {
  const t = useT();
  const listed = cyrillicFonts(fonts, text);
  const dropped = choice.path !== null && !listed.some((f) => f.path === choice.path);
  // A chosen font that no longer suits the text is let go.
  useEffect(() => {
    if (dropped) onChoice({ ...choice, path: null });
  }, [dropped, choice, onChoice]);

  return (
    <div className="font-chooser">
      <span className="font-chooser-label">{label}</span>
      {fonts.length > 0 ? (
        <select
          aria-label={label}
          value={dropped ? "" : (choice.path ?? "")}
          onChange={(e) => onChoice({ path: e.target.value || null, file: null })}
        >
          <option value="">{t("Выберите шрифт")}</option>
          {listed.map((font) => (
            <option key={font.path} value={font.path}>
              {fontLabel(font, t)}
            </option>
          ))}
        </select>
      ) : (
        <p className="hint">
          {t(
            "В браузере нет доступа к шрифтам системы. Выберите файл шрифта — TTF или OTF, — и он будет внедрён в документ.",
          )}
        </p>
      )}
      <label className="as-button font-file">
        {choice.file?.name ?? t("Свой файл шрифта")}
        <input
          type="file"
          hidden
          accept=".ttf,.otf,.ttc,font/ttf,font/otf"
          onChange={(e) => {
            const file = e.target.files?.[0];
            e.target.value = "";
            if (!file) return;
            // A file that cannot be read (gone meanwhile) leaves the choice as it was.
            file.arrayBuffer().then(
              (buffer) =>
                onChoice({ path: null, file: { name: fileFontName(file.name), bytes: new Uint8Array(buffer) } }),
              (error: unknown) => console.error("[Tavorin] файл шрифта не прочитан:", error),
            );
          }}
        />
      </label>
    </div>
  );
}
