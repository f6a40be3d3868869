// Large raw answers (page pixels) travel beside the request: the shell hands
// the bytes to the web view's own process, which copies them into an
// ArrayBuffer and delivers it here under a number; the command's answer
// names that number. The shell's helper in the web process announces itself
// by setting `window.__TAVORIN_HANDOFF__`; without it every raw answer comes
// in the response body.

/** How long an answer waits for its delivery, and a delivery for its answer. */
export const HANDOFF_TIMEOUT_MS = 10_000;

const arrived = new Map<number, { buffer: ArrayBuffer; timer: ReturnType<typeof setTimeout> }>();
const waiting = new Map<number, { resolve: (buffer: ArrayBuffer) => void; timer: ReturnType<typeof setTimeout> }>();

export function handoffAvailable(): boolean {
  return typeof window !== "undefined" && window.__TAVORIN_HANDOFF__ === true;
}

/** Called by the shell's helper with each delivered buffer. */
export function deliverHandoff(id: number, buffer: ArrayBuffer): void {
  const waiter = waiting.get(id);
  if (waiter) {
    waiting.delete(id);
    clearTimeout(waiter.timer);
    waiter.resolve(buffer);
    return;
  }
  // The answer is still on its way; a delivery nobody claims is dropped.
  const timer = setTimeout(() => arrived.delete(id), HANDOFF_TIMEOUT_MS);
  arrived.set(id, { buffer, timer });
}

/** The buffer delivered under `id`, now or when it arrives. */
export function awaitHandoff(id: number): Promise<ArrayBuffer> {
  const ready = arrived.get(id);
  if (ready) {
    arrived.delete(id);
    clearTimeout(ready.timer);
    return Promise.resolve(ready.buffer);
  }
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      waiting.delete(id);
      reject(`ответ ${id} не пришёл из приложения`);
    }, HANDOFF_TIMEOUT_MS);
    waiting.set(id, { resolve, timer });
  });
}
