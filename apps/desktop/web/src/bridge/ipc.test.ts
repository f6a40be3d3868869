import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { commandUrl, invoke, setTransportForTests } from "./ipc";
import { bytesTaken, deliverHandoff } from "./handoff";

type Sent = { url: string; init: RequestInit };

function answer(form: string | null, body: BodyInit | null, headers: Record<string, string> = {}): Response {
  const all: Record<string, string> = { ...headers };
  if (form) all["X-Tavorin-Answer"] = form;
  return new Response(body, { status: form === "error" || form === "rejection" ? 400 : 200, headers: all });
}

let sent: Sent[] = [];
function reply(response: Response | (() => Promise<Response>)) {
  setTransportForTests(async (url, init) => {
    sent.push({ url, init });
    return typeof response === "function" ? response() : response;
  });
}

beforeEach(() => {
  sent = [];
  delete window.__TAVORIN_HANDOFF__;
  delete window.__TAVORIN_SEND_BYTES__;
});
afterEach(() => setTransportForTests(null));

describe("invoke", () => {
  it("posts the arguments as JSON to the command's address", async () => {
    reply(answer("json", "null"));
    await invoke("open_document", { path: "/tmp/а б.pdf", password: null });
    expect(sent).toHaveLength(1);
    expect(sent[0].url).toBe("ipc://localhost/open_document?bytes=1");
    expect(sent[0].init.method).toBe("POST");
    expect(JSON.parse(String(sent[0].init.body))).toEqual({ path: "/tmp/а б.pdf", password: null });
  });

  it("sends a command without bytes at once, before the caller's next queued step", async () => {
    reply(answer("json", "null"));
    const order: string[] = [];
    queueMicrotask(() => order.push(`next step after ${sent.length} requests`));
    const done = invoke("search_text", { query: "a" });
    order.push(`called with ${sent.length} requests`);
    await done;
    expect(order).toEqual(["called with 1 requests", "next step after 1 requests"]);
  });

  it("escapes shell operation names and asks for hand-offs when the helper is there", () => {
    expect(commandUrl("plugin:window|set_title", false)).toBe("ipc://localhost/plugin%3Awindow%7Cset_title");
    expect(commandUrl("render_page", true)).toBe("ipc://localhost/render_page?handoff=1");
    expect(commandUrl("add_image", true, { bytes: 1, head: 12 })).toBe(
      "ipc://localhost/add_image?handoff=1&bytes=1&head=12",
    );
  });

  it("resolves each answer form", async () => {
    reply(answer("json", '{"docId":1}'));
    await expect(invoke("open_sample")).resolves.toEqual({ docId: 1 });

    reply(answer("raw", new Uint8Array([1, 2, 3])));
    const raw = await invoke<ArrayBuffer>("render_page");
    expect(raw).toBeInstanceOf(ArrayBuffer);
    expect([...new Uint8Array(raw)]).toEqual([1, 2, 3]);

    reply(answer("error", '{"code":"io","message":"не удалось открыть файл: нет"}'));
    await expect(invoke("open_document")).rejects.toEqual({ code: "io", message: "не удалось открыть файл: нет" });

    reply(answer("rejection", "invalid args `docId` for command `render_page`: missing"));
    await expect(invoke("render_page")).rejects.toBe("invalid args `docId` for command `render_page`: missing");
  });

  it("turns a lost request or an unknown answer into a text", async () => {
    setTransportForTests(async () => {
      throw new TypeError("Load failed");
    });
    await expect(invoke("selftest_enabled")).rejects.toBe(
      "команда selftest_enabled не дошла до приложения: Load failed",
    );
    reply(answer(null, "?"));
    await expect(invoke("selftest_enabled")).rejects.toMatch(/непонятный ответ/);
  });

  it("takes a handed-off answer whether it arrives before or after the reply", async () => {
    window.__TAVORIN_HANDOFF__ = true;
    const early = new Uint8Array([9, 8]).buffer;
    deliverHandoff(41, early);
    reply(answer("handoff", null, { "X-Tavorin-Handoff": "41" }));
    await expect(invoke("render_page")).resolves.toBe(early);
    expect(sent[0].url).toBe("ipc://localhost/render_page?handoff=1&bytes=1");

    const late = new Uint8Array([7]).buffer;
    reply(answer("handoff", null, { "X-Tavorin-Handoff": "42" }));
    const pending = invoke("render_page");
    await new Promise((resolve) => setTimeout(resolve, 0));
    deliverHandoff(42, late);
    await expect(pending).resolves.toBe(late);
  });

  it("gives up on a hand-off that never arrives", async () => {
    vi.useFakeTimers();
    try {
      reply(answer("handoff", null, { "X-Tavorin-Handoff": "77" }));
      const pending = invoke("render_page");
      const settled = expect(pending).rejects.toBe("ответ 77 не пришёл из приложения");
      await vi.advanceTimersByTimeAsync(10_001);
      await settled;
    } finally {
      vi.useRealTimers();
    }
  });
});

