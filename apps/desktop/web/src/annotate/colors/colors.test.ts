import { describe, expect, it } from "vitest";
import type { Rgb } from "../../engine/editPlan";
import { channelsToRgb, hsvToRgb, inGamut, labToRgb, lchToRgb, rgbToHsv, вHex, изHex } from "./colorMath";
import { buildNcs, buildRalDesign, colorName, ncsHueName, searchFan, ВЕЕРА } from "./fans";

describe("hexadecimal codes", () => {
  it.each([
    ["#00ff00", [0, 255, 0]],
    ["00FF00", [0, 255, 0]],
    ["  #c21132 ", [194, 17, 50]],
    ["#0f0", null],
    ["#00ff0g", null],
    ["##00ff00", null],
  ])("%j reads as %j", (text, color) => {
    expect(изHex(text)).toEqual(color);
  });

  it("round-trips every channel value", () => {
    for (let n = 0; n < 256; n++) {
      const color: Rgb = [n, 255 - n, (n * 7) % 256];
      expect(изHex(вHex(color))).toEqual(color);
    }
    expect(вHex([10, 171, 255])).toBe("#0AABFF");
  });
});

describe("HSV", () => {
  it.each([
    [[0, 0, 0], { h: 0, s: 0, v: 0 }],
    [[128, 128, 128], { h: 0, s: 0, v: 128 / 255 }],
    [[255, 0, 0], { h: 0, s: 1, v: 1 }],
    [[0, 0, 255], { h: 240, s: 1, v: 1 }],
    [[255, 0, 128], { h: 330 - 0.11764705882352899, s: 1, v: 1 }],
  ])("%j", (color, hsv) => {
    const got = rgbToHsv(color as Rgb);
    expect(got.h).toBeCloseTo(hsv.h, 6);
    expect(got.s).toBeCloseTo(hsv.s, 6);
    expect(got.v).toBeCloseTo(hsv.v, 6);
  });

  it("goes back to the same colour for a spread of colours, and hue 360 is red", () => {
    for (const color of [
      [12, 200, 90],
      [255, 222, 87],
      [30, 96, 200],
      [1, 2, 3],
    ] as Rgb[])
      expect(hsvToRgb(rgbToHsv(color))).toEqual(color);
    expect(hsvToRgb({ h: 360, s: 1, v: 1 })).toEqual([255, 0, 0]);
  });
});

describe("Lab and LCh", () => {
  it("L 100 with no chroma is white, L 0 black, and greys are neutral", () => {
    expect(channelsToRgb(labToRgb(100, 0, 0))).toEqual([255, 255, 255]);
    expect(channelsToRgb(labToRgb(0, 0, 0))).toEqual([0, 0, 0]);
    const [r, g, b] = channelsToRgb(lchToRgb(50, 0, 123));
    expect(r).toBe(g);
    expect(g).toBe(b);
  });

  it("draws the gamut edge strictly between -0.004 and 1.004", () => {
    expect(inGamut([-0.0039, 0.5, 1.0039])).toBe(true);
    expect(inGamut([-0.004, 0.5, 0.5])).toBe(false);
    expect(inGamut([0.5, 1.004, 0.5])).toBe(false);
    expect(inGamut(lchToRgb(50, 120, 140))).toBe(false);
    expect(channelsToRgb([-0.5, 0.5, 1.5])).toEqual([0, 128, 255]);
  });
});

describe("the colour fans", () => {
  const fan = (id: string) => ВЕЕРА.find((f) => f.id === id)!.list();

  it("are in their order with their fixed first and last rows and telling rows", () => {
    expect(ВЕЕРА.map((f) => f.name)).toEqual(["RAL Classic", "RAL Design", "NCS", "Pantone"]);
    const ral = fan("ral");
    expect(ral).toHaveLength(213);
    expect(ral[0]).toEqual(["RAL 1000", "#BEBD7F"]);
    expect(ral.at(-1)).toEqual(["RAL 9023", "#828282"]);
    const pantone = fan("pantone");
    expect(pantone).toHaveLength(93);
    expect(pantone[0]).toEqual(["Pantone Yellow C", "#FEDD00"]);
    expect(pantone[12][0]).toBe("Pantone Black C");
    expect(pantone[13][0]).toBe("Pantone 100 C");
    expect(pantone.at(-10)![0]).toBe("Pantone 7739 C");
    expect(pantone.at(-1)).toEqual(["Pantone Warm Gray 10 C", "#796E65"]);
    const ncs = fan("ncs");
    expect(ncs.slice(0, 64).filter(([n]) => n.endsWith("-N"))).toHaveLength(19);
    const all = new Map([...ral, ...pantone, ...ncs.slice(0, 64)]);
    expect(
      [
        "RAL 3020",
        "RAL 5015",
        "RAL 9010",
        "NCS S 0300-N",
        "NCS S 0580-Y",
        "NCS S 1080-R",
        "NCS S 2065-B",
        "NCS S 5030-G50Y",
        "Pantone Reflex Blue C",
        "Pantone 186 C",
        "Pantone Cool Gray 1 C",
      ].map((n) => all.get(n)),
    ).toEqual([
      "#CC0605",
      "#2271B3",
      "#FFFFFF",
      "#F5F5F0",
      "#FFD500",
      "#C21132",
      "#1074A8",
      "#5A6138",
      "#001489",
      "#C8102E",
      "#D9D9D6",
    ]);
    const ralOrder = ral.map(([n]) => Number(n.slice(4)));
    expect([...ralOrder].sort((a, b) => a - b)).toEqual(ralOrder);
  });

  it("generate RAL Design and NCS at about their sizes, names unique", () => {
    const rald = buildRalDesign();
    expect(rald[0][0]).toBe("RAL 000 15 05");
    expect(rald.length).toBeGreaterThan(4000);
    expect(rald.length).toBeLessThan(7000);
    const ncs = buildNcs();
    expect(ncs.length).toBeGreaterThan(2400);
    expect(ncs.length).toBeLessThan(3200);
    expect(new Set(ncs.map(([n]) => n)).size).toBe(ncs.length);
    expect(ncs.find(([n]) => n === "NCS S 0300-N")![1]).toBe("#F5F5F0");
    expect([0, 10, 90, 100, 130, 390].map(ncsHueName)).toEqual(["Y", "Y10R", "Y90R", "R", "R30B", "G90Y"]);
  });

  it("search keeps names containing the text and caps the chips at 400", () => {
    expect(searchFan(fan("ral"), " 9010 ").shown.map(([n]) => n)).toEqual(["RAL 9010"]);
    const ral = searchFan(fan("rald"), "RAL");
    expect(ral.shown).toHaveLength(400);
    expect(ral.total).toBe(fan("rald").length);
    expect(searchFan(fan("pantone"), "zzz").total).toBe(0);
  });

  it("names a colour from RAL Classic always, from RAL Design only while it is open", () => {
    expect(colorName([204, 6, 5], null)).toBe("RAL 3020");
    const [name, code] = buildRalDesign()[100];
    const color = изHex(code)!;
    const plain = colorName(color, null);
    expect(plain === null || !plain.startsWith("RAL 0")).toBe(true);
    expect(colorName(color, "rald")?.startsWith("RAL ") ?? false).toBe(true);
    expect(name.startsWith("RAL ")).toBe(true);
  });
});
