// What the page tells at start about the last update: it took effect, it did
// not, or an older copy was started. Decided once per start from the running
// version and the two stored versions.
import { loadSetting, storeSetting } from "../settings";
import { compareVersions } from "./updates";

export type NoticeState =
  | { kind: "нет" }
  | { kind: "не встало"; хотели: string }
  | { kind: "откат"; было: string }
  | { kind: "обновлена"; было: string };

/** Decides the notice for running version `v`, tidying the stored versions as it goes. */
export function decideNotice(v: string, log: (line: string) => void): NoticeState {
  const updatingTo = loadSetting("updatingTo");
  const seen = loadSetting("seenVersion");
  log(`запущена ${v}, прошлый запуск ${seen ?? "неизвестен"}, ставили ${updatingTo ?? "ничего"}`);
  if (updatingTo !== null && compareVersions(v, updatingTo) < 0) {
    log(`обновление до ${updatingTo} не встало`);
    return { kind: "не встало", хотели: updatingTo };
  }
  if (updatingTo !== null) storeSetting("updatingTo", null);
  if (seen === v) {
    log("та же версия, что и в прошлый раз — молчим");
    return { kind: "нет" };
  }
  if (seen === null) {
    log("первый запуск — молчим, но версию запоминаем");
    storeSetting("seenVersion", v);
    return { kind: "нет" };
  }
  if (compareVersions(v, seen) < 0) {
    log("откат с " + seen);
    return { kind: "откат", было: seen };
  }
  log("обновилась с " + seen);
  return { kind: "обновлена", было: seen };
}

/** The user has read the notice: `v` becomes the seen version. */
export function acknowledgeNotice(v: string, notice: NoticeState): void {
  storeSetting("seenVersion", v);
  if (notice.kind === "не встало") storeSetting("updatingTo", null);
}
