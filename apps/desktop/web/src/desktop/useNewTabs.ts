// New tabs: files from the desktop, files a tab wants opened beside it (after
// the merge question and picture conversion, when given) and blank documents.
import { useCallback, useEffect, useRef } from "react";
import type { TabList } from "./useTabList";

export type PrepareFiles = (paths: string[]) => Promise<{ пути: string[]; вместе: boolean } | null>;

export function useNewTabs(
  list: Pick<TabList, "openFiles" | "openBlank">,
  dropped: { paths: string[] | null; together: boolean; onHandled: () => void },
  prepare: PrepareFiles | undefined,
) {
  const { openFiles, openBlank } = list;
  const { paths, together } = dropped;
  const outer = useRef({ onHandled: dropped.onHandled, prepare });
  outer.current = { onHandled: dropped.onHandled, prepare };

  // Files from the desktop become new tabs.
  useEffect(() => {
    if (!paths || paths.length === 0) return;
    openFiles(paths, together);
    outer.current.onHandled();
  }, [paths, together, openFiles]);

  const onOpenInNewTab = useCallback(
    (wanted: string[]) => {
      if (wanted.length === 0) return;
      const prepareNow = outer.current.prepare;
      if (!prepareNow) {
        openFiles(wanted, false);
        return;
      }
      prepareNow(wanted).then(
        (prepared) => {
          if (prepared && prepared.пути.length > 0) openFiles(prepared.пути, prepared.вместе);
        },
        (error: unknown) => console.error("[Tavorin] файлы не открылись:", error),
      );
    },
    [openFiles],
  );

  return { onOpenInNewTab, onNewBlankTab: openBlank };
}
