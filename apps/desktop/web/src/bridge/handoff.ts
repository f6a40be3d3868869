// Large raw answers (page pixels) travel beside the request: the shell hands
// the bytes to the web view's own process, which copies them into an
// ArrayBuffer and delivers it here under a number; the command's answer
// names that number. The shell's helper in the web process announces itself
// by setting `window.__TAVORIN_HANDOFF__`; without it every raw answer comes
// in the response body. Large request bytes go the other way: the helper's
// `__TAVORIN_SEND_BYTES__` hands them to the shell under a number, reports
// through `bytesTaken` when the shell holds them, and the request then names
// that number.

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

const sending = new Map<
  number,
  { resolve: (id: number) => void; reject: (reason: string) => void; timer: ReturnType<typeof setTimeout> }
>();

/** Whether request bytes can be handed over beside the request. */
export function besideAvailable(): boolean {
  return typeof window !== "undefined" && typeof window.__TAVORIN_SEND_BYTES__ === "function";
}

/**
 * Hands `bytes` to the shell beside a request; resolves with the number the
 * request names once the shell holds them. Null when the helper cannot take
 * them (the caller then sends them in the body).
 */
export function sendBeside(bytes: Uint8Array): Promise<number> | null {
  let id: number;
  try {
    id = window.__TAVORIN_SEND_BYTES__!(bytes);
  } catch {
    return null;
  }
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      sending.delete(id);
      reject(`байты ${id} не дошли до приложения`);
    }, HANDOFF_TIMEOUT_MS);
    sending.set(id, { resolve, reject, timer });
  });
}

/** Called by the shell's helper when the shell holds the bytes sent under `id`, or could not take them. */
export function bytesTaken(id: number, failure: string): void {
  const waiter = sending.get(id);
  if (!waiter) return;
  sending.delete(id);
  clearTimeout(waiter.timer);
  if (failure) waiter.reject(`байты ${id} не дошли до приложения: ${failure}`);
  else waiter.resolve(id);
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
