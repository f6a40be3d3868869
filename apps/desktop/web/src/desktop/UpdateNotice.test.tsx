import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { loadSetting, storeSetting } from "../settings";
import { UpdateNotice } from "./UpdateNotice";

describe("UpdateNotice", () => {
  beforeEach(() => localStorage.clear());
  afterEach(cleanup);

  it("tells of the update, focuses ОК, and is gone once acknowledged", () => {
    storeSetting("seenVersion", "0.1.49");
    storeSetting("updatingTo", "0.1.50");
    render(<UpdateNotice version="0.1.50" log={() => undefined} />);
    const notice = screen.getByRole("status");
    expect(notice.className).toBe("update-bar");
    expect(notice.textContent).toBe(
      "TavorinPDF обновлена: 0.1.49 → 0.1.50. Ярлыки, настройки и библиотека подписей остались на месте.ОК",
    );
    expect(notice.querySelector("b")?.textContent).toBe("0.1.50");
    const ok = screen.getByRole("button", { name: "ОК" });
    expect(document.activeElement).toBe(ok);
    fireEvent.click(ok);
    expect(screen.queryByRole("status")).toBeNull();
    expect(loadSetting("seenVersion")).toBe("0.1.50");
  });

  it("says an update did not take, with the download page", () => {
    storeSetting("seenVersion", "0.1.50");
    storeSetting("updatingTo", "0.1.51");
    render(<UpdateNotice version="0.1.50" log={() => undefined} />);
    const notice = screen.getByRole("status");
    expect(notice.className).toBe("update-bar bad");
    expect(notice.textContent).toMatch(
      /^Обновление до 0\.1\.51 не установилось — программа осталась на 0\.1\.50\. Скачайте новую версию вручную: \S+Понятно$/,
    );
    fireEvent.click(screen.getByRole("button", { name: "Понятно" }));
    expect(loadSetting("updatingTo")).toBeNull();
  });

  it("waits for the version before deciding", () => {
    storeSetting("seenVersion", "0.1.52");
    const { rerender } = render(<UpdateNotice version="" log={() => undefined} />);
    expect(screen.queryByRole("status")).toBeNull();
    rerender(<UpdateNotice version="0.1.50" log={() => undefined} />);
    expect(screen.getByRole("status").textContent).toContain(
      "Запущена версия 0.1.50, а раньше работала 0.1.52 — это копия постарее.",
    );
  });
});
