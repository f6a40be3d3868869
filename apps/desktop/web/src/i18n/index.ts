export { translator, fill, detectLang, parseLang, LANGS, type Lang, type Translate } from "./translator";
export { LangContext, useT } from "./LangContext";
