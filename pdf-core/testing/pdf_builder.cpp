/*
 * Builds PDF text object by object. PdfBuilder keeps each object's body in a vector where index
 * plus one is the object number, and `finish` writes the bodies in order with a cross-reference
 * table of byte offsets and a trailer. `reserve` hands out a number before its body is known, so
 * objects that point at each other, such as a page and its parent, can be filled in later with
 * `set`. `add_page_tree` uses this to lay out a catalog, a page tree, two fonts and each page's
 * content and annotations. The CMap and literal helpers produce text to place inside such objects.
 */
#include "testing/pdf_builder.h"

#include <fmt/format.h>

namespace tavorin::testing {

// Numbers start at 1: the first add answers 1 and the third answers 3, which are the object
// numbers finish writes.
int PdfBuilder::add(std::string body) {
  objects_.push_back(std::move(body));
  return static_cast<int>(objects_.size());
}

// The placeholder body "null" is still a valid PDF object if set is never called for this number.
int PdfBuilder::reserve() { return add("null"); }

// `number` must come from add or reserve on this builder; 0, or a number past the last one handed
// out, indexes outside the vector.
void PdfBuilder::set(int number, std::string body) {
  objects_[static_cast<std::size_t>(number - 1)] = std::move(body);
}

// /Length counts only `data`, not the newline written before endstream, so a 5-byte "hello" gets
// "/Length 5".
int PdfBuilder::add_stream(std::string_view data, std::string_view dictionary) {
  return add(fmt::format("<< /Length {} {} >>\nstream\n{}\nendstream", data.size(), dictionary, data));
}

std::string PdfBuilder::finish(int root, std::string_view trailer_extra) const {
  std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    // The offset is taken before the "N 0 obj" line is appended, so it points at the object's
    // first byte, which is what its xref entry must hold.
    offsets.push_back(out.size());
    out += fmt::format("{} 0 obj\n{}\nendobj\n", i + 1, objects_[i]);
  }
  const std::size_t xref = out.size();
  // The section has one more entry than there are objects, because entry 0 is the free-list head
  // with generation 65535.
  out += fmt::format("xref\n0 {}\n0000000000 65535 f \n", objects_.size() + 1);
  // Each entry is a 10-digit zero-padded offset, a 5-digit generation, 'n', a space and a newline;
  // offset 15 becomes "0000000015 00000 n ".
  for (std::size_t offset : offsets) out += fmt::format("{:010} 00000 n \n", offset);
  // startxref names the byte where "xref" begins, recorded before the table was appended; /Size is
  // the object count plus one.
  out += fmt::format("trailer\n<< /Size {} /Root {} 0 R {} >>\nstartxref\n{}\n%%EOF\n", objects_.size() + 1,
                     root, trailer_extra, xref);
  return out;
}

// Numbers are taken in a fixed order: catalog, pages node, plain font, the optional ToUnicode
// stream, mapped font, one reserved number per page, then each page's annotations and content.
// With two pages and no CMap that gives catalog 1, pages 2, fonts 3 and 4, and pages 5 and 6.
PageTree add_page_tree(PdfBuilder& pdf, const std::vector<BuiltPage>& pages, std::string_view catalog_extra,
                       std::string_view to_unicode) {
  PageTree tree;
  // Both are reserved first so that pages can name their parent, and the catalog its /Pages,
  // before those bodies are written.
  tree.catalog = pdf.reserve();
  tree.pages = pdf.reserve();
  const int helvetica =
      pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  std::string mapped_font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding";
  // The CMap stream is added before the mapped font, so the font can refer to the stream's number.
  if (!to_unicode.empty()) mapped_font += fmt::format(" /ToUnicode {} 0 R", pdf.add_stream(to_unicode));
  const int mapped = pdf.add(mapped_font + " >>");
  std::string kids;
  // Reserving every page object first keeps the page numbers consecutive, ahead of the annotation
  // and content objects that the next loop adds.
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const int number = pdf.reserve();
    tree.page_numbers.push_back(number);
    kids += fmt::format("{} 0 R ", number);
  }
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const BuiltPage& page = pages[i];
    std::string annots;
    // Each annotation becomes its own object referenced from /Annots, and /Annots is left out when
    // a page has none.
    for (const std::string& annotation : page.annotations)
      annots += fmt::format("{} 0 R ", pdf.add(annotation));
    const int content = pdf.add_stream(page.content);
    // Every page lists both fonts as /F1 and /F2, whether or not its content uses them.
    pdf.set(tree.page_numbers[i],
            fmt::format("<< /Type /Page /Parent {} 0 R /MediaBox [{}] /Resources << /Font << /F1 {} 0 R "
                        "/F2 {} 0 R >> >> /Contents {} 0 R {} {} >>",
                        tree.pages, page.media_box, helvetica, mapped, content,
                        annots.empty() ? "" : "/Annots [" + annots + "]", page.extra));
  }
  // /Count is the number of pages given; no pages gives empty Kids and /Count 0.
  pdf.set(tree.pages, fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids, pages.size()));
  pdf.set(tree.catalog, fmt::format("<< /Type /Catalog /Pages {} 0 R {} >>", tree.pages, catalog_extra));
  return tree;
}

// Code points at or above 0x10000 become a UTF-16 surrogate pair. For 0x1F600, v = 0xF600, the
// high half is 0xD800 + 0x3D = 0xD83D and the low half is 0xDC00 + 0x200 = 0xDE00, written as
// "<D83DDE00>".
std::string to_unicode_cmap(const std::vector<std::pair<unsigned char, char32_t>>& mapping) {
  std::string ranges;
  for (const auto& [code, target] : mapping) {
    std::string utf16;
    if (target >= 0x10000) {
      const char32_t v = target - 0x10000;
      utf16 = fmt::format("{:04X}{:04X}", 0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF));
    } else {
      utf16 = fmt::format("{:04X}", static_cast<unsigned>(target));
    }
    // Each pair becomes one bfchar line, such as "<41> <0041>" for code 'A' mapped to U+0041.
    ranges += fmt::format("<{:02X}> <{}>\n", code, utf16);
  }
  // The bfchar count is the number of pairs, and the codespace covers every single byte from 00 to
  // FF.
  return fmt::format(
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Test-UCS def\n/CMapType 2 def\n1 begincodespacerange\n<00> <FF>\nendcodespacerange\n"
      "{} beginbfchar\n{}endbfchar\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend",
      mapping.size(), ranges);
}

// Only a backslash or a parenthesis gets a backslash put before it; every other byte, newlines
// included, passes unchanged, so "a(b)" becomes "a\(b\)".
std::string pdf_literal(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '(' || c == ')') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

}  // namespace tavorin::testing
