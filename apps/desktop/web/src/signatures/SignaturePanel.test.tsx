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

  const entry = (id: number) => ({ id, width: 2, height: 1, rgba: new Uint8Array(8), inkCoverage: 0.5, hidden: false });
  const shown = (signatures: SignaturePanelProps["signatures"], active: number | null) => {
    const onActivate = vi.fn();
    render(
      <SignaturePanel
        engine={{}}
        signatures={signatures}
        onAdd={vi.fn()}
        onRemove={vi.fn()}
        active={active}
        onActivate={onActivate}
        describe={errorLine}
      />,
    );
    const hints = [...document.querySelectorAll(".sig-hint")].map((p) => p.textContent);
    return { onActivate, hints, items: [...document.querySelectorAll<HTMLButtonElement>(".sig-item")] };
  };

  it("a click on the chosen signature keeps it chosen; a click on another chooses that one", () => {
    const { onActivate, items } = shown([entry(3), entry(4)], 3);
    expect(items.map((item) => item.getAttribute("aria-pressed"))).toEqual(["true", "false"]);
    fireEvent.click(items[0]);
    fireEvent.click(items[1]);
    expect(onActivate.mock.calls).toEqual([[3], [4]]);
  });

  it.each([
    { count: 0, hints: ["Годится и снимок росчерка на бумаге: программа вырежет подпись из фона сама."] },
    {
      count: 1,
      hints: [
        "Годится и снимок росчерка на бумаге: программа вырежет подпись из фона сама.",
        "Выберите подпись и щёлкните по странице, чтобы поставить её.",
      ],
    },
  ])("with $count signatures the hints agree: a photo is enough", ({ count, hints }) => {
    expect(shown(count === 0 ? [] : [entry(1)], null).hints).toEqual(hints);
  });
});
