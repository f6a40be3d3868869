// The only module of the page that talks to the window shell.
import { dispatchEvent } from "./events";
import { bytesTaken, deliverHandoff, takeAnswerBuffer } from "./handoff";
import { invoke } from "./ipc";
import { requestClose } from "./window";

export { invoke, describe, type CommandArgs } from "./ipc";
export { giveBackAnswerBuffer } from "./handoff";
export { listen, OPEN_FILES_EVENT, DRAG_DROP_EVENT, type UnlistenFn, type EventMessage } from "./events";
export { getCurrentWindow, type CloseRequestedEvent, type PageWindow } from "./window";
export { getCurrentWebview, type DragDropEvent, type PageWebview } from "./webview";
export * as dialog from "./dialog";
export { getVersion, relaunch } from "./app";
export { installErrorCapture } from "./errors";

/**
 * Installs what the shell calls into: the event dispatcher, the close
 * question, raw-answer deliveries (and the buffers kept for them) and
 * request-bytes receipts
 * (`window.__TAVORIN_BRIDGE__`), and the
 * global invoke (`window.__TAVORIN__.invoke`) used by the start-up probe.
 */
export function installBridge(target: Window = window): void {
  target.__TAVORIN_BRIDGE__ = {
    dispatch: dispatchEvent,
    requestClose,
    deliverRaw: deliverHandoff,
    answerBuffer: takeAnswerBuffer,
    bytesTaken,
  };
  target.__TAVORIN__ = { invoke };
}
