// Every setting the page keeps in its local storage: its key, how a stored
// text reads (a value outside its list falls back to the default) and how a
// value is written. Storage failures are ignored (see storage.ts).
import { detectLang, parseLang, type Lang } from "../i18n";
import { PLACE_KEY, RECENT_KEY, REMEMBER_KEY, parsePlaces, parseRecent, type RecentEntry } from "./recent";
import { readStored, removeStored, writeStored } from "./storage";
import { DEFAULT_DENSITY, DEFAULT_THEME, parseDensity, parseTheme, type Density, type Theme } from "./theme";

export type SidebarMode = "thumbs" | "outline" | "notes" | "contact";
export type PageLayout = "continuous" | "single" | "two";
export type DropAnswer = "вместе" | "порознь";

export const SIDEBAR_WIDTH_MIN = 56;
export const SIDEBAR_WIDTH_MAX = 340;
export const SIDEBAR_WIDTH_DEFAULT = 108;

interface Setting<T> {
  key: string;
  read(raw: string | null): T;
  /** The text to store, or null to remove the key. */
  write(value: T): string | null;
}

function oneOf<T extends string>(values: readonly T[], fallback: T) {
  return (raw: string | null): T => (values.includes(raw as T) ? (raw as T) : fallback);
}

const asIs = (value: string) => value;

function sidebarWidth(raw: string | null): number {
  const width = raw === null || raw.trim() === "" ? NaN : Number(raw);
  return Number.isFinite(width) && width >= SIDEBAR_WIDTH_MIN && width <= SIDEBAR_WIDTH_MAX
    ? width
    : SIDEBAR_WIDTH_DEFAULT;
}

export const SETTINGS = {
  lang: { key: "tavorin.lang", read: (raw) => parseLang(raw) ?? detectLang(), write: asIs } as Setting<Lang>,
  theme: { key: "tavorin.theme", read: (raw) => parseTheme(raw) ?? DEFAULT_THEME, write: asIs } as Setting<Theme>,
  density: {
    key: "tavorin.density",
    read: (raw) => parseDensity(raw) ?? DEFAULT_DENSITY,
    write: asIs,
  } as Setting<Density>,
  remember: { key: REMEMBER_KEY, read: (raw) => raw !== "нет", write: (on) => (on ? "да" : "нет") } as Setting<boolean>,
  recent: { key: RECENT_KEY, read: parseRecent, write: (list) => JSON.stringify(list) } as Setting<RecentEntry[]>,
  place: { key: PLACE_KEY, read: parsePlaces, write: (places) => JSON.stringify(places) } as Setting<
    Record<string, unknown>
  >,
  sidebarMode: {
    key: "tavorin.sidebarMode",
    read: oneOf<SidebarMode>(["thumbs", "outline", "notes", "contact"], "thumbs"),
    write: asIs,
  } as Setting<SidebarMode>,
  sidebarShown: {
    key: "tavorin.sidebarShown",
    read: (raw) => raw !== "no",
    write: (shown) => (shown ? "yes" : "no"),
  } as Setting<boolean>,
  pageLayout: {
    key: "tavorin.pageLayout",
    read: oneOf<PageLayout>(["continuous", "single", "two"], "continuous"),
    write: asIs,
  } as Setting<PageLayout>,
  sidebarWidth: { key: "tavorin.sidebarWidth", read: sidebarWidth, write: (width) => String(width) } as Setting<number>,
  /** null: ask every time. */
  dropAnswer: {
    key: "tavorin.dropAnswer",
    read: (raw) => (raw === "вместе" || raw === "порознь" ? raw : null),
    write: (answer) => answer,
  } as Setting<DropAnswer | null>,
  autoUpdate: {
    key: "tavorin.autoUpdate",
    read: (raw) => raw !== "off",
    write: (on) => (on ? "on" : "off"),
  } as Setting<boolean>,
  /** Read only by the page: only "on" turns it on. */
  autoInstall: {
    key: "tavorin.autoInstall",
    read: (raw) => raw === "on",
    write: (on) => (on ? "on" : null),
  } as Setting<boolean>,
  seenVersion: { key: "tavorin.seenVersion", read: (raw) => raw, write: (version) => version } as Setting<
    string | null
  >,
  updatingTo: { key: "tavorin.updatingTo", read: (raw) => raw, write: (version) => version } as Setting<string | null>,
} as const;

export type SettingName = keyof typeof SETTINGS;
export type SettingValue<N extends SettingName> = (typeof SETTINGS)[N] extends Setting<infer T> ? T : never;

/** The setting's value; absent, unreadable or unknown stored texts give its default. */
export function loadSetting<N extends SettingName>(name: N): SettingValue<N> {
  const setting = SETTINGS[name] as Setting<SettingValue<N>>;
  return setting.read(readStored(setting.key));
}

/** Stores the setting; a refused write is dropped. */
export function storeSetting<N extends SettingName>(name: N, value: SettingValue<N>): void {
  const setting = SETTINGS[name] as Setting<SettingValue<N>>;
  const text = setting.write(value);
  if (text === null) removeStored(setting.key);
  else writeStored(setting.key, text);
}
