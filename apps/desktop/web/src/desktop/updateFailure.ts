// Why an update step failed, as the shell's updater answers it: a code the
// page words in the interface's language, and the English details that go
// to the diagnostic log only. Anything else that fails (the bridge itself)
// has no code and is shown as its own text.
import type { Translate } from "../i18n";

export type UpdateFailure = { code: string | null; detail: string };

/** The text of a failure: an error's name and message, a string as it is, anything else as JSON. */
export function errorText(error: unknown): string {
  if (error instanceof Error) return `${error.name}: ${error.message}`;
  if (typeof error === "string") return error;
  try {
    const json = JSON.stringify(error);
    if (json !== undefined) return json;
  } catch {
    // falls through to the plain text
  }
  return String(error);
}

/** The failure a rejected updater call stands for. */
export function failureOf(error: unknown): UpdateFailure {
  if (error && typeof error === "object") {
    const { code, message } = error as { code?: unknown; message?: unknown };
    if (typeof code === "string" && typeof message === "string") return { code, detail: message };
  }
  return { code: null, detail: errorText(error) };
}

/** The failure as the diagnostic log keeps it: the code and the details. */
export function failureLogText(failure: UpdateFailure): string {
  return failure.code ? `${failure.code}: ${failure.detail}` : failure.detail;
}

/** The failure in the user's words. */
export function failureText(failure: UpdateFailure, t: Translate): string {
  switch (failure.code) {
    case "update_busy":
      return t("уже идёт другая проверка или загрузка обновления");
    case "update_not_packaged":
      return t("эта копия запущена не из установленного пакета и сама не обновляется");
    case "update_system_install":
      return t("программа установлена для всей системы — обновите её системным менеджером пакетов");
    case "update_read_only_install":
      return t("в папку программы этому пользователю писать нельзя — обновите её так же, как ставили");
    case "update_no_server":
      return t("сервер обновлений не задан");
    case "update_no_manifest":
      return t("сервер обновлений не ответил описанием новой версии");
    case "update_nothing_to_download":
      return t("сначала нужно проверить обновления");
    case "update_network":
      return t("загрузка прервалась или сервер её не отдал");
    case "update_too_large":
      return t("файл обновления слишком большой");
    case "update_disk":
      return t("файл обновления не удалось записать или прочитать");
    case "update_bad_key":
      return t("ключ для проверки обновлений в программе повреждён");
    case "update_bad_signature":
      return t("подпись обновления не сходится с файлом");
    case "update_foreign_key":
      return t("обновление подписано чужим ключом");
    case "update_wrong_release":
      return t("подписана не та версия, что предложена");
    case "update_not_newer":
      return t("предложенная версия не новее установленной");
    case "update_nothing_to_install":
      return t("нет скачанного и проверенного обновления");
    case "update_bad_archive":
      return t("архив обновления повреждён или содержит недопустимое");
    case "update_swap_failed":
      return t("новая версия не смогла занять место старой, ничего не изменилось");
    default:
      return failure.detail;
  }
}
