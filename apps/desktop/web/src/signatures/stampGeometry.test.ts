import { describe, expect, it } from "vitest";
import { signatureBox, stampHeight, textBox } from "./stampGeometry";

const A4 = { width: 595, height: 842 };

describe("stamp geometry", () => {
  const picture = { width: 400, height: 200 };

  it("a signature clicked at the centre of an A4 page is 70 mm wide and centred there", () => {
    const box = signatureBox(picture, { x: 0.5, y: 0.5 }, A4);
    const width = (70 * 72) / 25.4 / 595;
    expect(box.width).toBeCloseTo(width, 6);
    expect(box.width).toBeCloseTo(0.333, 3);
    const height = stampHeight(box.width, picture, A4);
    expect(height).toBeCloseTo(((width * 200) / 400) * (595 / 842), 6);
    expect(box.x + box.width / 2).toBeCloseTo(0.5, 6);
    expect(box.y + height / 2).toBeCloseTo(0.5, 6);
  });

  it("a click near the left edge puts the stamp's left edge at 0; a narrow page caps it at 0.9; no size means A4", () => {
    expect(signatureBox(picture, { x: 0.05, y: 0.5 }, A4).x).toBe(0);
    expect(signatureBox(picture, { x: 0.5, y: 0.5 }, { width: 100, height: 100 }).width).toBe(0.9);
    expect(signatureBox(picture, { x: 0.5, y: 0.5 }, null)).toEqual(signatureBox(picture, { x: 0.5, y: 0.5 }, A4));
  });

  it("typed text keeps its size in points with its upper-left corner at the click", () => {
    const answered = { width: 800, height: 124 };
    const box = textBox(answered, { x: 0.2, y: 0.8 }, A4);
    expect(box.width * 595).toBeCloseTo(200, 6);
    expect(box.y + stampHeight(box.width, answered, A4)).toBeCloseTo(0.8, 6);
    expect(textBox({ width: 8000, height: 124 }, { x: 0.2, y: 0.8 }, A4).width).toBe(1);
    expect(textBox(answered, { x: 0.2, y: 0.01 }, A4).y).toBe(0);
  });
});
