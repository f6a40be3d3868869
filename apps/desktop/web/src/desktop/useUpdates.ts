// The update cycle of the window: scheduled silent checks while automatic
// updating is on, checks on demand, the download with its progress, and the
// install on the user's word (or at once when auto-install is on).
// One check-and-download runs at a time: a manual check asked for while a
// scheduled one runs takes that one over and shows it. A scheduled check
// never takes away what the bar shows; only its download's end (ready, or
// failed) is shown.
import { useCallback, useEffect, useRef, useState } from "react";
import type { Translate } from "../i18n";
import { loadSetting, storeSetting } from "../settings";
import { checkForUpdate, updateStatusLine, type CheckResult, type Progress, type UpdaterPort } from "./updates";

export const FIRST_CHECK_DELAY_MS = 3000;
export const CHECK_INTERVAL_MS = 21_600_000;

export type Updates = {
  result: CheckResult | null;
  progress: Progress | null;
  autoUpdate: boolean;
  onAutoUpdate(on: boolean): void;
  /** The settings dialog's "Проверить сейчас": raises the checking flag until done. */
  onCheckUpdates(): void;
  /** The update key: a check that shows what it finds. */
  checkNow(): void;
  updateStatus: string;
  /** The bar's "Перезапустить". */
  install(): void;
  closeBar(): void;
};

/** The running check-and-download: whether it shows itself, and what it has found so far. */
type Cycle = {
  silent: boolean;
  found: CheckResult | null;
  доля: number | null;
  /** The download has ended: the bar already shows its outcome. */
  ended: boolean;
  done: Promise<void>;
};

/**
 * `mayLeave` asks about unsaved work (and forgets it when the answer is yes);
 * installing waits for it. `t` words the settings dialog's status line.
 */
export function useUpdates(port: UpdaterPort, mayLeave: () => Promise<boolean>, t: Translate): Updates {
  const [result, setResultState] = useState<CheckResult | null>(null);
  const [progress, setProgress] = useState<Progress | null>(null);
  const [checking, setChecking] = useState(false);
  const [autoUpdate, setAutoUpdate] = useState(() => loadSetting("autoUpdate"));
  const resultRef = useRef<CheckResult | null>(null);
  const setResult = useCallback((next: CheckResult | null) => {
    resultRef.current = next;
    setResultState(next);
  }, []);
  const mayLeaveRef = useRef(mayLeave);
  mayLeaveRef.current = mayLeave;

  const install = useCallback(async () => {
    const shown = resultRef.current;
    if (shown?.вид !== "есть") return;
    if (!(await mayLeaveRef.current())) return;
    storeSetting("updatingTo", shown.обновление.version);
    setProgress({ вид: "ставлю" });
    const failure = await shown.обновление.install();
    if (failure !== null) setProgress({ вид: "ошибка", сбой: failure });
  }, []);

  const cycleRef = useRef<Cycle | null>(null);

  // A cycle that starts or becomes shown puts what it has found so far in the bar.
  const showCycle = useCallback(
    (cycle: Cycle) => {
      if (!cycle.found || cycle.ended) return;
      setResult(cycle.found);
      setProgress(cycle.found.вид === "есть" ? { вид: "качаю", доля: cycle.доля } : null);
    },
    [setResult],
  );

  const runCycle = useCallback(
    async (cycle: Cycle) => {
      const found = await checkForUpdate(port);
      cycle.found = found;
      if (found.вид !== "есть") {
        if (!cycle.silent) showCycle(cycle);
        return;
      }
      if (!cycle.silent) showCycle(cycle);
      const failure = await found.обновление.download((доля) => {
        cycle.доля = доля;
        if (!cycle.silent) setProgress((now) => (now?.вид === "качаю" ? { вид: "качаю", доля } : now));
      });
      // The end of a download is shown even for a silent cycle, and brings a closed bar back.
      cycle.ended = true;
      setResult(found);
      if (failure !== null) {
        setProgress({ вид: "ошибка", сбой: failure });
        return;
      }
      setProgress({ вид: "готово" });
      if (loadSetting("autoInstall")) await install();
    },
    [port, install, setResult, showCycle],
  );

  const checkAndDownload = useCallback(
    (silent: boolean): Promise<void> => {
      const running = cycleRef.current;
      if (running) {
        if (!silent) {
          running.silent = false;
          showCycle(running);
        }
        return running.done;
      }
      const cycle: Cycle = { silent, found: null, доля: null, ended: false, done: Promise.resolve() };
      cycleRef.current = cycle;
      cycle.done = runCycle(cycle).finally(() => {
        if (cycleRef.current === cycle) cycleRef.current = null;
      });
      return cycle.done;
    },
    [runCycle, showCycle],
  );

  useEffect(() => {
    if (!autoUpdate) return;
    const first = window.setTimeout(() => void checkAndDownload(true), FIRST_CHECK_DELAY_MS);
    const every = window.setInterval(() => void checkAndDownload(true), CHECK_INTERVAL_MS);
    return () => {
      window.clearTimeout(first);
      window.clearInterval(every);
    };
  }, [autoUpdate, checkAndDownload]);

  const onAutoUpdate = useCallback((on: boolean) => {
    setAutoUpdate(on);
    storeSetting("autoUpdate", on);
  }, []);

  const onCheckUpdates = useCallback(() => {
    setChecking(true);
    void checkAndDownload(false).finally(() => setChecking(false));
  }, [checkAndDownload]);

  const checkNow = useCallback(() => void checkAndDownload(false), [checkAndDownload]);

  const closeBar = useCallback(() => {
    setResult(null);
    setProgress(null);
  }, [setResult]);

  return {
    result,
    progress,
    autoUpdate,
    onAutoUpdate,
    onCheckUpdates,
    checkNow,
    updateStatus: updateStatusLine(checking, result, progress, t),
    install: () => void install(),
    closeBar,
  };
}
