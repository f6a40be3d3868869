// The root of the page until the desktop shell arrives: it applies the stored
// theme and interface size, shows the product name and version, and opens the
// settings dialog, whose choices take effect at once and are stored.
import { useEffect, useLayoutEffect, useState } from "react";
import { getVersion } from "../bridge";
import { LangContext, useT, type Lang } from "../i18n";
import {
  DialogOverlay,
  Icon,
  SettingsDialog,
  applyDensity,
  applyTheme,
  isRememberOn,
  loadSetting,
  setRemember,
  storeSetting,
} from "../settings";

function useVersion(): string {
  const [version, setVersion] = useState("");
  useEffect(() => {
    let live = true;
    getVersion().then(
      (value) => live && setVersion(value),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);
  return version;
}

export function App() {
  const [theme, setTheme] = useState(() => loadSetting("theme"));
  const [density, setDensity] = useState(() => loadSetting("density"));
  const [lang, setLang] = useState(() => loadSetting("lang"));
  const [remember, setRememberState] = useState(isRememberOn);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const version = useVersion();

  useLayoutEffect(() => {
    applyTheme(theme);
    storeSetting("theme", theme);
  }, [theme]);
  useLayoutEffect(() => {
    applyDensity(density);
    storeSetting("density", density);
  }, [density]);

  const chooseLang = (next: Lang) => {
    setLang(next);
    storeSetting("lang", next);
  };
  const chooseRemember = (on: boolean) => {
    setRememberState(on);
    setRemember(on);
  };

  return (
    <LangContext.Provider value={lang}>
      <div className="desktop-shell">
        <div className="app">
          <StartHead version={version} settingsOpen={settingsOpen} onSettings={() => setSettingsOpen((open) => !open)} />
          <main className="stage start">
            <h1>TavorinPDF</h1>
          </main>
        </div>
        {settingsOpen && (
          <DialogOverlay onClose={() => setSettingsOpen(false)}>
            <SettingsDialog
              theme={theme}
              onTheme={setTheme}
              density={density}
              onDensity={setDensity}
              rememberRecent={remember}
              onRememberRecent={chooseRemember}
              lang={lang}
              onLang={chooseLang}
              version={version}
              onClose={() => setSettingsOpen(false)}
            />
          </DialogOverlay>
        )}
      </div>
    </LangContext.Provider>
  );
}

function StartHead({ version, settingsOpen, onSettings }: { version: string; settingsOpen: boolean; onSettings: () => void }) {
  const t = useT();
  return (
    <header className="head">
      <div className="brand">
        <strong>TavorinPDF</strong>
        {version && <span className="version">{version}</span>}
      </div>
      <div className="head-actions">
        <button
          type="button"
          className={settingsOpen ? "icon active" : "icon"}
          title={t("Настройки")}
          aria-label={t("Настройки")}
          onClick={onSettings}
        >
          <Icon name="settings" size={17} />
        </button>
      </div>
    </header>
  );
}
