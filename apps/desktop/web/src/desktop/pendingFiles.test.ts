import { afterEach, describe, expect, it, vi } from "vitest";

const invokeCommand = vi.fn();
vi.mock("../engine", () => ({ invokeCommand: (...args: unknown[]) => invokeCommand(...args) }));

afterEach(() => {
  invokeCommand.mockReset();
  vi.resetModules();
});

describe("pending files", () => {
  it("asked for early, the first take answers with that request and later takes ask again", async () => {
    const { askPendingFilesEarly, takePendingFiles } = await import("./pendingFiles");
    invokeCommand.mockResolvedValueOnce(["/a.pdf"]).mockResolvedValueOnce(["/b.pdf"]);
    askPendingFilesEarly();
    askPendingFilesEarly();
    expect(invokeCommand).toHaveBeenCalledTimes(1);
    await expect(takePendingFiles()).resolves.toEqual(["/a.pdf"]);
    await expect(takePendingFiles()).resolves.toEqual(["/b.pdf"]);
    expect(invokeCommand).toHaveBeenCalledTimes(2);
    expect(invokeCommand).toHaveBeenCalledWith("take_pending_files", {});
  });

  it("without an early request, each take asks; an early failure reaches the first take", async () => {
    const { askPendingFilesEarly, takePendingFiles } = await import("./pendingFiles");
    invokeCommand.mockResolvedValueOnce([]);
    await expect(takePendingFiles()).resolves.toEqual([]);
    invokeCommand.mockRejectedValueOnce({ code: "io", message: "нет" });
    askPendingFilesEarly();
    await expect(takePendingFiles()).rejects.toEqual({ code: "io", message: "нет" });
  });
});
