// The rows of the keys dialog. A row of one command shows that command's
// keys from the table; rows of several keys (the arrows) and of gestures
// name their keys themselves. Key texts are shown as written in both
// languages, except the words among them; titles and descriptions are translated.
import { fill, type Translate } from "../i18n";
import type { ShortcutGroup } from "../settings";
import { keysText, type CommandId } from "./commands";

type Row = { keys: string; words?: true; description: string } | { command: CommandId; description: string };

const GROUPS: ReadonlyArray<{ title: string; rows: readonly Row[] }> = [
  {
    title: "Чтение",
    rows: [
      { keys: "←  →  ↑  ↓", description: "Предыдущая и следующая страница" },
      { keys: "Home / End", description: "Первая и последняя страница" },
      { keys: "+  −", description: "Крупнее и мельче" },
      { command: "fitPage", description: "Вписать страницу в окно" },
      { keys: "{mod} + колесо", words: true, description: "Плавный масштаб" },
      { keys: "[  ]", description: "Повернуть страницу влево и вправо" },
      { command: "selectText", description: "Выделить весь текст страницы" },
      { command: "copyText", description: "Скопировать выделенное" },
      { keys: "Правая кнопка", words: true, description: "Меню: копировать, найти, снимок области, свойства" },
    ],
  },
  {
    title: "Поиск",
    rows: [
      { command: "openSearch", description: "Открыть поиск" },
      { keys: "Enter", description: "Следующая находка" },
      { keys: "Shift+Enter", description: "Предыдущая находка" },
      { command: "searchNext", description: "Следующая находка, не заходя в поле" },
    ],
  },
  {
    title: "Работа с документом",
    rows: [
      { command: "save", description: "Сохранить" },
      { command: "print", description: "Печать" },
      { command: "undo", description: "Отменить" },
      { command: "redo", description: "Повторить" },
      { command: "remove", description: "Убрать выделенное: пометку, подпись, страницу" },
      { keys: "Escape", description: "Снять инструмент и выделение, вернуться в просмотр" },
      { keys: "{mod}+Alt+U", description: "Проверить обновления сейчас" },
    ],
  },
  {
    title: "Пометки и правка",
    rows: [
      { command: "copyMark", description: "Скопировать выбранную пометку или подпись" },
      { command: "pasteMark", description: "Вставить её на текущую страницу, на то же место" },
    ],
  },
];

/** The groups in order; `mod` is the modifier label ("Ctrl" on Linux). */
export function shortcutGroups(t: Translate, mod: string): ShortcutGroup[] {
  return GROUPS.map((group) => ({
    title: t(group.title),
    rows: group.rows.map((row) => ({
      keys: "command" in row ? (keysText(row.command, mod) ?? "") : fill(row.words ? t(row.keys) : row.keys, { mod }),
      description: t(row.description),
    })),
  }));
}
