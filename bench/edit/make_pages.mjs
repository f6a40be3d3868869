// One-page PDFs for the edit-mode benchmark, written directly: a drawing of
// short path segments (touching in chains of one paint, so contours form) and
// a page of many small text objects in lines.
import { writeFileSync } from "node:fs";

function pdf(content, resources) {
  const objects = [
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources ${resources} /Contents 4 0 R >>`,
    `<< /Length ${Buffer.byteLength(content)} >>\nstream\n${content}\nendstream`,
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  ];
  let out = "%PDF-1.7\n";
  const offsets = [];
  objects.forEach((body, i) => {
    offsets.push(Buffer.byteLength(out));
    out += `${i + 1} 0 obj\n${body}\nendobj\n`;
  });
  const xref = Buffer.byteLength(out);
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) out += `${String(offset).padStart(10, "0")} 00000 n \n`;
  out += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return out;
}

/**
 * `count` path segments, each its own path object, in chains of `chain`
 * touching segments; every other chain has another stroke colour.
 */
export function drawingPage(path, count, chain = 50) {
  const parts = [];
  const perRow = 20;
  for (let i = 0; i < count; i++) {
    const c = Math.floor(i / chain), k = i % chain;
    const x0 = 20 + (c % perRow) * 28, y0 = 20 + Math.floor(c / perRow) * 28 % 800;
    const colour = c % 2 ? "1 0 0 RG" : "0 0 1 RG";
    // A zigzag inside a 24-point cell: segment k ends where k + 1 starts.
    const ax = x0 + (k % 12) * 2, ay = y0 + Math.floor(k / 12) * 5 + (k % 2) * 2;
    const bx = ax + 2, by = y0 + Math.floor((k + 1) / 12) * 5 + ((k + 1) % 2) * 2;
    parts.push(`${colour} 0.5 w ${ax} ${ay} m ${bx} ${by} l S`);
  }
  writeFileSync(path, pdf(parts.join("\n"), "<< >>"));
}

/** A 500-segment contour of one paint in the middle of an otherwise small drawing. */
export function bigContourPage(path, members = 500) {
  const parts = [];
  let x = 100, y = 700;
  for (let k = 0; k < members; k++) {
    // A serpentine: 49 steps across, one step up, and back.
    const row = Math.floor(k / 50);
    const [nx, ny] = k % 50 === 49 ? [x, y + 8] : [x + (row % 2 ? -8 : 8), y];
    parts.push(`0 0.4 0 RG 1 w ${x} ${y} m ${nx} ${ny} l S`);
    [x, y] = [nx, ny];
  }
  writeFileSync(path, pdf(parts.join("\n"), "<< >>"));
}

/** `count` text objects of two or three letters, in lines of 12 words. */
export function textPage(path, count) {
  const parts = [];
  const words = ["ab", "cde", "fg", "hij", "kl"];
  for (let i = 0; i < count; i++) {
    const line = Math.floor(i / 12), col = i % 12;
    const x = 30 + col * 45, y = 810 - (line % 78) * 10;
    parts.push(`BT /F1 8 Tf ${x} ${y} Td (${words[i % words.length]}) Tj ET`);
  }
  writeFileSync(path, pdf(parts.join("\n"), "<< /Font << /F1 5 0 R >> >>"));
}
