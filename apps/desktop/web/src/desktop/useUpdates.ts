// The update cycle of the window: scheduled silent checks while automatic
// updating is on, checks on demand, the download with its progress, and the
// install on the user's word (or at once when auto-install is on).
import { useCallback, useEffect, useRef, useState } from "react";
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

/**
 * `mayLeave` asks about unsaved work (and forgets it when the answer is yes);
 * installing waits for it.
 */
export function useUpdates(port: UpdaterPort, mayLeave: () => Promise<boolean>): Updates {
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
    const error = await shown.обновление.install();
    if (error !== null) setProgress({ вид: "ошибка", текст: error });
  }, []);

  const checkAndDownload = useCallback(
    async (silent: boolean) => {
      const found = await checkForUpdate(port);
      if (found.вид !== "есть") {
        setResult(silent ? null : found);
        setProgress(null);
        return;
      }
      setResult(found);
      setProgress(silent ? null : { вид: "качаю", доля: null });
      const error = await found.обновление.download((доля) =>
        setProgress((now) => (now?.вид === "качаю" ? { вид: "качаю", доля } : now)),
      );
      if (error !== null) {
        setProgress({ вид: "ошибка", текст: error });
        return;
      }
      // A bar closed during the download comes back to offer the restart.
      setResult(found);
      setProgress({ вид: "готово" });
      if (loadSetting("autoInstall")) await install();
    },
    [port, install, setResult],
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
    updateStatus: updateStatusLine(checking, result, progress),
    install: () => void install(),
    closeBar,
  };
}
