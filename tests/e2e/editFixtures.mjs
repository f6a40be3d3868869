// A page the edit-mode tests make for themselves: two lines of one font and
// size, a short one above a longer one, and a rule one point thick.
import { assemblePdf } from "./signatureFixtures.mjs";

const stream = (data) => `<< /Length ${data.length} >>\nstream\n${data}\nendstream`;

/** Letter size; "Upper note" at (100, 600), "Lower line that runs longer" at (100, 500), both Helvetica 14; the rule 300 × 1 at (100, 680), above them. */
export function linesAndRulePdf() {
  const content = [
    "BT /F1 14 Tf 100 600 Td (Upper note) Tj ET",
    "BT /F1 14 Tf 100 500 Td (Lower line that runs longer) Tj ET",
    "0 0 0 rg 100 680 300 1 re f",
  ].join("\n");
  return assemblePdf([
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
    stream(content),
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
  ]);
}
