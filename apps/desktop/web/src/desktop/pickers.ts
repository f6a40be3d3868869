// The native file pickers handed to every tab: open documents and pictures,
// choose where to save, choose a folder.
import { dialog } from "../bridge";
import type { Translate } from "../i18n";
import type { Input } from "../workspace/state";
import { ACCEPTED_EXTENSIONS } from "./intake";

const asList = (answer: string | string[] | null): string[] =>
  answer === null ? [] : Array.isArray(answer) ? answer : [answer];

export type Pickers = {
  pickFiles(): Promise<Input[]>;
  pickSavePath(suggestedName: string, folder?: string | null): Promise<string | null>;
  pickSaveDir(): Promise<string | null>;
};

/** Pickers whose titles and filter names are in the interface language (the window's own words are Russian). */
export function createPickers(t: Translate): Pickers {
  return {
    async pickFiles() {
      const answer = await dialog.open({
        title: t("Открыть"),
        multiple: true,
        filters: [
          { name: t("Документы и картинки"), extensions: [...ACCEPTED_EXTENSIONS] },
          { name: "PDF", extensions: ["pdf"] },
        ],
      });
      return asList(answer).map((path) => ({ kind: "path", path }));
    },
    // The dialog opens in `folder` (the document's own); given a name alone, the
    // window picks the folder of the last save or the person's documents.
    async pickSavePath(suggestedName, folder) {
      const defaultPath = folder ? `${folder.replace(/\/+$/, "")}/${suggestedName}` : suggestedName;
      return dialog.save({ title: t("Сохранить"), defaultPath, filters: [{ name: "PDF", extensions: ["pdf"] }] });
    },
    async pickSaveDir() {
      const answer = asList(await dialog.open({ title: t("Выберите папку"), directory: true }));
      return answer.length === 1 ? answer[0] : null;
    },
  };
}
