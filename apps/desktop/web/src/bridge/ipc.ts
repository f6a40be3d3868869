// Command requests to the window shell: one POST on the shell's IPC scheme
// per call, the arguments as a JSON body. Byte buffers among the arguments
// (any typed array) travel as raw bytes (byteWire.ts): after the JSON text
// in the body ("head=N" in the address), or, when large, handed over beside
// the request ("beside=ID"). The shell names the answer's form in the
// "X-Tavorin-Answer" header:
//   json       the command's JSON answer
//   raw        raw bytes in the body (the render commands)
//   bytes      a JSON answer with byte buffers: "X-Tavorin-Head" bytes of
//              JSON, then the bytes it names (read as Uint8Arrays)
//   handoff    raw bytes or a bytes answer delivered beside the request (see
//              handoff.ts); "X-Tavorin-Handoff" carries the delivery's
//              number, and "X-Tavorin-Head" is there for a bytes answer
//   error      the error object {code, message}
//   rejection  a plain-text refusal (argument errors, unknown commands,
//              shell operations the page may not use)
import { decodeBytesAnswer, encodeArgs, joinParts } from "./byteWire";
import { awaitHandoff, besideAvailable, handoffAvailable, sendBeside } from "./handoff";

export type CommandArgs = Record<string, unknown>;

export const IPC_ORIGIN = "ipc://localhost";

type Fetch = (input: string, init: RequestInit) => Promise<Response>;

let transport: Fetch = (input, init) => fetch(input, init);

/** Replaces the transport (tests only). */
export function setTransportForTests(fetchImpl: Fetch | null): void {
  transport = fetchImpl ?? ((input, init) => fetch(input, init));
}

/** Byte regions at least this large are handed over beside the request rather than in its body. */
export const BESIDE_MINIMUM_BYTES = 32 * 1024;

/**
 * The request address of a command; names are escaped, so
 * "plugin:window|set_title" travels intact. `query` adds the transport's
 * options (see the top of this file).
 */
export function commandUrl(command: string, withHandoff: boolean, query: Record<string, number> = {}): string {
  const options = [...(withHandoff ? ["handoff=1"] : []), ...Object.entries(query).map(([k, v]) => `${k}=${v}`)];
  return `${IPC_ORIGIN}/${encodeURIComponent(command)}${options.length > 0 ? "?" + options.join("&") : ""}`;
}

type Request = { url: string; body: BodyInit };

/**
 * The address and body of a request: its JSON, and its byte region after it
 * or beside it. Answered at once unless the bytes go beside, so that a plain
 * command leaves before whatever the caller's change schedules next (the
 * page's own drawing of that change among it).
 */
function request(command: string, args: CommandArgs): Request | Promise<Request> {
  const handoff = handoffAvailable();
  const { json, parts, size } = encodeArgs(args);
  if (parts.length === 0) {
    return { url: commandUrl(command, handoff, command.startsWith("plugin:") ? {} : { bytes: 1 }), body: json };
  }
  const beside = size >= BESIDE_MINIMUM_BYTES && besideAvailable() ? sendBeside(joinParts(parts, size)) : null;
  if (beside) return beside.then((id) => ({ url: commandUrl(command, handoff, { bytes: 1, beside: id }), body: json }));
  const head = new TextEncoder().encode(json);
  return {
    url: commandUrl(command, handoff, { bytes: 1, head: head.byteLength }),
    // A new buffer, joined here: never a shared one.
    body: joinParts(parts, size, head) as Uint8Array<ArrayBuffer>,
  };
}

/**
 * Invokes a command of the backend or an operation of the shell. Resolves
 * with the JSON answer (byte buffers in it as Uint8Arrays), or an
 * ArrayBuffer for raw answers; rejects with the error object {code, message}
 * or the refusal text.
 */
export async function invoke<T = unknown>(command: string, args: CommandArgs = {}): Promise<T> {
  let response: Response;
  try {
    const prepared = request(command, args);
    const { url, body } = prepared instanceof Promise ? await prepared : prepared;
    response = await transport(url, { method: "POST", body });
  } catch (error) {
    throw `команда ${command} не дошла до приложения: ${describe(error)}`;
  }
  const form = response.headers.get("X-Tavorin-Answer");
  const head = response.headers.get("X-Tavorin-Head");
  switch (form) {
    case "json":
      return JSON.parse(await response.text()) as T;
    case "raw":
      return (await response.arrayBuffer()) as T;
    case "bytes":
      return decodeBytesAnswer(await response.arrayBuffer(), Number(head)) as T;
    case "handoff": {
      const id = Number(response.headers.get("X-Tavorin-Handoff"));
      const delivered = await awaitHandoff(id);
      return (head === null ? delivered : decodeBytesAnswer(delivered, Number(head))) as T;
    }
    case "error":
      throw JSON.parse(await response.text());
    case "rejection":
      throw await response.text();
    default:
      throw `команда ${command}: непонятный ответ приложения (${response.status})`;
  }
}

/** A short text for anything thrown. */
export function describe(value: unknown): string {
  if (value instanceof Error) return value.message;
  if (typeof value === "string") return value;
  if (value && typeof value === "object" && typeof (value as { message?: unknown }).message === "string") {
    return (value as { message: string }).message;
  }
  try {
    return JSON.stringify(value) ?? String(value);
  } catch {
    return String(value);
  }
}
