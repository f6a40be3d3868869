// The update cycle as the page sees it: the check, the download with its
// progress, the install, and the texts they give. The updater itself (the
// window shell's) comes in as a port, so all of this runs with a fake in tests.
import { fill, type Translate } from "../i18n";
import { failureLogText, failureOf, failureText, type UpdateFailure } from "./updateFailure";

/** What the shell's updater offers the page. */
export type UpdaterPort = {
  /** The running version. */
  version(): Promise<string>;
  /** A newer version on offer, or null. */
  check(): Promise<{ version: string } | null>;
  /** Downloads the offer of the last check; events as the shell sends them. */
  download(onEvent: (event: DownloadEvent) => void): Promise<void>;
  install(): Promise<void>;
  restart(): Promise<void>;
  /** One line of the diagnostic log; failures are the port's to swallow. */
  log(line: string): Promise<void>;
};

export type DownloadEvent =
  | { event: "Started"; data?: { contentLength?: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

export type UpdateHandle = {
  version: string;
  /** Resolves null on success, else why not. */
  download(onProgress: (fraction: number | null) => void): Promise<UpdateFailure | null>;
  /** Resolves null on success (the application restarts), else why not. */
  install(): Promise<UpdateFailure | null>;
};

export type CheckResult =
  { вид: "нет"; version: string } | { вид: "ошибка"; сбой: UpdateFailure } | { вид: "есть"; обновление: UpdateHandle };

export type Progress =
  | { вид: "качаю"; доля: number | null }
  | { вид: "готово" }
  | { вид: "ставлю" }
  | { вид: "ошибка"; сбой: UpdateFailure };

const logUpdate = (port: UpdaterPort, text: string) => port.log("обновление: " + text).catch(() => undefined);

/** Sign of a − b as versions: numeric parts first, then a release above a pre-release. */
export function compareVersions(a: string, b: string): number {
  const parts = (version: string) =>
    version
      .split("-")[0]
      .split(".")
      .map((part) => (/^\d+$/.test(part) ? Number(part) : 0));
  const left = parts(a);
  const right = parts(b);
  for (let i = 0; i < Math.max(left.length, right.length); i++) {
    const difference = (left[i] ?? 0) - (right[i] ?? 0);
    if (difference !== 0) return difference;
  }
  const preA = a.includes("-");
  const preB = b.includes("-");
  return preA === preB ? 0 : preB ? 1 : -1;
}

/** Asks the updater; every failure becomes a result of its own. */
export async function checkForUpdate(port: UpdaterPort): Promise<CheckResult> {
  let version = "?";
  try {
    version = await port.version();
  } catch {
    // "?" stands for the unknown running version
  }
  await logUpdate(port, "проверка из версии " + version);
  let offer: { version: string } | null;
  try {
    offer = await port.check();
  } catch (error) {
    const failure = failureOf(error);
    await logUpdate(port, "проверка не удалась: " + failureLogText(failure));
    return { вид: "ошибка", сбой: failure };
  }
  if (!offer) {
    await logUpdate(port, "обновлений нет");
    return { вид: "нет", version };
  }
  await logUpdate(port, "доступна " + offer.version);
  return { вид: "есть", обновление: updateHandle(port, offer.version) };
}

function updateHandle(port: UpdaterPort, version: string): UpdateHandle {
  return {
    version,
    async download(onProgress) {
      await logUpdate(port, "загрузка началась");
      let total = 0;
      let received = 0;
      try {
        await port.download((message) => {
          if (message.event === "Started") {
            total = message.data?.contentLength ?? 0;
            void logUpdate(port, "размер: " + (total ? String(total) : "?") + " байт");
            onProgress(total ? 0 : null);
          } else if (message.event === "Progress") {
            received += message.data.chunkLength;
            onProgress(total ? Math.min(1, received / total) : null);
          } else if (message.event === "Finished") {
            void logUpdate(port, "загружено " + received + " байт");
            onProgress(1);
          }
        });
        return null;
      } catch (error) {
        const failure = failureOf(error);
        await logUpdate(port, "загрузка не удалась: " + failureLogText(failure));
        return failure;
      }
    },
    async install() {
      try {
        await logUpdate(port, "ставлю скачанное");
        await port.install();
        await logUpdate(port, "установлено, перезапускаюсь");
        await port.restart();
        return null;
      } catch (error) {
        const failure = failureOf(error);
        await logUpdate(port, "установка не удалась: " + failureLogText(failure));
        return failure;
      }
    },
  };
}

/** The settings dialog's line about updates; "" when there is nothing to say. */
export function updateStatusLine(
  checking: boolean,
  result: CheckResult | null,
  progress: Progress | null,
  t: Translate,
): string {
  if (checking) return t("проверяю…");
  if (progress?.вид === "качаю")
    return progress.доля === null
      ? t("скачиваю…")
      : fill(t("скачиваю, {n}%"), { n: Math.floor(progress.доля * 100 + 0.5) });
  if (progress?.вид === "готово") return t("новая версия скачана — перезапустите");
  if (progress?.вид === "ставлю") return t("ставлю…");
  if (progress?.вид === "ошибка") return fill(t("не получилось: {reason}"), { reason: failureText(progress.сбой, t) });
  if (result?.вид === "нет") return fill(t("установлена последняя версия ({version})"), { version: result.version });
  if (result?.вид === "ошибка") return fill(t("не получилось: {reason}"), { reason: failureText(result.сбой, t) });
  if (result?.вид === "есть") return fill(t("есть версия {version}"), { version: result.обновление.version });
  return "";
}
