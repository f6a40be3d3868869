import { describe, expect, it } from "vitest";
import { createFakeInvoke, wireError } from "./fakeInvoke";

describe("the fake invoke", () => {
  it("records every call and leaves its answer to the test", async () => {
    const fake = createFakeInvoke();
    const first = fake.invoke("page_text", { docId: 1, page: 0 });
    const second = fake.invoke("page_links", { docId: 1, page: 0 });
    expect(fake.commands()).toEqual(["page_text", "page_links"]);
    expect(fake.pending()).toHaveLength(2);
    fake.last("page_text").resolve([]);
    fake.last("page_links").reject(wireError("io", "нет"));
    await expect(first).resolves.toEqual([]);
    await expect(second).rejects.toEqual({ code: "io", message: "нет" });
    expect(fake.pending()).toEqual([]);
    expect(() => fake.last("render_page")).toThrow("no call of render_page");
  });

  it("answers at once where told to, from a value or a function of the arguments", async () => {
    const fake = createFakeInvoke()
      .answer("selftest_enabled", false)
      .answer("write_diagnostic", ({ line }) => `/log/${line}`)
      .answer("close_document", () => {
        throw wireError("io", "сбой");
      });
    await expect(fake.invoke("selftest_enabled")).resolves.toBe(false);
    await expect(fake.invoke("write_diagnostic", { line: "a" })).resolves.toBe("/log/a");
    await expect(fake.invoke("close_document", { docId: 1 })).rejects.toEqual({ code: "io", message: "сбой" });
    expect(fake.calls.map((call) => call.settled)).toEqual([true, true, true]);
  });
});
