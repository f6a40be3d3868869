// The settings dialog: theme, interface size, recent documents, language,
// updates and the product line. It only shows and reports; the workspace
// holds the values, applies and stores them.
import { useId } from "react";
import { LANGS, useT, type Lang, type Translate } from "../i18n";
import { DialogHead } from "../kit";
import { DOWNLOAD_PAGE, addressWithoutScheme } from "./downloadPage";
import { DENSITIES, THEMES, type Density, type Theme } from "./theme";

export interface SettingsDialogProps {
  theme: Theme;
  onTheme: (theme: Theme) => void;
  density: Density;
  onDensity: (density: Density) => void;
  rememberRecent: boolean;
  onRememberRecent: (on: boolean) => void;
  lang: Lang;
  onLang: (lang: Lang) => void;
  onClose: () => void;
  version?: string;
  autoUpdate?: boolean;
  onAutoUpdate?: (on: boolean) => void;
  autoInstall?: boolean;
  onAutoInstall?: (on: boolean) => void;
  onCheckUpdates?: () => void;
  updateStatus?: string;
}

function themeName(theme: Theme, t: Translate): string {
  switch (theme) {
    case "dark":
      return t("Тёмная");
    case "grey":
      return t("Серая");
    case "light":
      return t("Светлая");
    case "system":
      return t("Как в системе");
  }
}

function densityName(density: Density, t: Translate): string {
  return density === "small" ? t("Маленький") : t("Средний");
}

export function SettingsDialog(props: SettingsDialogProps) {
  const t = useT();
  const headingId = useId();
  const { autoUpdate = true, autoInstall = false } = props;
  return (
    <div className="settings" role="dialog" aria-modal="true" aria-labelledby={headingId}>
      <DialogHead id={headingId} title={t("Настройки")} onClose={props.onClose} />

      <fieldset className="settings-group">
        <legend>{t("Оформление")}</legend>
        {THEMES.map((theme) => (
          <label key={theme} className="settings-choice">
            <input
              type="radio"
              name="theme"
              value={theme}
              checked={props.theme === theme}
              onChange={() => props.onTheme(theme)}
            />
            {themeName(theme, t)}
          </label>
        ))}
      </fieldset>

      <fieldset className="settings-group">
        <legend>{t("Размер интерфейса")}</legend>
        {DENSITIES.map((density) => (
          <label key={density} className="settings-choice">
            <input
              type="radio"
              name="density"
              value={density}
              checked={props.density === density}
              onChange={() => props.onDensity(density)}
            />
            {densityName(density, t)}
          </label>
        ))}
        <p className="settings-note">
          {t("Маленький отдаёт документу верхнюю четверть полос. Средний — прежний размер.")}
        </p>
      </fieldset>

      <fieldset className="settings-group">
        <legend>{t("Недавние документы")}</legend>
        <label className="settings-choice">
          <input
            type="checkbox"
            checked={props.rememberRecent}
            onChange={(event) => props.onRememberRecent(event.currentTarget.checked)}
          />
          {t("Помнить открытые документы")}
        </label>
        <p className="settings-note">
          {t(
            "Список недавних на пустом экране и страница, на которой закрыли документ. Хранится только на этом компьютере. Если снять — список стирается сразу.",
          )}
        </p>
      </fieldset>

      <fieldset className="settings-group">
        <legend>{t("Язык интерфейса")}</legend>
        {LANGS.map((lang) => (
          <label key={lang.code} className="settings-choice">
            <input
              type="radio"
              name="lang"
              value={lang.code}
              checked={props.lang === lang.code}
              onChange={() => props.onLang(lang.code)}
            />
            {lang.label === "Рус" ? "Русский" : "English"}
          </label>
        ))}
      </fieldset>

      {props.onAutoUpdate && <UpdatesGroup {...props} autoUpdate={autoUpdate} autoInstall={autoInstall} />}

      <div className="settings-about">
        <p>
          <strong>TavorinPDF{props.version ? ` ${props.version}` : ""}</strong>
        </p>
        <p className="settings-note">
          {t("Бесплатный редактор PDF. Всё считается на вашем компьютере, файлы никуда не отправляются.")}
        </p>
        <a href={DOWNLOAD_PAGE} target="_blank" rel="noreferrer">
          {addressWithoutScheme(DOWNLOAD_PAGE)}
        </a>
      </div>
    </div>
  );
}

function UpdatesGroup(props: SettingsDialogProps & { autoUpdate: boolean; autoInstall: boolean }) {
  const t = useT();
  return (
    <fieldset className="settings-group">
      <legend>{t("Обновления")}</legend>
      <label className="settings-choice">
        <input
          type="checkbox"
          checked={props.autoUpdate}
          onChange={(event) => props.onAutoUpdate?.(event.currentTarget.checked)}
        />
        {t("Обновляться автоматически")}
      </label>
      <p className="settings-note">
        {t(
          "Программа сама скачивает новую версию в фоне и предлагает перезапуститься. Проверяет при запуске и потом раз в шесть часов.",
        )}
      </p>
      {props.onAutoInstall && (
        <>
          <label className="settings-choice">
            <input
              type="checkbox"
              checked={props.autoInstall}
              disabled={!props.autoUpdate}
              onChange={(event) => props.onAutoInstall?.(event.currentTarget.checked)}
            />
            {t("Ставить сразу, не спрашивая")}
          </label>
          <p className="settings-note">
            {t("Установка закрывает программу и открывает её заново. Несохранённое перед этим всё равно спросят.")}
          </p>
        </>
      )}
      {props.onCheckUpdates && (
        <div className="settings-check">
          <button type="button" className="btn" onClick={props.onCheckUpdates}>
            {t("Проверить сейчас")}
          </button>
          {props.updateStatus && <span className="settings-check-status">{props.updateStatus}</span>}
        </div>
      )}
    </fieldset>
  );
}
