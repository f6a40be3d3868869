// Files the signature and form tests make for themselves: a photographed
// handwritten signature (blue ink strokes on uneven paper) as a PNG, and a
// one-page form with a three-button radio group, a check box and a text field.
import { deflateSync } from "node:zlib";

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

/** An RGB PNG of `width` × `height`; `pixel(x, y)` gives [r, g, b]. */
export function png(width, height, pixel) {
  const rows = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++) {
    const row = y * (width * 3 + 1);
    for (let x = 0; x < width; x++) rows.set(pixel(x, y), row + 1 + x * 3);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", header), chunk("IDAT", deflateSync(rows)), chunk("IEND", Buffer.alloc(0))]);
}

/**
 * A photo of a signature: greyish paper lit unevenly, with a pen line that
 * loops across it like a handwritten name.
 */
export function signaturePhoto(width = 1200, height = 500) {
  const ink = new Uint8Array(width * height);
  const pen = Math.max(3, Math.round(width / 250));
  const dot = (cx, cy) => {
    for (let dy = -pen; dy <= pen; dy++)
      for (let dx = -pen; dx <= pen; dx++) {
        const x = Math.round(cx + dx);
        const y = Math.round(cy + dy);
        if (dx * dx + dy * dy <= pen * pen && x >= 0 && y >= 0 && x < width && y < height) ink[y * width + x] = 1;
      }
  };
  for (let i = 0; i <= 4000; i++) {
    const s = i / 4000;
    const x = width * (0.1 + 0.8 * s) + Math.sin(s * 40) * width * 0.03;
    const y = height * (0.5 + 0.25 * Math.sin(s * 17) * Math.cos(s * 5));
    dot(x, y);
  }
  for (let i = 0; i <= 800; i++) dot(width * (0.15 + 0.7 * (i / 800)), height * 0.8);
  return png(width, height, (x, y) => {
    const light = 215 + Math.round(25 * (x / width)) - Math.round(10 * (y / height)) + ((x * 7 + y * 13) % 5);
    return ink[y * width + x] ? [25, 35, 120] : [light, light - 2, light - 8];
  });
}

/** Joins PDF objects (numbered from 1) into a file with a cross-reference table. */
export function assemblePdf(objects) {
  let out = "%PDF-1.7\n";
  const offsets = [];
  objects.forEach((body, i) => {
    offsets.push(Buffer.byteLength(out, "latin1"));
    out += `${i + 1} 0 obj\n${body}\nendobj\n`;
  });
  const xref = Buffer.byteLength(out, "latin1");
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) out += `${String(offset).padStart(10, "0")} 00000 n \n`;
  out += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(out, "latin1");
}

const stream = (dictionary, data) => `<< ${dictionary} /Length ${data.length} >>\nstream\n${data}\nendstream`;

/**
 * A form: text field "fio" (at 100..400 × 700..720), check box "agree", and
 * the radio group "size" with buttons S, M and L (at x 100, 150, 200, y 600).
 */
export function formPdf() {
  const box = "/Type /XObject /Subtype /Form /BBox [0 0 15 15]";
  const radio = (value, x) =>
    `<< /Type /Annot /Subtype /Widget /Parent 6 0 R /AS /Off /AP << /N << /${value} 11 0 R /Off 12 0 R >> >> ` +
    `/MK << /CA (l) >> /Rect [${x} 600 ${x + 15} 615] /P 3 0 R /F 4 >>`;
  return assemblePdf([
    "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 7 0 R >> >> >> >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << >> /Annots [4 0 R 5 0 R 8 0 R 9 0 R 10 0 R] >>",
    "<< /Type /Annot /Subtype /Widget /FT /Tx /T (fio) /V () /DA (/Helv 14 Tf 0 g) /Rect [100 700 400 720] /P 3 0 R /F 4 >>",
    "<< /Type /Annot /Subtype /Widget /FT /Btn /T (agree) /V /Off /AS /Off /AP << /N << /On 11 0 R /Off 12 0 R >> >> /MK << /CA (4) >> /Rect [100 650 115 665] /P 3 0 R /F 4 >>",
    "<< /FT /Btn /Ff 49152 /T (size) /V /Off /Kids [8 0 R 9 0 R 10 0 R] >>",
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    radio("S", 100),
    radio("M", 150),
    radio("L", 200),
    stream(box, "0 0 0 rg 0 0 15 15 re f"),
    stream(box, ""),
  ]);
}

/** A form of `count` text fields "f0", "f1", ..., each its own widget, 60 to a page. */
export function largeFormPdf(count) {
  const perPage = 60;
  const pages = Math.ceil(count / perPage);
  // 1 catalog, 2 pages, 3 font, then each page followed by its fields.
  const objects = ["", "", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"];
  const pageRefs = [];
  const fieldRefs = [];
  for (let p = 0; p < pages; p++) {
    const pageId = objects.length + 1;
    objects.push("");
    pageRefs.push(`${pageId} 0 R`);
    const annots = [];
    for (let i = p * perPage; i < Math.min(count, (p + 1) * perPage); i++) {
      const slot = i % perPage;
      const x = 40 + (slot % 3) * 180;
      const y = 740 - Math.floor(slot / 3) * 34;
      const id = objects.length + 1;
      objects.push(
        `<< /Type /Annot /Subtype /Widget /FT /Tx /T (f${i}) /V (answer ${i}) /DA (/Helv 10 Tf 0 g) ` +
          `/Rect [${x} ${y} ${x + 150} ${y + 20}] /P ${pageId} 0 R /F 4 >>`,
      );
      annots.push(`${id} 0 R`);
      fieldRefs.push(`${id} 0 R`);
    }
    objects[pageId - 1] =
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /Helv 3 0 R >> >> /Annots [${annots.join(" ")}] >>`;
  }
  objects[0] = `<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [${fieldRefs.join(" ")}] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 3 0 R >> >> >> >>`;
  objects[1] = `<< /Type /Pages /Kids [${pageRefs.join(" ")}] /Count ${pages} >>`;
  return assemblePdf(objects);
}
