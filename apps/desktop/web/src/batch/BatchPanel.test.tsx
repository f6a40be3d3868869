import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { LangContext } from "../i18n";
import { BatchPanel, type BatchPanelProps } from "./BatchPanel";
import { fakeBatchEngine } from "../testing/fakeBatchEngine";

const inputs = (...paths: string[]) => paths.map((path) => ({ kind: "path" as const, path }));

function setup(over: Partial<BatchPanelProps> = {}) {
  const fake = fakeBatchEngine({ "/in/a.pdf": 2, "/in/b.pdf": 1 });
  const props: BatchPanelProps = {
    engine: fake.engine,
    signatures: [],
    pickFiles: async () => inputs("/in/a.pdf", "/in/photo.jpg", "/in/b.pdf"),
    pickSaveDir: async () => "/out",
    pickSavePath: async () => "/out/m.pdf",
    fileExists: async () => false,
    onClose: vi.fn(),
    ...over,
  };
  const panel = (lang: "ru" | "en") => (
    <LangContext.Provider value={lang}>
      <BatchPanel {...props} />
    </LangContext.Provider>
  );
  const view = render(panel("ru"));
  const inLanguage = (lang: "ru" | "en") => view.rerender(panel(lang));
  return { fake, props, inLanguage };
}

const run = () => screen.getByRole("button", { name: "Запустить" });

describe("BatchPanel", () => {
  afterEach(cleanup);
  it("keeps only PDF files and shows six names and how many more", async () => {
    setup({ pickFiles: async () => inputs(...Array.from({ length: 7 }, (_, i) => `/in/f${i}.pdf`), "/in/p.png") });
    fireEvent.click(screen.getByRole("button", { name: "Выбрать файлы" }));
    await screen.findByRole("button", { name: "Выбрано файлов: 7" });
    const items = [...document.querySelectorAll(".batch-files li")].map((li) => li.textContent);
    expect(items).toEqual(["f0.pdf", "f1.pdf", "f2.pdf", "f3.pdf", "f4.pdf", "f5.pdf", "и ещё 1"]);
  });

  it("cannot sign without a signature in the workspace", async () => {
    setup();
    fireEvent.click(screen.getByRole("button", { name: "Выбрать файлы" }));
    await screen.findByRole("button", { name: "Выбрано файлов: 2" });
    fireEvent.click(screen.getByRole("radio", { name: "Поставить подпись на последнюю страницу" }));
    expect((run() as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByRole("option", { name: "сначала добавьте подпись" })).toBeTruthy();
  });

  it("merges into the saved file and opens it in a new tab", async () => {
    const onOpenResult = vi.fn();
    const { fake, props } = setup({ onOpenResult });
    fireEvent.click(screen.getByRole("button", { name: "Выбрать файлы" }));
    await screen.findByRole("button", { name: "Выбрано файлов: 2" });
    fireEvent.click(run());
    await waitFor(() => expect(onOpenResult).toHaveBeenCalledWith("/out/m.pdf"));
    expect(props.onClose).toHaveBeenCalled();
    expect(fake.applied).toHaveLength(1);
  });

  it("turns every file into the chosen folder and reports the count", async () => {
    const { fake } = setup();
    fireEvent.click(screen.getByRole("button", { name: "Выбрать файлы" }));
    await screen.findByRole("button", { name: "Выбрано файлов: 2" });
    fireEvent.click(screen.getByRole("radio", { name: "Повернуть все страницы" }));
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "180" } });
    fireEvent.click(run());
    await waitFor(() =>
      expect(document.querySelector(".batch-done")?.textContent).toMatch(/^Готово: 2 файла за \d+\.\d с$/),
    );
    expect(fake.applied.map((a) => [a.path, a.plan.pages[0].rotationDeg])).toEqual([
      ["/out/a.pdf", 180],
      ["/out/b.pdf", 180],
    ]);
  });

  it("the result and error lines shown speak the language chosen after them", async () => {
    const { inLanguage } = setup({ pickFiles: async () => inputs("/in/a.pdf", "/in/broken.pdf") });
    fireEvent.click(screen.getByRole("button", { name: "Выбрать файлы" }));
    await screen.findByRole("button", { name: "Выбрано файлов: 2" });
    fireEvent.click(screen.getByRole("radio", { name: "Повернуть все страницы" }));
    fireEvent.click(run());
    const done = () => document.querySelector(".batch-done")?.textContent;
    const error = () => document.querySelector(".batch-error")?.textContent;
    await waitFor(() => expect(done()).toMatch(/^Готово: 1 файл за \d+\.\d с$/));
    expect(error()).toMatch(/^broken\.pdf: Файл повреждён или не является PDF\. /);
    inLanguage("en");
    expect(done()).toMatch(/^Done — files written: 1, in \d+\.\d s$/);
    expect(error()).toMatch(/^broken\.pdf: The file is damaged or is not a PDF\. [^А-Яа-яЁё]+$/);
  });

  it("does nothing when the folder dialog is cancelled", async () => {
    const { fake } = setup({ pickSaveDir: async () => null });
    fireEvent.click(screen.getByRole("button", { name: "Выбрать файлы" }));
    await screen.findByRole("button", { name: "Выбрано файлов: 2" });
    fireEvent.click(screen.getByRole("radio", { name: "Разделить на отдельные страницы" }));
    fireEvent.click(run());
    await waitFor(() => expect((run() as HTMLButtonElement).disabled).toBe(false));
    expect(fake.applied).toEqual([]);
    expect(document.querySelector(".batch-done, .batch-error")).toBeNull();
  });
});
