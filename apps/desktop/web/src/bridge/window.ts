// The page's window: its title, closing it, and the close request that the
// page may stop (to ask about unsaved work first).
import { invoke } from "./ipc";
import type { UnlistenFn } from "./events";

export type CloseRequestedEvent = {
  /** Keeps the window open; the page closes it later with destroy(). */
  preventDefault(): void;
  isPreventDefault(): boolean;
};
export type CloseRequestedHandler = (event: CloseRequestedEvent) => void | Promise<void>;

const closeHandlers = new Set<CloseRequestedHandler>();

export type PageWindow = {
  readonly label: string;
  setTitle(title: string): Promise<void>;
  destroy(): Promise<void>;
  onCloseRequested(handler: CloseRequestedHandler): Promise<UnlistenFn>;
};

const mainWindow: PageWindow = {
  label: "main",
  async setTitle(title) {
    await invoke("plugin:window|set_title", { label: "main", value: title });
  },
  async destroy() {
    await invoke("plugin:window|destroy", { label: "main" });
  },
  async onCloseRequested(handler) {
    closeHandlers.add(handler);
    return () => {
      closeHandlers.delete(handler);
    };
  },
};

export function getCurrentWindow(): PageWindow {
  return mainWindow;
}

/**
 * Asked by the shell when the user closes the window. Resolves true when
 * the window may close: no handler is registered, or every handler finished
 * without stopping it. Resolves false as soon as a handler stops it, so the
 * shell does not wait while the page asks the user.
 */
export function requestClose(): Promise<boolean> {
  const handlers = [...closeHandlers];
  if (handlers.length === 0) return Promise.resolve(true);
  return new Promise((resolve) => {
    let prevented = false;
    const event: CloseRequestedEvent = {
      preventDefault() {
        if (prevented) return;
        prevented = true;
        resolve(false);
      },
      isPreventDefault: () => prevented,
    };
    const runs = handlers.map(async (handler) => handler(event));
    void Promise.allSettled(runs).then((results) => {
      for (const result of results) {
        if (result.status === "rejected") {
          queueMicrotask(() => {
            throw result.reason;
          });
        }
      }
      resolve(!prevented);
    });
  });
}