/** The body a request sent, as bytes. */
async function sentBytes(index = 0): Promise<Uint8Array> {
  return new Uint8Array(await new Response(sent[index].init.body).arrayBuffer());
}

describe("byte buffers", () => {
  it("go after the JSON text in the body, named by slices, whatever typed array holds them", async () => {
    reply(answer("json", "7"));
    const font = new Uint8Array([0, 1, 255]);
    const pixels = new Uint8ClampedArray([9, 8, 7, 6]);
    await invoke("add_text", { docId: 1, font: { name: "Ф", bytes: font }, rgba: pixels });
    const head = JSON.stringify({ docId: 1, font: { name: "Ф", bytes: { $bytes: [0, 3] } }, rgba: { $bytes: [3, 4] } });
    const headSize = new TextEncoder().encode(head).byteLength;
    expect(sent[0].url).toBe(`ipc://localhost/add_text?bytes=1&head=${headSize}`);
    const body = await sentBytes();
    expect(new TextDecoder().decode(body.subarray(0, headSize))).toBe(head);
    expect([...body.subarray(headSize)]).toEqual([0, 1, 255, 9, 8, 7, 6]);
  });

  it("large ones are handed over beside the request, which then names them", async () => {
    const handed: Uint8Array[] = [];
    window.__TAVORIN_SEND_BYTES__ = (bytes) => {
      handed.push(bytes);
      setTimeout(() => bytesTaken(5, ""), 0);
      return 5;
    };
    reply(async () => answer("json", "null"));
    const photo = new Uint8Array(40_000).fill(3);
    await invoke("add_signature", { width: 100, height: 100, rgba: photo });
    expect(handed).toEqual([photo]);
    expect(sent[0].url).toBe("ipc://localhost/add_signature?bytes=1&beside=5");
    expect(JSON.parse(String(sent[0].init.body))).toEqual({ width: 100, height: 100, rgba: { $bytes: [0, 40_000] } });

    // The shell could not take them: the request fails with the reason.
    window.__TAVORIN_SEND_BYTES__ = () => {
      setTimeout(() => bytesTaken(6, "mmap: нет памяти"), 0);
      return 6;
    };
    await expect(invoke("add_signature", { rgba: photo })).rejects.toBe(
      "команда add_signature не дошла до приложения: байты 6 не дошли до приложения: mmap: нет памяти",
    );
    // The helper could not copy them: they go in the body.
    window.__TAVORIN_SEND_BYTES__ = () => {
      throw new Error("memfd_create: нет места");
    };
    await invoke("add_signature", { rgba: photo });
    expect(sent.at(-1)!.url).toMatch(/add_signature\?bytes=1&head=\d+$/);
    expect((await sentBytes(sent.length - 1)).byteLength).toBeGreaterThan(40_000);
  });

  it("come back in place as views over the answer, in the body or handed off", async () => {
    const head = '{"name":"f","bytes":{"$bytes":[1,2]},"none":{"$bytes":[0,0]},"list":[1,2]}';
    const headBytes = new TextEncoder().encode(head);
    const buffer = new Uint8Array([...headBytes, 7, 8, 9]).buffer;
    reply(answer("bytes", buffer.slice(0), { "X-Tavorin-Head": String(headBytes.byteLength) }));
    const inBody = await invoke<{ name: string; bytes: Uint8Array; none: Uint8Array; list: number[] }>("load_font");
    expect(inBody.name).toBe("f");
    expect([...inBody.bytes]).toEqual([8, 9]);
    expect(inBody.none.byteLength).toBe(0);
    expect(inBody.list).toEqual([1, 2]);

    window.__TAVORIN_HANDOFF__ = true;
    deliverHandoff(51, buffer);
    reply(answer("handoff", null, { "X-Tavorin-Handoff": "51", "X-Tavorin-Head": String(headBytes.byteLength) }));
    const handedOff = await invoke<{ bytes: Uint8Array }>("load_font");
    expect(handedOff.bytes.buffer).toBe(buffer);
    expect([...handedOff.bytes]).toEqual([8, 9]);

    reply(
      answer("bytes", new Uint8Array([...new TextEncoder().encode('{"$bytes":[0,9]}')]).buffer, {
        "X-Tavorin-Head": "16",
      }),
    );
    await expect(invoke("load_font")).rejects.toBe("ответ ссылается на байты за его концом");
  });
});
