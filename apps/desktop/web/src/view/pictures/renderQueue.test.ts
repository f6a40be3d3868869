import { describe, expect, it, vi } from "vitest";
import { deferred, flushPromises, type Deferred } from "../../testing";
import { RANK_OFF_SCREEN, RANK_THUMBNAILS, RANK_VISIBLE, RenderQueue } from "./renderQueue";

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

/** Frames painted on demand: `paint()` paints the frame being prepared. */
function frames() {
  const waiting: (() => void)[] = [];
  return {
    afterPaint: (done: () => void) => void waiting.push(done),
    paint: () => waiting.splice(0).forEach((done) => done()),
  };
}

describe("RenderQueue", () => {
  it("keeps a few requests in flight and sends the lowest rank next, as ranked when it is chosen", async () => {
    const screen = frames();
    const queue = new RenderQueue(2, screen.afterPaint);
    const { started, answers, job } = recorder();
    let farRank = 50;
    const results: string[] = [];
    for (const [name, rank] of [
      ["a", () => 5],
      ["b", () => 5],
      ["far", () => farRank],
      ["near", () => 10],
    ] as const) {
      void queue.schedule(job(name, rank)).then((value) => results.push(value));
    }
    await flushPromises();
    expect(started).toEqual(["a", "b"]);
    farRank = 1; // the page scrolled into view meanwhile
    answers.get("a")!.resolve("A");
    await flushPromises();
    expect(started).toEqual(["a", "b", "far"]);
    answers.get("b")!.resolve("B");
    await flushPromises();
    // The page now on screen goes first: the rest waits until its picture is painted.
    expect(started).toEqual(["a", "b", "far"]);
    answers.get("far")!.resolve("FAR");
    await flushPromises();
    expect(started).toEqual(["a", "b", "far"]);
    screen.paint();
    await flushPromises();
    expect(started).toEqual(["a", "b", "far", "near"]);
    expect(results).toEqual(["A", "B", "FAR"]);
  });

  it("lets a page picture past thumbnails that fill the queue, one place beyond them", async () => {
    const screen = frames();
    const queue = new RenderQueue(2, screen.afterPaint);
    const { started, answers, job } = recorder();
    for (const name of ["t1", "t2", "t3"]) void queue.schedule(job(name, () => RANK_THUMBNAILS + 1));
    await flushPromises();
    expect(started).toEqual(["t1", "t2"]);
    void queue.schedule(job("page 1", () => RANK_VISIBLE));
    void queue.schedule(job("page 2", () => RANK_VISIBLE));
    await flushPromises();
    // The first page goes out beside the thumbnails; the second waits for a place like any job.
    expect(started).toEqual(["t1", "t2", "page 1"]);
    answers.get("t1")!.resolve("T1");
    await flushPromises();
    expect(started).toEqual(["t1", "t2", "page 1", "page 2"]);
    // Two pages in flight: a thumbnail waits for one of them.
    answers.get("t2")!.resolve("T2");
    await flushPromises();
    expect(started).toEqual(["t1", "t2", "page 1", "page 2"]);
    answers.get("page 1")!.resolve("P1");
    answers.get("page 2")!.resolve("P2");
    await flushPromises();
    expect(started).toEqual(["t1", "t2", "page 1", "page 2"]);
    screen.paint();
    await flushPromises();
    expect(started).toEqual(["t1", "t2", "page 1", "page 2", "t3"]);
  });

  it("tells when the pages asked for are drawn: after a page answered and none waits; thumbnails do not count", async () => {
    vi.useFakeTimers();
    const queue = new RenderQueue(2);
    const { answers, job } = recorder();
    let served = false;
    void queue.pagesServed(1000).then(() => (served = true));
    void queue.schedule(job("thumb", () => RANK_THUMBNAILS));
    await flushPromises();
    void queue.schedule(job("page 1", () => RANK_VISIBLE));
    void queue.schedule(job("page 2", () => RANK_VISIBLE));
    await flushPromises();
    answers.get("thumb")!.resolve("T");
    answers.get("page 1")!.resolve("P1");
    await flushPromises();
    expect(served).toBe(false);
    answers.get("page 2")!.resolve("P2");
    await flushPromises();
    expect(served).toBe(true);
    // Nothing to draw: the limit answers.
    let late = false;
    void queue.pagesServed(1000).then(() => (late = true));
    await vi.advanceTimersByTimeAsync(999);
    expect(late).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(late).toBe(true);
    vi.useRealTimers();
  });

  it("tells when the page on screen is painted: after the frame in hand, its answer and the frame that shows it; not for pages off screen", async () => {
    vi.useFakeTimers();
    const { afterPaint, paint } = frames();
    const queue = new RenderQueue(2, afterPaint);
    const { answers, job } = recorder();
    let shown = false;
    void queue.shownPainted(1000).then(() => (shown = true));
    void queue.schedule(job("in view", () => RANK_VISIBLE));
    void queue.schedule(job("above", () => RANK_OFF_SCREEN + 10));
    await flushPromises();
    paint();
    await flushPromises();
    expect(shown).toBe(false);
    answers.get("in view")!.resolve("P");
    await flushPromises();
    expect(shown).toBe(false);
    paint();
    await flushPromises();
    expect(shown).toBe(true);
    // Nothing on screen to draw: the frame in hand painted is enough, whatever else runs.
    let again = false;
    void queue.shownPainted(1000).then(() => (again = true));
    await flushPromises();
    expect(again).toBe(false);
    paint();
    await flushPromises();
    expect(again).toBe(true);
    // A page on screen that never comes: the limit answers.
    let late = false;
    void queue.schedule(job("slow", () => RANK_VISIBLE));
    void queue.shownPainted(1000).then(() => (late = true));
    paint();
    await vi.advanceTimersByTimeAsync(999);
    expect(late).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(late).toBe(true);
    vi.useRealTimers();
  });

  it("sends jobs asked for in one go by rank, not in the order they were asked for", async () => {
    // A jump mounts the page above the one in view first.
    const screen = frames();
    const queue = new RenderQueue(2, screen.afterPaint);
    const { started, answers, job } = recorder();
    void queue.schedule(job("page above", () => 2 + 300));
    void queue.schedule(job("page in view", () => RANK_VISIBLE));
    void queue.schedule(job("page below", () => 2 + 900));
    await flushPromises();
    // Alone, though two could be in flight: the pages off screen wait until it is painted.
    expect(started).toEqual(["page in view"]);
    answers.get("page in view")!.resolve("shown");
    await flushPromises();
    expect(started).toEqual(["page in view"]);
    screen.paint();
    await flushPromises();
    expect(started).toEqual(["page in view", "page above", "page below"]);
  });

  it("withdraws a waiting job whose signal is aborted before it is sent", async () => {
    const queue = new RenderQueue(1);
    const { started, answers, job } = recorder();
    const gone = new AbortController();
    void queue.schedule(job("first", () => 0));
    await flushPromises();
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
    void queue.schedule(job("next", () => 0));
    await flushPromises();
    answers.get("bad")!.reject(new Error("broken page"));
    await expect(failed).rejects.toThrow("broken page");
    await flushPromises();
    expect(started).toEqual(["bad", "next"]);
  });
});
