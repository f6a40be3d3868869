// The English of the backend's own texts: the shapes its messages take (with
// the file name or page number as a placeholder, and the reason as a text of
// its own) and the reasons it words system failures with. Data only; the
// shapes are read by backendMessage.ts.

/** Message shapes of the backend, most specific first. */
export const BACKEND_SHAPES_EN: Readonly<Record<string, string>> = {
  "не удалось сохранить «{name}»: {reason}": "could not save “{name}”: {reason}",
  "не удалось открыть файл: {reason}": "could not open the file: {reason}",
  "файл «{name}» изменила другая программа, пока он был открыт: закройте вкладку и откройте файл заново":
    "another program changed “{name}” while it was open: close the tab and open the file again",
  "файл повреждён или не является PDF: страница {page} повреждена, её не удаётся прочитать":
    "the file is damaged or is not a PDF: page {page} is damaged and cannot be read",
};

/** The reasons of system failures, as the backend words them. */
export const BACKEND_REASONS_EN: Readonly<Record<string, string>> = {
  "на диске не осталось места": "there is no space left on the disk",
  "на диске кончилось место, отведённое этому пользователю": "this user's share of the disk is used up",
  "диск открыт только для чтения": "the disk is read-only",
  "нет прав доступа": "permission denied",
  "действие не разрешено": "the operation is not permitted",
  "нет такого файла или папки": "no such file or folder",
  "часть пути не является папкой": "a part of the path is not a folder",
  "это папка, а не файл": "it is a folder, not a file",
  "символические ссылки на пути ведут по кругу": "the symbolic links on the path go round in a circle",
  "слишком длинное имя файла": "the file name is too long",
  "такой файл уже есть": "the file already exists",
  "недопустимое имя или значение": "the name or value is not allowed",
  "ошибка чтения или записи на диске": "the disk failed to read or write",
  "открыто слишком много файлов": "too many files are open",
  "не хватило памяти": "there was not enough memory",
  "файл слишком большой для этого диска": "the file is too large for this disk",
  "файл занят другой программой": "the file is in use by another program",
  "файл нельзя перенести на другой диск": "the file cannot be moved to another disk",
  "сетевой диск больше не отвечает за этот файл": "the network disk no longer serves this file",
  "диск не ответил вовремя": "the disk did not answer in time",
  "устройство недоступно": "the device is not available",
  "ресурс временно занят": "the resource is busy for now",
  "файл уже закрыт": "the file is already closed",
  "действие прервано": "the operation was interrupted",
  "это не обычный файл (канал, устройство или сокет)": "it is not a regular file (a pipe, a device or a socket)",
};
