// Command requests to the window shell: one POST on the shell's IPC scheme
// per call, the arguments as a JSON body. The shell names the answer's form
// in the "X-Tavorin-Answer" header:
//   json       the command's JSON answer
//   raw        raw bytes in the body (the render commands)
//   handoff    raw bytes delivered beside the request (see handoff.ts); the
//              header "X-Tavorin-Handoff" carries the delivery's number
//   error      the error object {code, message}
//   rejection  a plain-text refusal (argument errors, unknown commands,
//              shell operations the page may not use)
import { awaitHandoff, handoffAvailable } from "./handoff";

export type CommandArgs = Record<string, unknown>;

export const IPC_ORIGIN = "ipc://localhost";

type Fetch = (input: string, init: RequestInit) => Promise<Response>;

let transport: Fetch = (input, init) => fetch(input, init);

/** Replaces the transport (tests only). */
export function setTransportForTests(fetchImpl: Fetch | null): void {
  transport = fetchImpl ?? ((input, init) => fetch(input, init));
}

/** The request address of a command; names are escaped, so "plugin:window|set_title" travels intact. */
export function commandUrl(command: string, withHandoff: boolean): string {
  return `${IPC_ORIGIN}/${encodeURIComponent(command)}${withHandoff ? "?handoff=1" : ""}`;
}

/**
 * Invokes a command of the backend or an operation of the shell. Resolves
 * with the JSON answer, or an ArrayBuffer for raw answers; rejects with the
 * error object {code, message} or the refusal text.
 */
export async function invoke<T = unknown>(command: string, args: CommandArgs = {}): Promise<T> {
  let response: Response;
  try {
    response = await transport(commandUrl(command, handoffAvailable()), {
      method: "POST",
      body: JSON.stringify(args),
    });
  } catch (error) {
    throw `команда ${command} не дошла до приложения: ${describe(error)}`;
  }
  const form = response.headers.get("X-Tavorin-Answer");
  switch (form) {
    case "json":
      return JSON.parse(await response.text()) as T;
    case "raw":
      return (await response.arrayBuffer()) as T;
    case "handoff": {
      const id = Number(response.headers.get("X-Tavorin-Handoff"));
      return (await awaitHandoff(id)) as T;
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
