import { describe, expect, it } from "vitest";
import { deferred, flushPromises, type Deferred } from "../../testing";
import { RenderQueue } from "./renderQueue";

function recorder() {
  const started: string[] = [];
  const answers = new Map<string, Deferred<string>>();
  const job = (name: string, rank: () => number, signal?: AbortSignal) => ({
    rank,
    signal,
    run: () => {
      started.push(name);
      const answer = deferred<string>();
      answers.set(name, answer);
      return answer.promise;
    },
  });
  return { started, answers, job };
}

describe("RenderQueue", () => {
  it("keeps a few requests in flight and sends the lowest rank next, as ranked when it is chosen", async () => {
    const queue = new RenderQueue(2);
    const { started, answers, job } = recorder();
    let farRank = 50;
    const results: string[] = [];
    for (const [name, rank] of [
      ["a", () => 5],
      ["b", () => 5],
      ["far", () => farRank],
      ["near", () => 10],
    ] as const) {
      queue.schedule(job(name, rank)).then((value) => results.push(value));
    }
    expect(started).toEqual(["a", "b"]);
    farRank = 1; // the page scrolled into view meanwhile
    answers.get("a")!.resolve("A");
    await flushPromises();
    expect(started).toEqual(["a", "b", "far"]);
    answers.get("b")!.resolve("B");
    await flushPromises();
    expect(started).toEqual(["a", "b", "far", "near"]);
    expect(results).toEqual(["A", "B"]);
  });

  it("withdraws a waiting job whose signal is aborted before it is sent", async () => {
    const queue = new RenderQueue(1);
    const { started, answers, job } = recorder();
    const gone = new AbortController();
    queue.schedule(job("first", () => 0));
    const withdrawn = queue.schedule(job("left the band", () => 0, gone.signal));
    gone.abort();
    await expect(withdrawn).rejects.toMatchObject({ code: "cancelled" });
    expect(queue.waiting).toBe(0);
    answers.get("first")!.resolve("done");
    await flushPromises();
    expect(started).toEqual(["first"]);
    await expect(queue.schedule(job("late", () => 0, gone.signal))).rejects.toMatchObject({ code: "cancelled" });
    expect(queue.sent).toBe(1);
  });

  it("goes on after a failed job", async () => {
    const queue = new RenderQueue(1);
    const { started, answers, job } = recorder();
    const failed = queue.schedule(job("bad", () => 0));
    queue.schedule(job("next", () => 0));
    answers.get("bad")!.reject(new Error("broken page"));
    await expect(failed).rejects.toThrow("broken page");
    await flushPromises();
    expect(started).toEqual(["bad", "next"]);
  });
});
