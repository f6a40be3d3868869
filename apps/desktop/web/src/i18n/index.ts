export {
  translator,
  fill,
  detectLang,
  parseLang,
  LANGS,
  type Lang,
  type LanguageInfo,
  type Translate,
} from "./translator";
export { LangContext, useT } from "./LangContext";
export { capitalized, joined, lowerCase, message, SaidError, saidBy, say, sentence, type Message } from "./message";
export { plural } from "./plural";
export { UNTRANSLATED } from "./untranslated";
export { backendMessage } from "./backendMessage";
export { fileSize } from "./fileSize";
