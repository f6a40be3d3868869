import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { commandUrl, invoke, setTransportForTests } from "./ipc";
import { deliverHandoff } from "./handoff";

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
});
afterEach(() => setTransportForTests(null));

describe("invoke", () => {
  it("posts the arguments as JSON to the command's address", async () => {
    reply(answer("json", "null"));
    await invoke("open_document", { path: "/tmp/а б.pdf", password: null });
    expect(sent).toHaveLength(1);
    expect(sent[0].url).toBe("ipc://localhost/open_document");
    expect(sent[0].init.method).toBe("POST");
    expect(JSON.parse(String(sent[0].init.body))).toEqual({ path: "/tmp/а б.pdf", password: null });
  });

  it("escapes shell operation names and asks for hand-offs when the helper is there", () => {
    expect(commandUrl("plugin:window|set_title", false)).toBe("ipc://localhost/plugin%3Awindow%7Cset_title");
    expect(commandUrl("render_page", true)).toBe("ipc://localhost/render_page?handoff=1");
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
    expect(sent[0].url).toBe("ipc://localhost/render_page?handoff=1");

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
