// The saved-signature library on disk, as the page sees it. One for the
// whole page. Failures are passed on as the backend sent them.
import { commandCaller, type CommandCaller, type Invoke } from "./commands";
import { answeredBytes, wireBytes } from "./documentHandle";
import type { SavedSignature } from "./wire";

/**
 * A new library key: "sig-", the time in milliseconds in base 36, "-", and
 * floor(random × 16777215) in base 36. It always meets the backend's rule
 * (1 to 64 letters, digits, hyphens and underscores).
 */
export function signatureKey(time: number, random: number): string {
  return `sig-${Math.floor(time).toString(36)}-${Math.floor(random * 16777215).toString(36)}`;
}

export class SignatureStore {
  readonly #call: CommandCaller;
  readonly #now: () => number;
  readonly #random: () => number;

  /** `invoke` is the window shell's unless a test gives its own; so are the clock and the random source. */
  constructor(invoke?: Invoke, now: () => number = Date.now, random: () => number = Math.random) {
    this.#call = commandCaller(invoke);
    this.#now = now;
    this.#random = random;
  }

  /** The saved signatures, newest first. */
  async list(): Promise<SavedSignature[]> {
    const records = await this.#call("list_saved_signatures", {});
    return records.map((record) => ({ ...record, bytes: answeredBytes(record.bytes) }));
  }

  /** Saves a PNG under a new key; answers the new record with the bytes as given. */
  async save(name: string, bytes: Uint8Array): Promise<SavedSignature> {
    const addedAt = this.#now();
    const key = signatureKey(addedAt, this.#random());
    await this.#call("save_signature_file", { key, name, bytes: wireBytes(bytes), addedAt });
    return { key, name, bytes, addedAt };
  }

  async remove(key: string): Promise<void> {
    await this.#call("delete_signature_file", { key });
  }
}
