// The page's web view: files dragged over it and dropped on it. The shell
// takes file drops before the web view does, so a dropped file arrives here
// as its path and never as a browser file drop.
import { DRAG_DROP_EVENT, listen, type UnlistenFn } from "./events";

export type DragDropEvent =
  | { type: "enter"; paths: string[]; position: { x: number; y: number } }
  | { type: "over"; position: { x: number; y: number } }
  | { type: "drop"; paths: string[]; position: { x: number; y: number } }
  | { type: "leave" };

export type PageWebview = {
  onDragDropEvent(handler: (event: { payload: DragDropEvent }) => void): Promise<UnlistenFn>;
};

const webview: PageWebview = {
  onDragDropEvent(handler) {
    return listen<DragDropEvent>(DRAG_DROP_EVENT, (message) => handler({ payload: message.payload }));
  },
};

export function getCurrentWebview(): PageWebview {
  return webview;
}
