// The table of the keys dialog. Key texts are shown as they are in both
// languages; titles and descriptions are translated.
import { fill, type Translate } from "../i18n";

export interface ShortcutGroup {
  title: string;
  rows: ReadonlyArray<{ keys: string; description: string }>;
}

/** The groups in order; `mod` is the modifier label ("Ctrl" on Linux). */
export function shortcutGroups(t: Translate, mod: string): ShortcutGroup[] {
  return [
    {
      title: t("Чтение"),
      rows: [
        { keys: "←  →  ↑  ↓", description: t("Предыдущая и следующая страница") },
        { keys: "Home / End", description: t("Первая и последняя страница") },
        { keys: "+  −", description: t("Крупнее и мельче") },
        { keys: "0", description: t("Вписать страницу в окно") },
        { keys: fill(t("{mod} + колесо"), { mod }), description: t("Плавный масштаб") },
        { keys: "[  ]", description: t("Повернуть страницу влево и вправо") },
        { keys: `${mod}+A`, description: t("Выделить весь текст страницы") },
        { keys: `${mod}+C`, description: t("Скопировать выделенное") },
        { keys: t("Правая кнопка"), description: t("Меню: копировать, найти, снимок области, свойства") },
      ],
    },
    {
      title: t("Поиск"),
      rows: [
        { keys: `${mod}+F`, description: t("Открыть поиск") },
        { keys: "Enter", description: t("Следующая находка") },
        { keys: "Shift+Enter", description: t("Предыдущая находка") },
        { keys: "F3", description: t("Следующая находка, не заходя в поле") },
      ],
    },
    {
      title: t("Работа с документом"),
      rows: [
        { keys: `${mod}+S`, description: t("Сохранить") },
        { keys: `${mod}+P`, description: t("Печать") },
        { keys: `${mod}+Z`, description: t("Отменить") },
        { keys: `${mod}+Shift+Z`, description: t("Повторить") },
        { keys: "Delete", description: t("Убрать выделенное: пометку, подпись, страницу") },
        { keys: "Escape", description: t("Снять инструмент и выделение, вернуться в просмотр") },
        { keys: `${mod}+Alt+U`, description: t("Проверить обновления сейчас") },
      ],
    },
    {
      title: t("Пометки и правка"),
      rows: [
        { keys: `${mod}+C`, description: t("Скопировать выбранную пометку или подпись") },
        { keys: `${mod}+V`, description: t("Вставить её на текущую страницу, на то же место") },
      ],
    },
  ];
}
