import { describe, expect, it } from "vitest";
import { installErrorCapture } from "./errors";

describe("error capture", () => {
  it("records uncaught errors and unhandled rejections", () => {
    installErrorCapture(window);
    window.dispatchEvent(new ErrorEvent("error", { message: "boom" }));
    const rejection = new Event("unhandledrejection") as Event & { reason?: unknown };
    rejection.reason = new Error("no file");
    window.dispatchEvent(rejection);
    const textRejection = new Event("unhandledrejection") as Event & { reason?: unknown };
    textRejection.reason = { code: "io", message: "не удалось открыть файл" };
    window.dispatchEvent(textRejection);
    expect(window.__errors).toEqual(["boom", "promise: no file", "promise: не удалось открыть файл"]);
  });
});
