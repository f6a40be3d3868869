// The window shell's updater as the page's update cycle uses it: the check,
// the download whose progress arrives as "tavorin://update-download" events,
// the install and the restart, and the diagnostic log.
import { getVersion, invoke, listen, relaunch } from "../bridge";
import { invokeCommand } from "../engine";
import type { DownloadEvent, UpdaterPort } from "./updates";

export const UPDATE_DOWNLOAD_EVENT = "tavorin://update-download";

export function shellUpdater(): UpdaterPort {
  return {
    version: getVersion,
    async check() {
      const offer = await invoke<{ version: string } | null>("plugin:updater|check");
      return offer && typeof offer.version === "string" ? { version: offer.version } : null;
    },
    async download(onEvent) {
      const unlisten = await listen<DownloadEvent>(UPDATE_DOWNLOAD_EVENT, ({ payload }) => onEvent(payload));
      try {
        await invoke("plugin:updater|download");
      } finally {
        unlisten();
      }
    },
    async install() {
      await invoke("plugin:updater|install");
    },
    restart: relaunch,
    async log(line) {
      await invokeCommand("write_diagnostic", { line }).catch(() => undefined);
    },
  };
}
