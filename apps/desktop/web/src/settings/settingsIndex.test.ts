import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { SETTINGS, loadSetting, storeSetting } from "./settingsIndex";
import { applyDensity, applyTheme } from "./theme";

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe("stored settings", () => {
  it("every key begins with tavorin.", () => {
    for (const setting of Object.values(SETTINGS)) expect(setting.key).toMatch(/^tavorin\.[a-zA-Z]+$/);
  });

  it("absent settings read as their defaults", () => {
    vi.spyOn(navigator, "languages", "get").mockReturnValue(["de-DE"]);
    expect({
      lang: loadSetting("lang"),
      theme: loadSetting("theme"),
      density: loadSetting("density"),
      remember: loadSetting("remember"),
      recent: loadSetting("recent"),
      place: loadSetting("place"),
      sidebarMode: loadSetting("sidebarMode"),
      sidebarShown: loadSetting("sidebarShown"),
      pageLayout: loadSetting("pageLayout"),
      sidebarWidth: loadSetting("sidebarWidth"),
      dropAnswer: loadSetting("dropAnswer"),
      autoUpdate: loadSetting("autoUpdate"),
      autoInstall: loadSetting("autoInstall"),
      seenVersion: loadSetting("seenVersion"),
      updatingTo: loadSetting("updatingTo"),
    }).toEqual({
      lang: "en",
      theme: "grey",
      density: "small",
      remember: true,
      recent: [],
      place: {},
      sidebarMode: "thumbs",
      sidebarShown: true,
      pageLayout: "continuous",
      sidebarWidth: 108,
      dropAnswer: null,
      autoUpdate: true,
      autoInstall: false,
      seenVersion: null,
      updatingTo: null,
    });
  });

  it.each([
    ["theme", "Dark", "grey"],
    ["theme", "system", "system"],
    ["density", "large", "small"],
    ["density", "medium", "medium"],
    ["lang", "uk", "ru"],
    ["sidebarMode", "grid", "thumbs"],
    ["sidebarShown", "false", true],
    ["sidebarShown", "no", false],
    ["pageLayout", "two", "two"],
    ["sidebarWidth", "340", 340],
    ["sidebarWidth", "55", 108],
    ["sidebarWidth", "341", 108],
    ["sidebarWidth", "", 108],
    ["sidebarWidth", "wide", 108],
    ["dropAnswer", "порознь", "порознь"],
    ["dropAnswer", "yes", null],
    ["autoUpdate", "no", true],
    ["autoUpdate", "off", false],
    ["autoInstall", "yes", false],
    ["autoInstall", "on", true],
  ] as const)("%s stored as %j reads %j", (name, stored, value) => {
    vi.spyOn(navigator, "languages", "get").mockReturnValue(["ru-RU"]);
    localStorage.setItem(SETTINGS[name].key, stored);
    expect(loadSetting(name)).toEqual(value);
  });

  it("writes each value in its stored form; an absent version removes the key", () => {
    storeSetting("theme", "light");
    storeSetting("remember", false);
    storeSetting("sidebarShown", false);
    storeSetting("autoUpdate", true);
    storeSetting("sidebarWidth", 200);
    storeSetting("seenVersion", "0.1.50");
    storeSetting("seenVersion", null);
    expect({ ...localStorage }).toEqual({
      "tavorin.theme": "light",
      "tavorin.remember": "нет",
      "tavorin.sidebarShown": "no",
      "tavorin.autoUpdate": "on",
      "tavorin.sidebarWidth": "200",
    });
  });

  it("a refusing storage gives defaults and drops writes", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("denied");
    });
    expect(loadSetting("theme")).toBe("grey");
    expect(() => storeSetting("theme", "dark")).not.toThrow();
  });
});

describe("applying theme and size", () => {
  it("sets the root attributes; system theme and medium size remove them", () => {
    const root = document.documentElement;
    applyTheme("dark");
    applyDensity("small");
    expect([root.dataset.theme, root.dataset.density]).toEqual(["dark", "small"]);
    applyTheme("system");
    applyDensity("medium");
    expect(root.hasAttribute("data-theme")).toBe(false);
    expect(root.hasAttribute("data-density")).toBe(false);
  });
});
