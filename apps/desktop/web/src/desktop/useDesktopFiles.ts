// Files that reach the window from the desktop: those the system handed over
// (the command line, a second launch; some before the page was ready) and
// those dropped on the window. Each list goes to `intake`.
import { useCallback } from "react";
import { getCurrentWebview, listen, OPEN_FILES_EVENT } from "../bridge";
import { useSubscription } from "../shared/useSubscription";
import { isAcceptedPath } from "./intake";
import { takePendingFiles } from "./pendingFiles";

/** Files handed over before the page was ready, then on every hand-over. */
export function useHandedOverFiles(intake: (paths: string[]) => void): void {
  useSubscription(
    useCallback(
      async (live: () => boolean) => {
        const take = () =>
          takePendingFiles().then(
            (paths) => live() && intake(paths),
            () => undefined,
          );
        await take();
        return listen(OPEN_FILES_EVENT, () => void take());
      },
      [intake],
    ),
  );
}

/** Files dropped on the window (of the kinds the page opens). */
export function useDroppedFiles(intake: (paths: string[]) => void): void {
  useSubscription(
    useCallback(
      () =>
        getCurrentWebview().onDragDropEvent(({ payload }) => {
          if (payload.type !== "drop") return;
          intake(payload.paths.filter(isAcceptedPath));
        }),
      [intake],
    ),
  );
}
