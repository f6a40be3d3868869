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

// Buffers of page pictures that nothing reads any more, kept for the next
// delivery of the same size. A delivery into a buffer the page has used
// before costs its thread nothing more: one into new memory paid, on the
// page's thread, for every page of that memory the first time it was read
// (several milliseconds for a page picture, far more on a busy machine).
// Only the owner of a buffer gives it back, once nothing it handed the
// buffer to can read it again; the buffer taken is the delivery's alone.
const KEPT_BUFFERS = 3;
const KEPT_BYTES = 64 * 2 ** 20;

export class AnswerBuffers {
  readonly #free: ArrayBuffer[] = [];
  readonly #count: number;
  readonly #bytes: number;

  constructor(count = KEPT_BUFFERS, bytes = KEPT_BYTES) {
    this.#count = count;
    this.#bytes = bytes;
  }

  /** A kept buffer of exactly `size` bytes, no longer kept; null when there is none. */
  take(size: number): ArrayBuffer | null {
    const at = this.#free.findIndex((buffer) => buffer.byteLength === size);
    return at < 0 ? null : this.#free.splice(at, 1)[0];
  }

  /** Keeps a buffer nothing reads any more; the oldest kept ones go beyond the limits. */
  giveBack(buffer: ArrayBuffer): void {
    if (buffer.byteLength === 0 || buffer.byteLength > this.#bytes || this.#free.includes(buffer)) return;
    this.#free.push(buffer);
    while (this.#free.length > this.#count || this.bytes > this.#bytes) this.#free.shift();
  }

  get bytes(): number {
    return this.#free.reduce((sum, buffer) => sum + buffer.byteLength, 0);
  }

  get size(): number {
    return this.#free.length;
  }

  clear(): void {
    this.#free.length = 0;
  }
}

/** The buffers given back for deliveries. */
export const answerBuffers = new AnswerBuffers();

/** Called by the shell's helper for the buffer of a delivery of `size` bytes: a kept one, or null for a new one. */
export function takeAnswerBuffer(size: number): ArrayBuffer | null {
  return answerBuffers.take(size);
}

/**
 * Gives a delivered buffer back for a later delivery, once its owner's last
 * reader is gone. Nothing else may hold it: the next delivery overwrites it.
 */
export function giveBackAnswerBuffer(buffer: ArrayBuffer): void {
  if (handoffAvailable()) answerBuffers.giveBack(buffer);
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
