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
export { joined, lowerCase, message, SaidError, saidBy, say, type Message } from "./message";
export { plural } from "./plural";
export { UNTRANSLATED } from "./untranslated";
export { backendMessage } from "./backendMessage";
