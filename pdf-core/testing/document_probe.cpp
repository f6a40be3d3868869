#include "testing/document_probe.h"

#include <stdexcept>

#include "document/page_access.h"

namespace tavorin::testing {

namespace {

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::unique_ptr<pdf::OwnedDocument> open_pdf_bytes(std::vector<std::uint8_t> bytes) {
  auto opened = pdf::open_owned_document(pdf::ByteSource{std::move(bytes), "probe.pdf"});
  if (!opened) throw std::runtime_error("engine refused the bytes: " + opened.error().display());
  return std::move(*opened);
}

std::string page_text(const pdf::OwnedDocument& document, std::uint32_t index) {
  pdf::PdfiumLock lock;
  const pdf::LoadedDocument& loaded = document.loaded();
  const pdf::PdfiumApi& api = loaded.api();
  auto page = pdf::open_page(lock, loaded, index);
  if (!page) throw std::runtime_error("page does not open: " + page.error().display());
  FPDF_TEXTPAGE text_page = api.FPDFText_LoadPage(page->get());
  if (!text_page) throw std::runtime_error("no text page");
  const int count = api.FPDFText_CountChars(text_page);
  std::vector<unsigned short> units(static_cast<std::size_t>(count) + 1, 0);
  const int written = count > 0 ? api.FPDFText_GetText(text_page, 0, count, units.data()) : 0;
  api.FPDFText_ClosePage(text_page);
  std::string out;
  // The count written includes the terminating zero.
  for (int i = 0; i < written; ++i) {
    char32_t c = units[static_cast<std::size_t>(i)];
    if (c == 0) break;
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < written) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[static_cast<std::size_t>(++i)] - 0xDC00);
    }
    append_utf8(out, c);
  }
  return out;
}

}  // namespace tavorin::testing
