import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { CommentsPanel, type CommentsPanelProps } from "./CommentsPanel";
import type { NoteItem } from "./marks/lists";

const item: NoteItem = { source: "callout", index: 2, page: 4, color: [1, 2, 3], contents: "look" };

function setup(over: Partial<CommentsPanelProps> = {}) {
  const props: CommentsPanelProps = {
    items: [item],
    active: null,
    onPick: vi.fn(),
    onEdit: vi.fn(),
    onRemove: vi.fn(),
    onClose: vi.fn(),
    ...over,
  };
  return { props, view: render(<CommentsPanel {...props} />) };
}

describe("CommentsPanel", () => {
  afterEach(cleanup);

  it("explains itself when empty", () => {
    setup({ items: [] });
    expect(screen.getByText(/Записок и выносок пока нет/)).toBeTruthy();
  });

  it("lists items with their page and shows one on the page", () => {
    const { props } = setup({ active: { source: "callout", index: 2 } });
    expect(screen.getByText("Примечаний: 1")).toBeTruthy();
    fireEvent.click(screen.getByText("стр. 5"));
    expect(props.onPick).toHaveBeenCalledWith(item);
    expect(document.querySelector(".comment.active")).not.toBeNull();
  });

  it.each([
    ["new words", "onEdit"],
    ["   ", "onRemove"],
  ])("editing to %j calls %s", (text, callback) => {
    const { props } = setup();
    fireEvent.click(screen.getByText("Переписать"));
    fireEvent.change(document.querySelector("textarea")!, { target: { value: text } });
    fireEvent.click(screen.getByText("Готово"));
    expect(props[callback as "onEdit" | "onRemove"]).toHaveBeenCalled();
    expect(document.querySelector("textarea")).toBeNull();
  });

  it("Escape leaves the editor unchanged", () => {
    const { props } = setup();
    fireEvent.click(screen.getByText("Переписать"));
    fireEvent.keyDown(document.querySelector("textarea")!, { key: "Escape" });
    expect(document.querySelector("textarea")).toBeNull();
    expect(props.onEdit).not.toHaveBeenCalled();
  });
});
