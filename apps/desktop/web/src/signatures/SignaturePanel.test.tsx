import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { LangContext, type Lang } from "../i18n";
import { errorLine } from "../workspace/context";
import { SignaturePanel, type SignaturePanelProps } from "./SignaturePanel";

afterEach(cleanup);

describe("SignaturePanel", () => {
  it("a failed upload's line speaks the language chosen after it", async () => {
    const props: SignaturePanelProps = {
      engine: {},
      signatures: [],
      onAdd: vi.fn(async () => {
        throw { code: "no_transparency", message: "" };
      }),
      onRemove: vi.fn(),
      active: null,
      onActivate: vi.fn(),
      describe: errorLine,
    };
    const panel = (lang: Lang) => (
      <LangContext.Provider value={lang}>
        <SignaturePanel {...props} />
      </LangContext.Provider>
    );
    const view = render(panel("ru"));
    const chooser = document.querySelector("input[type=file]")!;
    await act(async () => void fireEvent.change(chooser, { target: { files: [new File(["x"], "s.png")] } }));
    const line = () => document.querySelector(".sig-error")?.textContent;
    expect(line()).toBe(
      "В этой картинке ничего не видно. Похоже, файл пустой: ни росчерка, ни следа чернил в нём нет.",
    );
    view.rerender(panel("en"));
    expect(line()).toBe(
      "There is nothing to see in this picture. The file seems blank: there is no stroke, no trace of ink in it.",
    );
  });
});
