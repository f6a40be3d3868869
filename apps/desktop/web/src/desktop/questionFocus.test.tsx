import { cleanup, fireEvent, render } from "@testing-library/react";
import type { ReactElement } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { BatchOverlay } from "../frame/BatchOverlay";
import { CloseGuard } from "./CloseGuard";
import { MergeQuestion } from "./MergeQuestion";

afterEach(cleanup);

const buttonNamed = (text: string) => [...document.querySelectorAll("button")].find((b) => b.textContent === text)!;

// Each question: how it is shown, its first and last Tab stops, and what Escape answers.
const cases: {
  name: string;
  show: (answer: (...args: unknown[]) => void) => ReactElement;
  first: string;
  last: () => HTMLElement;
  escape: unknown[];
}[] = [
  {
    name: "the merge question",
    show: (answer) => <MergeQuestion paths={["/a/один.pdf", "/a/два.pdf"]} onAnswer={answer} />,
    first: "Объединить в один",
    last: () => document.querySelector<HTMLElement>(".drop-choice-remember input")!,
    escape: [null, false],
  },
  {
    name: "the close guard",
    show: (answer) => <CloseGuard name="отчёт.pdf" onAnswer={answer} />,
    first: "Сохранить",
    last: () => buttonNamed("Отмена"),
    escape: ["cancel"],
  },
  {
    name: "the batch overlay",
    show: (answer) => (
      <BatchOverlay onClose={answer}>
        <button type="button">Начать</button>
      </BatchOverlay>
    ),
    first: "Начать",
    last: () => buttonNamed("Начать"),
    escape: [],
  },
];

describe("questions over the window keep the focus as dialogs do", () => {
  it.each(cases)("$name: first control focused, Tab kept inside, Escape answers, focus back to the opener", (c) => {
    const opener = document.createElement("button");
    const outside = document.createElement("button");
    document.body.append(opener, outside);
    opener.focus();
    const answer = vi.fn();
    const { unmount } = render(c.show(answer));
    expect(document.activeElement).toBe(buttonNamed(c.first));
    const last = c.last();
    last.focus();
    fireEvent.keyDown(last, { key: "Tab" });
    expect(document.querySelector("[role=dialog]")!.contains(document.activeElement)).toBe(true);
    outside.focus();
    expect(document.activeElement).toBe(buttonNamed(c.first));
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(answer).toHaveBeenCalledTimes(1);
    expect(answer).toHaveBeenCalledWith(...c.escape);
    unmount();
    expect(document.activeElement).toBe(opener);
    opener.remove();
    outside.remove();
  });
});
