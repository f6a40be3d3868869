import { act, cleanup, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LangContext, type Lang } from "../i18n";
import { BusyVeil } from "./BusyVeil";

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const veil = (lang: Lang) => (
  <LangContext.Provider value={lang}>
    <BusyVeil label="Сохраняю" />
  </LangContext.Provider>
);

describe("BusyVeil", () => {
  it("names the work in the language chosen while it is shown, and stays shown", async () => {
    const view = render(veil("ru"));
    expect(document.querySelector(".progress-veil")).toBeNull();
    await act(async () => void (await vi.advanceTimersByTimeAsync(2000)));
    expect(document.querySelector(".progress-text strong")?.textContent).toBe("Сохраняю");
    view.rerender(veil("en"));
    expect(document.querySelector(".progress-text strong")?.textContent).toBe("Saving");
    expect(document.querySelector(".progress-text span")?.textContent).toBe("Working. Heavy files take a while.");
  });
});
