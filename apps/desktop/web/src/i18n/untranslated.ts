// Texts shown in Russian whatever the interface language. They are written as
// plain literals, not passed through t(...):
// - what DesktopShell shows itself besides updates: the merge question and the
//   failed-picture bar;
// - the tab strip and the close guard, which sit outside every workspace's
//   language and translate with the default one (translator("ru"));
// - error titles and hints from describeEngineError and every message that
//   comes from the backend;
// - in the settings dialog the language names, the product name line, the
//   download link; in the shortcuts dialog the key
//   column; in the properties dialog the units in values and "PDF " before the
//   version;
// - in the batch panel the four action labels, the "Подпись " items and the
//   counters and result lines built from pieces;
// - status lines and busy labels that a workspace sets directly, even where
//   the dictionary has an entry for them.
// The set below holds the whole texts of these kinds, so that a t(...) around
// one of them is not taken for a missing dictionary entry.

export const UNTRANSLATED: ReadonlySet<string> = new Set([
  // Merge question and failed-picture bar.
  "Что сделать с файлами",
  "Принесли файлов: ",
  "и ещё ",
  "Объединить в один",
  "Открыть по отдельности",
  "Больше не спрашивать",
  "Не удалось прочитать: ",

  // Engine error titles and hints.
  "Документ защищён паролем",
  "Введите пароль, чтобы открыть его.",
  "Файл повреждён или не является PDF",
  "В этой картинке ничего не видно",
  "Похоже, файл пустой: ни росчерка, ни следа чернил в нём нет.",
  "Файл больше ",
  "Файл слишком большой",
  "Операция отменена",
  "Не удалось запустить движок",
  "Страница не найдена",
  "Не удалось прочитать файл",
  "Так здесь нельзя",
  "Ошибка обработки документа",

  // Settings, shortcuts and properties dialogs.
  "Русский",
  "English",
  "TavorinPDF",
  "Правая кнопка",
  " + колесо",
  " мм",
  " МБ",
  "PDF ",

  // Batch panel.
  "Объединить в один файл",
  "Разделить на отдельные страницы",
  "Повернуть все страницы",
  "Поставить подпись на последнюю страницу",
  "Подпись ",
  "Выбрано файлов: ",
  "Объединено ",
  " файлов: ",
  " стр., ",
  "Готово: ",
  " за ",
  " с",
  " из ",
  "Подпись не выбрана",
]);
