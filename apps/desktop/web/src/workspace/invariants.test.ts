import { describe, expect, it } from "vitest";
import { createStore } from "../shared/store";
import { settle } from "./invariants";
import { initialWorkspaceState, type WorkspaceState } from "./state";

const tab = () => createStore<WorkspaceState>(initialWorkspaceState(), settle);

describe("the status line after a failure", () => {
  it("a later message replaces the failure", () => {
    const store = tab();
    store.dispatch((s) => ({ ...s, error: "Не удалось прочитать картинку" }));
    store.dispatch((s) => ({ ...s, status: "Картинка вставлена; перетаскивание двигает, привязки работают" }));
    expect(store.get().error).toBe("");
  });

  it("a failure set together with a message stays, and so does one set while the message stays the same", () => {
    const store = tab();
    store.dispatch((s) => ({ ...s, status: "Скопировано", error: "Не удалось прочитать картинку" }));
    expect(store.get().error).toBe("Не удалось прочитать картинку");
    store.dispatch((s) => ({ ...s, error: "Не удалось снять кусок страницы" }));
    expect(store.get().error).toBe("Не удалось снять кусок страницы");
    store.dispatch((s) => ({ ...s, status: "" }));
    expect(store.get().error).toBe("Не удалось снять кусок страницы");
  });
});
