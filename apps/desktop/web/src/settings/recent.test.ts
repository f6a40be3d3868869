import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  addRecent,
  isRememberOn,
  placeFor,
  placeKey,
  recentIdentity,
  recentList,
  removeRecent,
  savePlace,
  setRemember,
} from "./recent";

const doc = (n: number, path?: string) => ({ label: `doc${n}.pdf`, byteLen: 1000 + n, ...(path ? { path } : {}) });

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe("recent documents", () => {
  it("keeps the eight most recent, newest first, dropping the oldest", () => {
    for (let n = 1; n <= 9; n++) addRecent(doc(n, `/d/${n}.pdf`), n);
    const list = recentList();
    expect(list.map((entry) => entry.path)).toEqual([9, 8, 7, 6, 5, 4, 3, 2].map((n) => `/d/${n}.pdf`));
    expect(list[0].at).toBe(9);
  });

  it("moves a document added again to the top without a duplicate", () => {
    addRecent(doc(1, "/a.pdf"), 1);
    addRecent(doc(2, "/b.pdf"), 2);
    addRecent({ ...doc(1, "/a.pdf"), label: "renamed.pdf" }, 3);
    expect(recentList().map((entry) => [entry.label, entry.path])).toEqual([
      ["renamed.pdf", "/a.pdf"],
      ["doc2.pdf", "/b.pdf"],
    ]);
  });

  it("tells documents without a path apart by name and size", () => {
    addRecent(doc(1), 1);
    addRecent({ label: "doc1.pdf", byteLen: 5 }, 2);
    addRecent(doc(1), 3);
    expect(recentList().map(recentIdentity)).toEqual(["doc1.pdf:1001", "doc1.pdf:5"]);
    removeRecent("doc1.pdf:5");
    expect(recentList().map(recentIdentity)).toEqual(["doc1.pdf:1001"]);
  });

  it.each([
    ["not JSON", "{oops"],
    ["an object", '{"label":"a","byteLen":1}'],
    ["a number", "42"],
  ])("reads %s as an empty list", (_, stored) => {
    localStorage.setItem("tavorin.recent", stored);
    expect(recentList()).toEqual([]);
  });

  it("keeps only entries with a text label and a numeric size, in stored order", () => {
    localStorage.setItem(
      "tavorin.recent",
      JSON.stringify([
        { label: "b.pdf", byteLen: 2, path: "/b.pdf", at: 5 },
        { label: 7, byteLen: 1 },
        { label: "c.pdf", byteLen: "3" },
        null,
        { label: "a.pdf", byteLen: 1, path: 12 },
      ]),
    );
    expect(recentList()).toEqual([
      { label: "b.pdf", byteLen: 2, path: "/b.pdf", at: 5 },
      { label: "a.pdf", byteLen: 1, at: 0 },
    ]);
  });
});

describe("remembering", () => {
  it("is on unless stored as «нет»", () => {
    expect(isRememberOn()).toBe(true);
    localStorage.setItem("tavorin.remember", "whatever");
    expect(isRememberOn()).toBe(true);
    setRemember(false);
    expect(localStorage.getItem("tavorin.remember")).toBe("нет");
    expect(isRememberOn()).toBe(false);
  });

  it("turned off empties the list and the places at once, and stores nothing while off", () => {
    addRecent(doc(1, "/a.pdf"));
    savePlace(placeKey("doc1.pdf", 1001), 4);
    setRemember(false);
    expect(localStorage.getItem("tavorin.recent")).toBe("[]");
    expect(localStorage.getItem("tavorin.place")).toBe("{}");

    addRecent(doc(2, "/b.pdf"));
    savePlace(placeKey("doc2.pdf", 1002), 3);
    expect(recentList()).toEqual([]);
    expect(placeFor(placeKey("doc2.pdf", 1002))).toBeNull();

    setRemember(true);
    expect(localStorage.getItem("tavorin.remember")).toBe("да");
  });

  it("removing works while remembering is off", () => {
    addRecent(doc(1, "/a.pdf"));
    localStorage.setItem("tavorin.remember", "нет");
    removeRecent("/a.pdf");
    expect(recentList()).toEqual([]);
  });
});

describe("the page last read", () => {
  it("keeps the given document's place and drops places of documents no longer listed", () => {
    addRecent(doc(1, "/a.pdf"));
    localStorage.setItem("tavorin.place", JSON.stringify({ "doc1.pdf:1001": 2, "gone.pdf:9": 7 }));
    savePlace("new.pdf:5", 0);
    expect(JSON.parse(localStorage.getItem("tavorin.place")!)).toEqual({ "doc1.pdf:1001": 2, "new.pdf:5": 0 });
    expect(placeFor("new.pdf:5")).toBe(0);
    expect(placeFor("gone.pdf:9")).toBeNull();
  });

  it.each([
    ["a negative index", { "a:1": -1 }],
    ["a text", { "a:1": "3" }],
    ["a list instead of an object", [3]],
  ])("reads %s as no place", (_, stored) => {
    localStorage.setItem("tavorin.place", JSON.stringify(stored));
    expect(placeFor("a:1")).toBeNull();
  });

  it("starts from an empty object when the stored places are malformed", () => {
    localStorage.setItem("tavorin.place", "[1,2]");
    savePlace("a:1", 5);
    expect(localStorage.getItem("tavorin.place")).toBe('{"a:1":5}');
  });
});

describe("storage failures", () => {
  it("are ignored: reads count as absent, writes are dropped", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    expect(isRememberOn()).toBe(true);
    expect(recentList()).toEqual([]);
    expect(() => addRecent(doc(1, "/a.pdf"))).not.toThrow();
    expect(() => setRemember(false)).not.toThrow();
    expect(() => savePlace("a:1", 1)).not.toThrow();
    expect(placeFor("a:1")).toBeNull();
  });
});
