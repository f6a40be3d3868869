// Byte buffers travel beside a command's JSON rather than inside it. The
// arguments' JSON names each buffer as {"$bytes": [offset, length]}, a
// slice of one byte region sent with the request (after the JSON text in
// the body, or handed over beside the request); an answer with byte
// buffers comes the same way: its JSON head, then its bytes, which the page
// reads in place. A JSON array of numbers is still taken for bytes by the
// backend, for callers that send plain JSON.

/** The member that marks a slice of the byte region. */
export const BYTES_KEY = "$bytes";

/** Arguments as JSON text and the byte region their references name. */
export type EncodedArgs = { json: string; parts: Uint8Array[]; size: number };

function asBytes(value: unknown): Uint8Array | null {
  if (value instanceof Uint8Array) return value;
  if (ArrayBuffer.isView(value)) return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
  if (value instanceof ArrayBuffer) return new Uint8Array(value);
  return null;
}

function holdsBytes(value: unknown): boolean {
  if (value === null || typeof value !== "object") return false;
  if (asBytes(value)) return true;
  if (Array.isArray(value)) return value.some(holdsBytes);
  return Object.values(value).some(holdsBytes);
}

/** JSON text of `args` with every byte buffer (any typed array or ArrayBuffer) taken out into the region. */
export function encodeArgs(args: unknown): EncodedArgs {
  if (!holdsBytes(args)) return { json: JSON.stringify(args), parts: [], size: 0 };
  const parts: Uint8Array[] = [];
  let size = 0;
  const json = JSON.stringify(args, (_key, value: unknown) => {
    const bytes = asBytes(value);
    if (!bytes) return value;
    parts.push(bytes);
    size += bytes.byteLength;
    return { [BYTES_KEY]: [size - bytes.byteLength, bytes.byteLength] };
  });
  return { json, parts, size };
}

/** The parts one after the other; a single part is given back as it is. */
export function joinParts(parts: readonly Uint8Array[], size: number, before?: Uint8Array): Uint8Array {
  if (!before && parts.length === 1) return parts[0];
  const joined = new Uint8Array((before?.byteLength ?? 0) + size);
  let at = 0;
  if (before) {
    joined.set(before);
    at = before.byteLength;
  }
  for (const part of parts) {
    joined.set(part, at);
    at += part.byteLength;
  }
  return joined;
}

/**
 * An answer of JSON with byte buffers: `headSize` bytes of JSON text, then
 * the byte region. Each reference becomes a Uint8Array over the buffer,
 * without copying.
 */
export function decodeBytesAnswer(buffer: ArrayBuffer, headSize: number): unknown {
  if (!(headSize >= 0 && headSize <= buffer.byteLength)) throw `ответ с байтами без заголовка (${headSize})`;
  const text = new TextDecoder().decode(new Uint8Array(buffer, 0, headSize));
  const regionSize = buffer.byteLength - headSize;
  return JSON.parse(text, (_key, value: unknown) => {
    if (value === null || typeof value !== "object" || Array.isArray(value)) return value;
    const slice = (value as Record<string, unknown>)[BYTES_KEY];
    if (!Array.isArray(slice) || Object.keys(value).length !== 1) return value;
    const [offset, length] = slice as number[];
    if (!(offset >= 0 && length >= 0 && offset + length <= regionSize)) throw `ответ ссылается на байты за его концом`;
    return new Uint8Array(buffer, headSize + offset, length);
  });
}
