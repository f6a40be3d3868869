import { describe, expect, it } from "vitest";
import { translator } from "../i18n";
import { failureOf, failureText } from "./updateFailure";

// Every code the shell's updater answers with.
const CODES = [
  "update_busy",
  "update_not_packaged",
  "update_system_install",
  "update_read_only_install",
  "update_no_server",
  "update_no_manifest",
  "update_nothing_to_download",
  "update_network",
  "update_too_large",
  "update_disk",
  "update_bad_key",
  "update_bad_signature",
  "update_foreign_key",
  "update_wrong_release",
  "update_not_newer",
  "update_nothing_to_install",
  "update_bad_archive",
  "update_swap_failed",
];

describe("update failures", () => {
  it("reads the updater's error object, and anything else as its own text", () => {
    expect(failureOf({ code: "update_busy", message: "already running" })).toEqual({
      code: "update_busy",
      detail: "already running",
    });
    expect(failureOf("команда не дошла")).toEqual({ code: null, detail: "команда не дошла" });
    expect(failureOf(new TypeError("boom"))).toEqual({ code: null, detail: "TypeError: boom" });
    expect(failureOf({ code: 3 })).toEqual({ code: null, detail: '{"code":3}' });
  });

  it("words every code in Russian and in English, never with the updater's English details", () => {
    const ru = translator("ru");
    const en = translator("en");
    const worded = new Set<string>();
    for (const code of CODES) {
      const failure = { code, detail: "the English details" };
      const russian = failureText(failure, ru);
      const english = failureText(failure, en);
      expect(russian, code).toMatch(/[а-я]/);
      expect(english, code).not.toMatch(/[А-Яа-яЁё]/);
      expect(english, code).not.toBe(failure.detail);
      worded.add(russian);
    }
    expect(worded.size).toBe(CODES.length);
  });

  it("shows an unknown code's details rather than nothing", () => {
    expect(failureText({ code: "update_new_kind", detail: "something new" }, translator("en"))).toBe("something new");
  });
});
