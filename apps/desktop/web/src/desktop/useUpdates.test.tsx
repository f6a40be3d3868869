import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LangContext, translator, type Lang } from "../i18n";
import { loadSetting, storeSetting } from "../settings";
import { fakeUpdater } from "../testing/fakeUpdater";
import { UpdateBar } from "./UpdateBar";
import type { DownloadEvent, UpdaterPort } from "./updates";
import { CHECK_INTERVAL_MS, FIRST_CHECK_DELAY_MS, useUpdates, type Updates } from "./useUpdates";

let shown: Updates;
function Bar({ port, mayLeave, lang }: { port: UpdaterPort; mayLeave: () => Promise<boolean>; lang: Lang }) {
  shown = useUpdates(port, mayLeave, translator(lang));
  return <UpdateBar итог={shown.result} ход={shown.progress} onClose={shown.closeBar} onRestart={shown.install} />;
}
function Harness(props: { port: UpdaterPort; mayLeave: () => Promise<boolean>; lang?: Lang }) {
  const lang = props.lang ?? "ru";
  return (
    <LangContext.Provider value={lang}>
      <Bar {...props} lang={lang} />
    </LangContext.Provider>
  );
}

const flush = () => act(async () => vi.advanceTimersByTimeAsync(0));

// A download the test moves by hand.
function manualDownload() {
  let send: (event: DownloadEvent) => void = () => undefined;
  let finish: () => void = () => undefined;
  const download = vi.fn(
    (on: (event: DownloadEvent) => void) =>
      new Promise<void>((resolve) => {
        send = on;
        finish = resolve;
      }),
  );
  return { download, send: (event: DownloadEvent) => send(event), finish: () => finish() };
}

