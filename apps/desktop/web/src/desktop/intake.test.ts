import { describe, expect, it, vi } from "vitest";
import { deferred } from "../testing";
import {
  answerWithoutAsking,
  convertPictures,
  createQueue,
  failureHint,
  fileBaseName,
  isAcceptedPath,
  prepareIntake,
  type IntakeSteps,
  type MergeAnswer,
} from "./intake";

describe("dropped names", () => {
  it.each([
    ["/x/scan.pdf", true],
    ["/x/SCAN.PDF", true],
    ["/x/photo.JPeG", true],
    ["/x/IMG_1.heic", true],
    ["/x/notes.txt", false],
    ["/x/scan.pdf.bak", false],
    ["/x/pdf", false],
  ])("%s is accepted: %s", (path, accepted) => {
    expect(isAcceptedPath(path)).toBe(accepted);
  });

  it("a file's base name is the part after the last slash, or the whole path", () => {
    expect(fileBaseName("/a/b/c.pdf")).toBe("c.pdf");
    expect(fileBaseName("c.pdf")).toBe("c.pdf");
    expect(fileBaseName("/a/b/")).toBe("/a/b/");
  });
});

describe("the merge question", () => {
  it.each<[number, "вместе" | "порознь" | null, MergeAnswer | "ask"]>([
    [1, null, "apart"],
    [1, "вместе", "apart"],
    [3, "порознь", "apart"],
    [3, "вместе", "together"],
    [2, null, "ask"],
  ])("%i files with the stored answer %s: %s", (count, stored, answer) => {
    expect(answerWithoutAsking(count, stored)).toBe(answer);
  });

  const steps = (changes: Partial<IntakeSteps> = {}): IntakeSteps => ({
    storedAnswer: () => null,
    ask: async () => "together",
    convert: async (paths) => [...paths],
    ...changes,
  });

  it("a dismissed question opens nothing and converts nothing", async () => {
    const convert = vi.fn(async (paths: readonly string[]) => [...paths]);
    expect(await prepareIntake(["/a.pdf", "/b.png"], steps({ ask: async () => null, convert }))).toBeNull();
    expect(convert).not.toHaveBeenCalled();
  });

  it("together with one file left after conversion opens it apart", async () => {
    const result = await prepareIntake(["/a.pdf", "/b.png"], steps({ convert: async () => ["/a.pdf"] }));
    expect(result).toEqual({ paths: ["/a.pdf"], together: false });
  });

  it("nothing left after conversion opens nothing", async () => {
    expect(await prepareIntake(["/b.png"], steps({ convert: async () => [] }))).toBeNull();
  });
});

describe("pictures", () => {
  it("are turned into PDF files in order; a failure is left out and listed", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const convert = vi.fn(async (path: string) => {
      if (path.endsWith("bad.png")) throw { code: "malformed", message: "не картинка" };
      return path + ".pdf";
    });
    const result = await convertPictures(
      ["/a.PDF", "/b.png", "/bad.png"],
      convert,
      (e) => (e as { message: string }).message,
    );
    expect(result).toEqual({
      paths: ["/a.PDF", "/b.png.pdf"],
      failed: [{ path: "/bad.png", message: "не картинка" }],
      // The PDF made of a picture remembers the picture, which names the document.
      pictures: new Map([["/b.png.pdf", "/b.png"]]),
    });
    expect(convert.mock.calls.map(([path]) => path)).toEqual(["/b.png", "/bad.png"]);
    expect(error).toHaveBeenCalledWith("[Tavorin] картинка не стала страницей:", "/bad.png", expect.anything());
    error.mockRestore();
  });

  it("a HEIC refusal carries the backend's hint to the person", () => {
    const hint = "система не умеет читать HEIC. Установите «libheif-examples»     из репозитория";
    expect(failureHint([{ path: "/IMG.HEIC", message: hint }])).toBe(
      "система не умеет читать HEIC. Установите «libheif-examples» из репозитория",
    );
    expect(failureHint([{ path: "/a.png", message: "не картинка" }])).toBe("");
    // As the engine words it: the picture is not called a damaged file or no PDF.
    expect(failureHint([{ path: "/b.heif", message: "файл повреждён или не является PDF: " + hint }])).toBe(
      "система не умеет читать HEIC. Установите «libheif-examples» из репозитория",
    );
  });
});

describe("the intake queue", () => {
  it("runs intakes one after another, and a failure does not stop the next", async () => {
    const enqueue = createQueue();
    const first = deferred<string>();
    const order: string[] = [];
    const a = enqueue(async () => {
      order.push("a starts");
      return first.promise;
    });
    const b = enqueue(async () => {
      order.push("b starts");
      throw new Error("b failed");
    });
    const c = enqueue(async () => (order.push("c starts"), "c"));
    await Promise.resolve();
    expect(order).toEqual(["a starts"]);
    first.resolve("a");
    expect(await a).toBe("a");
    await expect(b).rejects.toThrow("b failed");
    expect(await c).toBe("c");
    expect(order).toEqual(["a starts", "b starts", "c starts"]);
  });
});
