/*
 * Builds the blank page through PdfWriter: an empty content stream is object 1 and the page is
 * object 2, then write_pdf adds the catalog as 3 and the page tree as 4.
 */
#include "sample/blank_document.h"

#include <fmt/format.h>

#include "sample/pdf_writer.h"

namespace tavorin::pdf {

namespace {

// Not a number passes unchanged, as no comparison holds for it.
float clamp_side(float side) {
  if (side < kBlankMinSide) return kBlankMinSide;
  if (side > kBlankMaxSide) return kBlankMaxSide;
  return side;
}

}  // namespace

std::vector<std::uint8_t> blank_document(float width, float height) {
  PdfWriter writer;
  const auto content = writer.reserve_object();
  writer.attach_stream(content, "");
  // The doubled braces are fmt's escape and leave the literal {PAGES} placeholder for write_pdf.
  const auto page = writer.add_object(
      fmt::format("<< /Type /Page /Parent {{PAGES}} 0 R /MediaBox [0 0 {:.2f} {:.2f}] /Resources << >> "
                  "/Contents {} 0 R >>",
                  clamp_side(width), clamp_side(height), content));
  const PdfWriter::ObjectNumber pages[] = {page};
  return std::move(writer).write_pdf(pages, 1);
}

}  // namespace tavorin::pdf
