/*
 * Reads documents back through the engine for tests and throws std::runtime_error at any failed
 * step. Engine calls are made under a PdfiumLock. Text from the engine comes as UTF-16 units and
 * is turned into UTF-8. saved_bytes writes the document into an in-memory buffer;
 * save_and_read_annotations reopens those bytes through open_pdf_bytes, so the annotations are
 * read from a fresh load of the saved file.
 */
#include "testing/document_probe.h"

#include <stdexcept>

#include "compose/save_document.h"
#include "document/page_access.h"
#include "document/page_rotations.h"
#include "engine/handles.h"
#include "text/code_points.h"

namespace tavorin::testing {

std::unique_ptr<pdf::OwnedDocument> open_pdf_bytes(std::vector<std::uint8_t> bytes) {
  auto opened = pdf::open_owned_document(pdf::ByteSource{std::move(bytes), "probe.pdf"});
  if (!opened) throw std::runtime_error("engine refused the bytes: " + opened.error().display());
  return std::move(*opened);
}

std::vector<std::uint32_t> all_page_rotations(const pdf::OwnedDocument& document) {
  std::vector<std::uint32_t> pages;
  {
    pdf::PdfiumLock lock;
    // Every index from 0 to the page count minus 1 is listed, so every page's rotation is asked
    // for.
    for (std::uint32_t i = 0; i < pdf::page_count(lock, document.loaded()); ++i) pages.push_back(i);
  }
  // The lock's scope has already ended when page_rotations is called.
  auto rotations = pdf::page_rotations(document, pages);
  if (!rotations) throw std::runtime_error("rotations unread: " + rotations.error().display());
  return *rotations;
}

std::string page_text(const pdf::OwnedDocument& document, std::uint32_t index) {
  pdf::PdfiumLock lock;
  const pdf::LoadedDocument& loaded = document.loaded();
  const pdf::PdfiumApi& api = loaded.api();
  auto page = pdf::open_page(lock, loaded, index);
  if (!page) throw std::runtime_error("page does not open: " + page.error().display());
  const pdf::TextPagePtr text_page = pdf::load_text_page(api, page->get());
  if (!text_page) throw std::runtime_error("no text page");
  const int count = api.FPDFText_CountChars(text_page.get());
  // One unit more than the character count leaves room for the terminating zero.
  std::vector<unsigned short> units(static_cast<std::size_t>(count) + 1, 0);
  // A page with no characters skips the call, so written stays 0 and the text is empty.
  const int written = count > 0 ? api.FPDFText_GetText(text_page.get(), 0, count, units.data()) : 0;
  std::string out;
  // The count written includes the terminating zero.
  for (int i = 0; i < written; ++i) {
    char32_t c = units[static_cast<std::size_t>(i)];
    if (c == 0) break;
    // A high surrogate combines with the next unit: 0xD83D followed by 0xDE00 gives 0x1F600.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < written) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[static_cast<std::size_t>(++i)] - 0xDC00);
    }
    text::append_utf8(out, c);
  }
  return out;
}

namespace {

std::string annotation_string(const pdf::PdfiumApi& api, FPDF_ANNOTATION annotation, const char* key) {
  // The first call passes no buffer and only asks for the byte length, terminator included; a
  // result of 2 or fewer leaves the string empty.
  const unsigned long bytes = api.FPDFAnnot_GetStringValue(annotation, key, nullptr, 0);
  if (bytes <= 2) return {};
  std::vector<unsigned short> units(bytes / 2, 0);
  api.FPDFAnnot_GetStringValue(annotation, key, units.data(), bytes);
  std::string out;
  // The last unit is the terminator and is left out.
  for (std::size_t i = 0; i + 1 < units.size(); ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 2 < units.size())
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    text::append_utf8(out, c);
  }
  return out;
}

}  // namespace

std::vector<AnnotationProbe> page_annotations(const pdf::OwnedDocument& document, std::uint32_t index) {
  pdf::PdfiumLock lock;
  const pdf::PdfiumApi& api = document.loaded().api();
  auto page = pdf::open_page(lock, document.loaded(), index);
  if (!page) throw std::runtime_error("page does not open: " + page.error().display());
  std::vector<AnnotationProbe> out;
  const int count = api.FPDFPage_GetAnnotCount(page->get());
  for (int i = 0; i < count; ++i) {
    // AnnotationCloser is given the handle for this loop iteration.
    pdf::AnnotationPtr annotation(api.FPDFPage_GetAnnot(page->get(), i), pdf::AnnotationCloser{&api});
    AnnotationProbe probe;
    probe.subtype = api.FPDFAnnot_GetSubtype(annotation.get());
    FS_RECTF rect{};
    api.FPDFAnnot_GetRect(annotation.get(), &rect);
    probe.rect = {rect.left, rect.bottom, rect.right, rect.top};
    api.FPDFAnnot_GetNumberValue(annotation.get(), "CA", &probe.opacity);
    probe.contents = annotation_string(api, annotation.get(), "Contents");
    probe.default_appearance = annotation_string(api, annotation.get(), "DA");
    // More than 2 bytes means there is a normal appearance beyond its terminator.
    probe.has_appearance =
        api.FPDFAnnot_GetAP(annotation.get(), pdf::engine_const::kAppearanceNormal, nullptr, 0) > 2;
    const unsigned long ap_bytes =
        api.FPDFAnnot_GetAP(annotation.get(), pdf::engine_const::kAppearanceNormal, nullptr, 0);
    if (ap_bytes > 2) {
      std::vector<unsigned short> units(ap_bytes / 2, 0);
      api.FPDFAnnot_GetAP(annotation.get(), pdf::engine_const::kAppearanceNormal, units.data(), ap_bytes);
      // Units are appended one at a time, without surrogate pairing, and the terminator is left
      // out.
      for (std::size_t u = 0; u + 1 < units.size(); ++u) text::append_utf8(probe.appearance, units[u]);
    }
    probe.flags = api.FPDFAnnot_GetFlags(annotation.get());
    const unsigned long strokes = api.FPDFAnnot_GetInkListCount(annotation.get());
    for (unsigned long s = 0; s < strokes; ++s) {
      // The first call asks for stroke s's point count, and the second call fills that many
      // points.
      const unsigned long n = api.FPDFAnnot_GetInkListPath(annotation.get(), s, nullptr, 0);
      std::vector<FS_POINTF> points(n);
      api.FPDFAnnot_GetInkListPath(annotation.get(), s, points.data(), n);
      probe.ink_list.push_back(std::move(points));
    }
    out.push_back(std::move(probe));
  }
  return out;
}

std::vector<std::uint8_t> saved_bytes(const pdf::OwnedDocument& document) {
  pdf::PdfiumLock lock;
  pdf::BufferWriter buffer;
  if (auto saved = pdf::save_document_to_writer(lock, document.loaded(), buffer); !saved) {
    throw std::runtime_error("save failed: " + saved.error().display());
  }
  return std::move(buffer.bytes());
}

SavedAnnotations save_and_read_annotations(const pdf::OwnedDocument& document, std::uint32_t index) {
  SavedAnnotations out;
  out.bytes = saved_bytes(document);
  // The reopened document lasts only for this statement; the probes keep the strings and points
  // that were read.
  out.annotations = page_annotations(*open_pdf_bytes(out.bytes), index);
  return out;
}

}  // namespace tavorin::testing
