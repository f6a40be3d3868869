// A small PDF writer for the self-test's own documents: objects in order,
// a cross-reference table and a trailer, every line ending in one line feed.

/** An object's text, or a stream given by its content. */
export type TinyObject = string | { stream: string };

export function tinyPdf(objects: readonly TinyObject[]): Uint8Array {
  let text = "%PDF-1.4\n";
  const offsets: number[] = [];
  objects.forEach((object, i) => {
    offsets.push(text.length);
    text += `${i + 1} 0 obj\n`;
    if (typeof object === "string") text += object + "\n";
    else text += `<< /Length ${object.stream.length} >>\nstream\n${object.stream}\nendstream\n`;
    text += "endobj\n";
  });
  const xref = text.length;
  text += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) text += String(offset).padStart(10, "0") + " 00000 n \n";
  text += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}

const FONT = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
const page = (box: string, contents: number, font: number) =>
  `<< /Type /Page /Parent 2 0 R /MediaBox [${box}] /Contents ${contents} 0 R /Resources << /Font << /F1 ${font} 0 R >> >> >>`;

/** Two pages of 300 x 400 points reading "One" and "Two". */
export const TEST_DOCUMENT_A: readonly TinyObject[] = [
  "<< /Type /Catalog /Pages 2 0 R >>",
  "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
  page("0 0 300 400", 4, 7),
  { stream: "BT /F1 24 Tf 40 300 Td (One) Tj ET" },
  page("0 0 300 400", 6, 7),
  { stream: "BT /F1 24 Tf 40 300 Td (Two) Tj ET" },
  FONT,
];

/** One page whose media box is centred on the origin. */
export const TEST_DOCUMENT_B: readonly TinyObject[] = [
  "<< /Type /Catalog /Pages 2 0 R >>",
  "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
  page("-150 -200 150 200", 4, 5),
  { stream: "BT /F1 24 Tf -130 -170 Td (Revit) Tj ET" },
  FONT,
];
