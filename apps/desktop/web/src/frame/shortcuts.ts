// The rows of the keys dialog. A row of commands shows their keys as the
// command table gives them (the same keys the key map answers to); rows of
// the mouse and of the search field's own keys name their keys themselves.
// Key texts are shown as written in both languages, except the words among
// them; titles and descriptions are translated.
import { fill, type Translate } from "../i18n";
import type { ShortcutGroup } from "../settings";
import { allKeysText, type CommandId } from "./commands";

type Row =
  { keys: string; words?: true; description: string } | { commands: readonly CommandId[]; description: string };

const GROUPS: ReadonlyArray<{ title: string; rows: readonly Row[] }> = [
  {
    title: "Чтение",
    rows: [
      { commands: ["previousPage", "nextPage"], description: "Предыдущая и следующая страница" },
      { commands: ["firstPage", "lastPage"], description: "Первая и последняя страница" },
      { commands: ["zoomIn", "zoomOut"], description: "Крупнее и мельче" },
      { commands: ["fitPage"], description: "Вписать страницу в окно" },
      { keys: "{mod} + колесо", words: true, description: "Плавный масштаб" },
      { commands: ["rotateLeft", "rotateRight"], description: "Повернуть страницу влево и вправо" },
      { commands: ["selectText"], description: "Выделить весь текст страницы" },
      { commands: ["copyText"], description: "Скопировать выделенное" },
      { keys: "Правая кнопка", words: true, description: "Меню: копировать, найти, снимок области, свойства" },
    ],
  },
  {
    title: "Поиск",
    rows: [
      { commands: ["openSearch"], description: "Открыть поиск" },
      { keys: "Enter", description: "Следующая находка" },
      { keys: "Shift+Enter", description: "Предыдущая находка" },
      { commands: ["searchNext"], description: "Следующая находка, не заходя в поле" },
    ],
  },
  {
    title: "Работа с документом",
    rows: [
      { commands: ["save"], description: "Сохранить" },
      { commands: ["print"], description: "Печать" },
      { commands: ["undo"], description: "Отменить" },
      { commands: ["redo"], description: "Повторить" },
      { commands: ["remove"], description: "Убрать выделенное: пометку, подпись, страницу" },
      { commands: ["escape"], description: "Снять инструмент и выделение, вернуться в просмотр" },
      { keys: "{mod}+Alt+U", description: "Проверить обновления сейчас" },
    ],
  },
  {
    title: "Пометки и правка",
    rows: [
      { commands: ["copyMark"], description: "Скопировать выбранную пометку или подпись" },
      { commands: ["pasteMark"], description: "Вставить её на текущую страницу, на то же место" },
    ],
  },
];

/** The groups in order; `mod` is the modifier label ("Ctrl" on Linux). */
export function shortcutGroups(t: Translate, mod: string): ShortcutGroup[] {
  return GROUPS.map((group) => ({
    title: t(group.title),
    rows: group.rows.map((row) => ({
      keys:
        "commands" in row
          ? [...new Set(row.commands.flatMap((id) => allKeysText(id, mod)))].join("  ")
          : fill(row.words ? t(row.keys) : row.keys, { mod }),
      description: t(row.description),
    })),
  }));
}
