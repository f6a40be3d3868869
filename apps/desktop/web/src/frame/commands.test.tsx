import { act, cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { translator } from "../i18n";
import { openMenu, showProperties, toggleKeys, toggleSignaturePopover } from "../workspace/frame";
import { openTextDraft } from "../workspace/marks";
import { input, testTab } from "../testing/testTab";
import { chooseTool } from "../workspace/tools";
import { WorkspaceContext } from "../workspace/useWorkspace";
import { isEnabled, keysText, runCommand, type CommandTools } from "./commands";
import { contextMenuItems } from "./contextMenuItems";
import { Header } from "./Header";
import { decideKey, keyPlace } from "./keymap";
import { keyView } from "./keyActions";

afterEach(cleanup);

const t = translator("ru");

async function openTab() {
  const t1 = testTab();
  await t1.tab.openInput(input("/doc-3.pdf"), "replace");
  const tools: CommandTools = { ws: t1.tab, t, services: {} };
  return { ...t1, tools };
}

describe("the command table", () => {
  it("print is one command: the header, the context menu and Ctrl+P all refuse it while the tab works", async () => {
    const tab = await openTab();
    const view = render(
      <WorkspaceContext.Provider value={tab.tab}>
        <Header empty={false} version="" maxFileBytes={Infinity} />
      </WorkspaceContext.Provider>,
    );
    const button = () => view.container.querySelector<HTMLButtonElement>('button[aria-label="Печать"]')!;
    const menuItem = () => contextMenuItems(tab.tools).find((item) => item !== "sep" && item.label === "Печать");
    const ctrlP = { key: "p", code: "KeyP", ctrlKey: true, metaKey: false, shiftKey: false, altKey: false };
    expect(decideKey(ctrlP, keyPlace(null), keyView(tab.state()))?.command).toBe("print");

    act(() => tab.tab.store.dispatch((s) => ({ ...s, busy: true })));
    tab.tab.store.dispatch(openMenu, { x: 0, y: 0, text: "", strips: [] });
    expect(button().disabled).toBe(true);
    expect(menuItem()).toMatchObject({ disabled: true, keys: "Ctrl+P" });
    expect(runCommand(tab.tools, "print")).toBe(false);
    await tab.settle();
    expect(tab.printed).toEqual([]);

    act(() => tab.tab.store.dispatch((s) => ({ ...s, busy: false })));
    expect(button().disabled).toBe(false);
    expect(menuItem()).toMatchObject({ disabled: false });
    expect(button().title).toBe("Печать (Ctrl+P)");
    expect(runCommand(tab.tools, "print")).toBe(true);
    await tab.settle(30);
    expect(tab.printed).toHaveLength(1);
  });

  it("Escape closes the first of what is open, then goes back to reading", async () => {
    const tab = await openTab();
    const { store } = tab.tab;
    tab.tab.setMode("annotate");
    store.dispatch(chooseTool, "note");
    store.dispatch(openTextDraft, { page: 0, x: 0.5, y: 0.5 });
    store.dispatch(toggleSignaturePopover);
    store.dispatch(toggleKeys);
    store.dispatch(showProperties, { source: 1, meta: null, hasText: null, signatures: null });
    const escape = () => runCommand(tab.tools, "escape");
    const open = () => {
      const s = store.get();
      return [!!s.frame.properties, s.frame.keysOpen, !!s.textDraft, s.frame.signaturePopover, s.tool, s.mode];
    };
    expect(open()).toEqual([true, true, true, true, "note", "annotate"]);
    escape();
    expect(open()).toEqual([false, true, true, true, "note", "annotate"]);
    escape();
    expect(open()).toEqual([false, false, true, true, "note", "annotate"]);
    escape();
    expect(open()).toEqual([false, false, false, true, "note", "annotate"]);
    escape();
    expect(open()).toEqual([false, false, false, false, "note", "annotate"]);
    escape();
    expect(open()).toEqual([false, false, false, false, null, "annotate"]);
    escape();
    expect(open()).toEqual([false, false, false, false, null, "reader"]);
  });

  it("turning in Pages mode needs selected pages; the keys obey the same rule", async () => {
    const tab = await openTab();
    tab.tab.setMode("composer");
    expect(isEnabled("rotateRight", tab.state())).toBe(false);
    expect(runCommand(tab.tools, "rotateRight")).toBe(false);
    tab.tab.selectPages([1]);
    expect(runCommand(tab.tools, "rotateRight")).toBe(true);
    expect(tab.state().lists.pages.map((p) => p.rotationDeg)).toEqual([0, 90, 0]);
    expect(keysText("rotateRight")).toBe("]");
  });
});
