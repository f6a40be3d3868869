// Every visible text is written in Russian at its place of use; an English
// interface passes those texts through one dictionary keyed by the Russian.
import { EN } from "./dictionary";

export type Lang = "ru" | "en";

export const LANGS: ReadonlyArray<{ code: Lang; label: string }> = [
  { code: "ru", label: "Рус" },
  { code: "en", label: "Eng" },
];

const DICTIONARIES: Record<Lang, Readonly<Record<string, string>>> = { ru: {}, en: EN };

export type Translate = (text: string) => string;

const translators = new Map<Lang, Translate>();

/** The translator of a language: the dictionary's value, else the text as given. */
export function translator(lang: Lang): Translate {
  let t = translators.get(lang);
  if (!t) {
    const dictionary = DICTIONARIES[lang] ?? {};
    t = (text) => (Object.hasOwn(dictionary, text) ? dictionary[text] : text);
    translators.set(lang, t);
  }
  return t;
}

const PLACEHOLDER = /\{([A-Za-z0-9_]+)\}/g;

/** Fills "{name}" placeholders from `values`; unknown names stay as written. */
export function fill(text: string, values: Readonly<Record<string, unknown>>): string {
  return text.replace(PLACEHOLDER, (whole, name: string) =>
    Object.hasOwn(values, name) ? String(values[name]) : whole,
  );
}

/** What detectLang reads of the environment (the page's `navigator`). */
export type LanguageInfo = { readonly languages?: readonly string[]; readonly language?: string };

/** The interface language the environment prefers: Russian for "ru…", else English. */
export function detectLang(nav: LanguageInfo | null | undefined = globalThis.navigator): Lang {
  if (!nav) return "ru";
  // An empty first preference says nothing; the single reported language may.
  const first = nav.languages?.[0] || nav.language;
  if (!first) return "ru";
  return first.toLowerCase().startsWith("ru") ? "ru" : "en";
}

/** A stored language code, or null when the value is anything else. */
export function parseLang(value: string | null | undefined): Lang | null {
  return value === "ru" || value === "en" ? value : null;
}