describe("useUpdates with the update bar", () => {
  beforeEach(() => {
    localStorage.clear();
    vi.useFakeTimers();
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it("a silent check finding nothing shows nothing; a manual one names the running version", async () => {
    const check = vi.fn(async () => null);
    const { container } = render(<Harness port={fakeUpdater({ check })} mayLeave={async () => true} />);
    await act(async () => vi.advanceTimersByTimeAsync(FIRST_CHECK_DELAY_MS));
    expect(check).toHaveBeenCalledOnce();
    expect(container.querySelector(".update-bar")).toBeNull();
    await act(async () => shown.checkNow());
    await flush();
    expect(screen.getByRole("status").textContent).toContain("Установлена последняя версия (0.1.50).");
    await act(async () => vi.advanceTimersByTimeAsync(CHECK_INTERVAL_MS));
    expect(check).toHaveBeenCalledTimes(3);
  });

  it("turning automatic updating off stores it and stops the checks; on again checks 3000 ms later", async () => {
    const check = vi.fn(async () => null);
    render(<Harness port={fakeUpdater({ check })} mayLeave={async () => true} />);
    act(() => shown.onAutoUpdate(false));
    expect(localStorage.getItem("tavorin.autoUpdate")).toBe("off");
    await act(async () => vi.advanceTimersByTimeAsync(CHECK_INTERVAL_MS * 2));
    expect(check).not.toHaveBeenCalled();
    act(() => shown.onAutoUpdate(true));
    await act(async () => vi.advanceTimersByTimeAsync(FIRST_CHECK_DELAY_MS - 1));
    expect(check).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTimeAsync(1));
    expect(check).toHaveBeenCalledOnce();
  });

  it("shows the idle meter while the size is unknown, comes back after a close, and restarts on the word", async () => {
    storeSetting("autoUpdate", false);
    const manual = manualDownload();
    const install = vi.fn(async () => undefined);
    const restart = vi.fn(async () => undefined);
    const { container } = render(
      <Harness
        port={fakeUpdater({ check: async () => ({ version: "0.1.51" }), download: manual.download, install, restart })}
        mayLeave={async () => true}
      />,
    );
    act(() => shown.onCheckUpdates());
    await flush();
    expect(shown.updateStatus).toBe("проверяю…");
    act(() => manual.send({ event: "Started" }));
    expect(container.querySelector(".update-bar-meter.idle")).not.toBeNull();
    expect(screen.getByRole("status").textContent).toContain("Скачиваю версию 0.1.51…");

    fireEvent.click(screen.getByTitle("Закрыть"));
    expect(container.querySelector(".update-bar")).toBeNull();
    manual.finish();
    await flush();
    expect(screen.getByRole("status").textContent).toContain("Версия 0.1.51 скачана и установится при перезапуске.");
    expect(shown.updateStatus).toBe("новая версия скачана — перезапустите");

    fireEvent.click(screen.getByRole("button", { name: "Перезапустить" }));
    await flush();
    expect(loadSetting("updatingTo")).toBe("0.1.51");
    expect(install).toHaveBeenCalledOnce();
    expect(restart).toHaveBeenCalledOnce();
  });

  it("keeps the meter's fraction, and installs nothing when unsaved work is kept", async () => {
    storeSetting("autoUpdate", false);
    const manual = manualDownload();
    const install = vi.fn(async () => undefined);
    const mayLeave = vi.fn(async () => false);
    const { container } = render(
      <Harness
        port={fakeUpdater({ check: async () => ({ version: "0.1.51" }), download: manual.download, install })}
        mayLeave={mayLeave}
      />,
    );
    act(() => shown.checkNow());
    await flush();
    act(() => {
      manual.send({ event: "Started", data: { contentLength: 1000 } });
      manual.send({ event: "Progress", data: { chunkLength: 425 } });
    });
    expect((container.querySelector(".update-bar-meter > *") as HTMLElement).style.width).toBe("43%");
    expect(shown.updateStatus).toBe("скачиваю, 43%");
    manual.finish();
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Перезапустить" }));
    await flush();
    expect(mayLeave).toHaveBeenCalledOnce();
    expect(install).not.toHaveBeenCalled();
    expect(loadSetting("updatingTo")).toBeNull();
  });

  it("shows failures in the alarm bar; a failed silent check is only logged", async () => {
    const port = fakeUpdater({ check: () => Promise.reject("no route to host") });
    const { container } = render(<Harness port={port} mayLeave={async () => true} />);
    await act(async () => vi.advanceTimersByTimeAsync(FIRST_CHECK_DELAY_MS));
    expect(container.querySelector(".update-bar")).toBeNull();
    expect(port.lines).toContain("обновление: проверка не удалась: no route to host");
    await act(async () => shown.checkNow());
    await flush();
    const bar = container.querySelector(".update-bar.bad");
    expect(bar?.textContent).toContain("Не удалось проверить обновления: no route to host. Скачать вручную:");
    expect(bar?.querySelector("a")?.getAttribute("target")).toBe("_blank");
  });

  it("installs at once after a background download when auto-install is on; a failed install is shown", async () => {
    localStorage.setItem("tavorin.autoInstall", "on");
    const install = vi.fn(() => Promise.reject(new Error("archive not verified")));
    const { container } = render(
      <Harness
        port={fakeUpdater({ check: async () => ({ version: "0.1.51" }), install })}
        mayLeave={async () => true}
      />,
    );
    await act(async () => vi.advanceTimersByTimeAsync(FIRST_CHECK_DELAY_MS));
    await flush();
    expect(install).toHaveBeenCalledOnce();
    expect(container.querySelector(".update-bar.bad")?.textContent).toContain(
      "Не получилось обновиться: Error: archive not verified. Можно скачать новую версию:",
    );
    expect(loadSetting("updatingTo")).toBe("0.1.51");
  });

  it("keeps a manual check's answer when a scheduled check ends after it", async () => {
    // The scheduled check is slow; the user's check answers first.
    let answerScheduled: (value: null) => void = () => undefined;
    let answerManual: (value: null) => void = () => undefined;
    const check = vi
      .fn<UpdaterPort["check"]>()
      .mockImplementationOnce(() => new Promise((resolve) => (answerScheduled = resolve)))
      .mockImplementation(() => Promise.reject({ code: "update_busy", message: "already running" }));
    const { container } = render(<Harness port={fakeUpdater({ check })} mayLeave={async () => true} />);
    await act(async () => vi.advanceTimersByTimeAsync(FIRST_CHECK_DELAY_MS));
    expect(check).toHaveBeenCalledOnce();
    // The manual check joins the running one and shows its answer.
    await act(async () => shown.checkNow());
    expect(check).toHaveBeenCalledOnce();
    await act(async () => answerScheduled(null));
    await flush();
    expect(screen.getByRole("status").textContent).toContain("Установлена последняя версия (0.1.50).");

    // Another scheduled check that fails (the updater busy elsewhere) takes nothing away.
    await act(async () => vi.advanceTimersByTimeAsync(CHECK_INTERVAL_MS));
    expect(check).toHaveBeenCalledTimes(2);
    expect(screen.getByRole("status").textContent).toContain("Установлена последняя версия (0.1.50).");

    // Nor does one that finds nothing, ending after the user's own check.
    check.mockImplementationOnce(() => new Promise((resolve) => (answerManual = resolve)));
    await act(async () => vi.advanceTimersByTimeAsync(CHECK_INTERVAL_MS));
    await act(async () => answerManual(null));
    await flush();
    expect(check).toHaveBeenCalledTimes(3);
    expect(container.querySelector(".update-bar")?.textContent).toContain("Установлена последняя версия (0.1.50).");
    fireEvent.click(screen.getByTitle("Закрыть"));
    expect(container.querySelector(".update-bar")).toBeNull();
  });

  it("a manual check during a scheduled download shows that download's progress", async () => {
    const manual = manualDownload();
    const check = vi.fn(async () => ({ version: "0.1.51" }));
    const { container } = render(
      <Harness port={fakeUpdater({ check, download: manual.download })} mayLeave={async () => true} />,
    );
    await act(async () => vi.advanceTimersByTimeAsync(FIRST_CHECK_DELAY_MS));
    act(() => {
      manual.send({ event: "Started", data: { contentLength: 100 } });
      manual.send({ event: "Progress", data: { chunkLength: 30 } });
    });
    expect(container.querySelector(".update-bar")).toBeNull();
    act(() => shown.onCheckUpdates());
    expect(check).toHaveBeenCalledOnce();
    expect(shown.updateStatus).toBe("проверяю…");
    expect((container.querySelector(".update-bar-meter > *") as HTMLElement).style.width).toBe("30%");
    manual.finish();
    await flush();
    expect(screen.getByRole("status").textContent).toContain("Версия 0.1.51 скачана");
    expect(shown.updateStatus).toBe("новая версия скачана — перезапустите");
  });

  it("words the updater's failures in the interface's language", async () => {
    storeSetting("autoUpdate", false);
    const port = fakeUpdater({
      check: () => Promise.reject({ code: "update_not_packaged", message: "/opt/x was not installed from a package" }),
    });
    const { container } = render(<Harness port={port} mayLeave={async () => true} lang="en" />);
    await act(async () => shown.checkNow());
    await flush();
    const bar = container.querySelector(".update-bar.bad");
    expect(bar?.textContent).toMatch(
      /^Could not check for updates: this copy was not installed from a release package and does not update itself\. Download by hand: \S+×$/,
    );
    expect(bar?.querySelector(".update-bar-close")?.getAttribute("title")).toBe("Close");
    expect(port.lines.at(-1)).toBe(
      "обновление: проверка не удалась: update_not_packaged: /opt/x was not installed from a package",
    );
  });
});
