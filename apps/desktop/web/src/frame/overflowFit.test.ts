import { describe, expect, it } from "vitest";
import { fitRow, sepBetweenTools, type RowItemKind } from "./overflowFit";

const T: RowItemKind = "tool";
const S: RowItemKind = "sep";
const H: RowItemKind = "hint";
const flags = (text: string) => [...text].map((c) => c === "1");

describe("fitRow", () => {
  it.each([
    { name: "everything fits", kinds: [T, T, T], widths: [100, 100, 100], room: 320, want: "111" },
    { name: "exactly fits", kinds: [T, T, T], widths: [100, 100, 100], room: 310, want: "111" },
    {
      name: "one too many: room kept for the control",
      kinds: [T, T, T],
      widths: [100, 100, 100],
      room: 300,
      want: "110",
    },
    {
      name: "the control takes the room of a second",
      kinds: [T, T, T],
      widths: [100, 100, 100],
      room: 250,
      want: "100",
    },
    { name: "nothing fits beside the control", kinds: [T, T], widths: [200, 200], room: 150, want: "00" },
    {
      name: "the order is kept: a later small one stays out",
      kinds: [T, T, T],
      widths: [100, 200, 10],
      room: 250,
      want: "100",
    },
    {
      name: "a separator never ends the row",
      kinds: [T, S, T, T],
      widths: [100, 10, 100, 100],
      room: 230,
      want: "1000",
    },
    { name: "a hint is not counted", kinds: [T, T, H], widths: [100, 100, 900], room: 300, want: "111" },
    {
      name: "a hint with no room for a few words stands out",
      kinds: [T, T, H],
      widths: [100, 100, 900],
      room: 280,
      want: "110",
    },
    { name: "a hint alone in the row", kinds: [H], widths: [900], room: 90, want: "1" },
    { name: "a hint leaves with any tool", kinds: [T, H, T, T], widths: [100, 500, 100, 100], room: 250, want: "1000" },
    {
      name: "a kept tool stays first",
      kinds: [S, T, T, T, T],
      widths: [10, 90, 90, 110, 160],
      keep: "00010",
      room: 330,
      want: "01010",
    },
  ])("$name", ({ kinds, widths, room, keep, want }) => {
    expect(fitRow({ kinds, widths, keep: keep ? flags(keep) : undefined, room, gap: 5, more: 60 })).toEqual(
      flags(want),
    );
  });
});

describe("sepBetweenTools", () => {
  it("is true only with a tool on both sides", () => {
    const tools = flags("0100100");
    expect(tools.map((_, i) => sepBetweenTools(tools, i))).toEqual(flags("0011000"));
  });
});
