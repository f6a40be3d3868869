// The settings every tab shares: theme, interface size, language and the
// recent-documents switch. They are held once for the window, applied to
// the root element and stored, so a change made in one tab shows in all.
import { createContext, useCallback, useContext, useLayoutEffect, useMemo, useState } from "react";
import type { Lang } from "../i18n";
import { isRememberOn, setRemember } from "./recent";
import { loadSetting, storeSetting } from "./settingsIndex";
import { applyDensity, applyTheme, type Density, type Theme } from "./theme";

export type AppSettings = {
  theme: Theme;
  onTheme(theme: Theme): void;
  density: Density;
  onDensity(density: Density): void;
  lang: Lang;
  onLang(lang: Lang): void;
  rememberRecent: boolean;
  onRememberRecent(on: boolean): void;
};

export const AppSettingsContext = createContext<AppSettings | null>(null);

/** The window's shared settings (defaults outside a DesktopShell, for tests of one tab). */
export function useAppSettings(): AppSettings {
  const settings = useContext(AppSettingsContext);
  return settings ?? FALLBACK;
}

const FALLBACK: AppSettings = {
  theme: "grey",
  onTheme: () => undefined,
  density: "small",
  onDensity: () => undefined,
  lang: "ru",
  onLang: () => undefined,
  rememberRecent: true,
  onRememberRecent: () => undefined,
};

export function useAppSettingsState(): AppSettings {
  const [theme, setTheme] = useState(() => loadSetting("theme"));
  const [density, setDensity] = useState(() => loadSetting("density"));
  const [lang, setLang] = useState(() => loadSetting("lang"));
  const [rememberRecent, setRememberState] = useState(isRememberOn);

  useLayoutEffect(() => applyTheme(theme), [theme]);
  useLayoutEffect(() => applyDensity(density), [density]);
  useLayoutEffect(() => {
    document.documentElement.lang = lang;
  }, [lang]);

  const onTheme = useCallback((next: Theme) => {
    setTheme(next);
    storeSetting("theme", next);
  }, []);
  const onDensity = useCallback((next: Density) => {
    setDensity(next);
    storeSetting("density", next);
  }, []);
  const onLang = useCallback((next: Lang) => {
    setLang(next);
    storeSetting("lang", next);
  }, []);
  const onRememberRecent = useCallback((on: boolean) => {
    setRememberState(on);
    setRemember(on);
  }, []);

  return useMemo(
    () => ({ theme, onTheme, density, onDensity, lang, onLang, rememberRecent, onRememberRecent }),
    [theme, onTheme, density, onDensity, lang, onLang, rememberRecent, onRememberRecent],
  );
}
