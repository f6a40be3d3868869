/*
 * Turns errno values and error codes into the Russian reasons shown to the user. An errno with no
 * wording of its own becomes a numbered "системная ошибка N", so no C-library English text reaches
 * the user from these numbers.
 */
#include "errors/system_error_text.h"

#include <cerrno>
#include <fmt/format.h>

namespace tavorin::pdf {

std::string system_error_text(int error_number) {
  switch (error_number) {
    case ENOSPC: return "на диске не осталось места";
    case EDQUOT: return "на диске кончилось место, отведённое этому пользователю";
    case EROFS: return "диск открыт только для чтения";
    case EACCES: return "нет прав доступа";
    case EPERM: return "действие не разрешено";
    case ENOENT: return "нет такого файла или папки";
    case ENOTDIR: return "часть пути не является папкой";
    case EISDIR: return "это папка, а не файл";
    case ELOOP: return "символические ссылки на пути ведут по кругу";
    case ENAMETOOLONG: return "слишком длинное имя файла";
    case EEXIST: return "такой файл уже есть";
    case EINVAL: return "недопустимое имя или значение";
    case EIO: return "ошибка чтения или записи на диске";
    // EMFILE (the process limit) and ENFILE (the system limit) share one wording, as do EBUSY and
    // ETXTBSY, and ENXIO and ENODEV, below.
    case EMFILE:
    case ENFILE: return "открыто слишком много файлов";
    case ENOMEM: return "не хватило памяти";
    case EFBIG: return "файл слишком большой для этого диска";
    case EBUSY:
    case ETXTBSY: return "файл занят другой программой";
    case EXDEV: return "файл нельзя перенести на другой диск";
    case ESTALE: return "сетевой диск больше не отвечает за этот файл";
    case ETIMEDOUT: return "диск не ответил вовремя";
    case ENXIO:
    case ENODEV: return "устройство недоступно";
    case EAGAIN: return "ресурс временно занят";
    case EBADF: return "файл уже закрыт";
    case EINTR: return "действие прервано";
    // Every unlisted value lands here; for example 123 gives "системная ошибка 123".
    default: return fmt::format("системная ошибка {}", error_number);
  }
}

std::string system_error_text(const std::error_code& code) {
  // Values of both categories are read as errno numbers; an error code of any other category keeps
  // its own message() text, which this function does not translate.
  if (code.category() == std::generic_category() || code.category() == std::system_category()) {
    return system_error_text(code.value());
  }
  return code.message();
}

}  // namespace tavorin::pdf
