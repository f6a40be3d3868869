// Events from the window shell. The shell calls the dispatcher installed on
// `window.__TAVORIN_BRIDGE__` with the event name and the payload as JSON
// text; listeners get {event, payload}.

export type UnlistenFn = () => void;
export type EventMessage<T> = { event: string; payload: T };
export type EventHandler<T> = (message: EventMessage<T>) => void;

/** Files handed over by the system are waiting in the queue (payload null). */
export const OPEN_FILES_EVENT = "tavorin://open-files";
/** Files dragged over or dropped on the window. */
export const DRAG_DROP_EVENT = "tavorin://drag-drop";

const listeners = new Map<string, Set<EventHandler<unknown>>>();

/** Listens to an application event; resolves with the function that stops listening. */
export async function listen<T>(event: string, handler: EventHandler<T>): Promise<UnlistenFn> {
  let set = listeners.get(event);
  if (!set) {
    set = new Set();
    listeners.set(event, set);
  }
  const entry = handler as EventHandler<unknown>;
  set.add(entry);
  return () => {
    listeners.get(event)?.delete(entry);
  };
}

/** Delivers one event from the shell. A listener's failure does not keep others from it. */
export function dispatchEvent(event: string, payloadJson: string): void {
  const set = listeners.get(event);
  if (!set || set.size === 0) return;
  const payload: unknown = JSON.parse(payloadJson);
  for (const handler of [...set]) {
    try {
      handler({ event, payload });
    } catch (error) {
      queueMicrotask(() => {
        throw error;
      });
    }
  }
}
