import { createContext, useContext } from "react";
import { translator, type Lang, type Translate } from "./translator";

export const LangContext = createContext<Lang>("ru");

/** The translator of the nearest language provider ("ru" outside any). */
export function useT(): Translate {
  return translator(useContext(LangContext));
}
