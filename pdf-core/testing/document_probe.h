// Reading generated PDF bytes back through the engine in tests: open them,
// extract a page's text, list a page's annotations, save a document.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/owned_document.h"
#include "geometry/pdf_rect.h"

namespace tavorin::testing {

// The bytes opened as an in-memory document; the test fails (throws) when
// the engine refuses them.
std::unique_ptr<pdf::OwnedDocument> open_pdf_bytes(std::vector<std::uint8_t> bytes);

// The own rotation of every page (0, 90, 180 or 270), in page order.
std::vector<std::uint32_t> all_page_rotations(const pdf::OwnedDocument& document);

// The text of page `index` as the engine extracts it, UTF-8.
std::string page_text(const pdf::OwnedDocument& document, std::uint32_t index);

// One annotation of a page as read back through the engine.
struct AnnotationProbe {
  int subtype = 0;
  pdf::PdfRect rect;   // "Rect"
  float opacity = -1;  // "CA", -1 when absent
  std::string contents;
  std::string default_appearance;  // "DA"
  bool has_appearance = false;
  std::string appearance;  // the normal appearance's content
  int flags = 0;           // "F"
  std::vector<std::vector<FS_POINTF>> ink_list;
};
std::vector<AnnotationProbe> page_annotations(const pdf::OwnedDocument& document, std::uint32_t index);

// The document saved as a whole file (what apply_plan would write).
std::vector<std::uint8_t> saved_bytes(const pdf::OwnedDocument& document);

// The document saved, and the annotations of page `index` read back from the
// saved bytes.
struct SavedAnnotations {
  std::vector<std::uint8_t> bytes;
  std::vector<AnnotationProbe> annotations;
};
SavedAnnotations save_and_read_annotations(const pdf::OwnedDocument& document, std::uint32_t index);

}  // namespace tavorin::testing
