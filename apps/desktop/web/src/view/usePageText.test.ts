import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { PageLink, TextPiece } from "../engine/wire";
import { deferred, flushPromises, resetEngineCaches, type Deferred } from "../testing";
import type { PageHandle } from "./pageItemProps";
import { usePageText } from "./usePageText";

afterEach(resetEngineCaches);

const run = (text: string): TextPiece => ({ x: 10, y: 700, width: 30, height: 10, text }) as TextPiece;

/** A page handle whose text answers the test gives by hand, in the order asked. */
function handleOf() {
  const texts: Deferred<TextPiece[]>[] = [];
  const handle = {
    renderPage: vi.fn(),
    pageText: vi.fn(() => {
      const answer = deferred<TextPiece[]>();
      texts.push(answer);
      return answer.promise;
    }),
    pageLinks: vi.fn(() => Promise.resolve([] as PageLink[])),
  } as unknown as PageHandle;
  return { handle, texts };
}

const page = { source: 1, pageIndex: 3, rotationDeg: 0 };

describe("usePageText", () => {
  it("asks nothing until the page is readable, then gives its text", async () => {
    const { handle, texts } = handleOf();
    const { result, rerender } = renderHook(({ readable }) => usePageText(handle, page, 0, readable), {
      initialProps: { readable: false },
    });
    expect(handle.pageText).not.toHaveBeenCalled();
    rerender({ readable: true });
    expect(handle.pageText).toHaveBeenCalledWith(3);
    await act(async () => {
      texts[0].resolve([run("Hello")]);
      await flushPromises();
    });
    expect(result.current.runs.map((r) => r.text)).toEqual(["Hello"]);
  });

  it("drops the answer for an older revision of the page and shows none meanwhile", async () => {
    const { handle, texts } = handleOf();
    const { result, rerender } = renderHook(({ revision }) => usePageText(handle, page, revision, true), {
      initialProps: { revision: 0 },
    });
    rerender({ revision: 1 });
    await act(async () => {
      texts[0].resolve([run("old")]);
      await flushPromises();
    });
    expect(result.current.runs).toEqual([]);
    await act(async () => {
      texts[1].resolve([run("new")]);
      await flushPromises();
    });
    expect(result.current.runs.map((r) => r.text)).toEqual(["new"]);
  });
});
