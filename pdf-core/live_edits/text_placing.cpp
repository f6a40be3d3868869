/*
 * Places new text objects on a page, and builds replacement text objects for existing ones,
 * through PDFium under one lock per call. Each command checks its inputs before touching the
 * document, so those refusals leave it unmarked. It then marks the document edited and makes a
 * detached text object whose font comes from placed_font_for. It appends that object to the page's
 * object list and records it with note_new_object. add_text positions the object through
 * place_new_object against the page frame. retype_text instead copies size, matrix and fill from
 * the old object and shifts the copy by kHiddenOffsetPt. Both answer the page's last object index.
 */
#include "live_edits/text_placing.h"

#include "live_edits/logged_edits.h"

#include <cmath>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "document/page_access.h"
#include "document/page_geometry.h"
#include "engine/handles.h"
#include "fonts/glyph_coverage.h"
#include "fonts/placed_fonts.h"
#include "objects/object_errors.h"
#include "objects/placement.h"
#include "plan/plan_values_check.h"
#include "text/code_points.h"
#include "text/utf16.h"

namespace tavorin::pdf {

namespace {

// PDFium's page object type code for text objects, compared against FPDFPageObj_GetType.
constexpr int kTextObjectType = 1;

// Reads the engine's last error, so it must be called straight after the failing call, before
// another engine call replaces that error; `step` labels the message.
CoreError engine_error(const PdfiumApi& api, const char* step) {
  return error_from_pdfium_text(EngineFailure::from_last_error(api.FPDF_GetLastError(), step));
}

// A zero or negative count from the engine becomes 0, so missing_page_error always gets an
// unsigned page total.
std::uint32_t page_count(const LoadedDocument& document) {
  const int count = document.api().FPDF_GetPageCount(document.handle());
  return count > 0 ? static_cast<std::uint32_t>(count) : 0;
}

// The index of the page's last object: its object count minus one, 0 when
// the engine reports none.
std::uint32_t last_object_index(const PdfiumApi& api, FPDF_PAGE page) {
  const int count = api.FPDFPage_CountObjects(page);
  return count > 0 ? static_cast<std::uint32_t>(count - 1) : 0;
}

// Makes a text object of `text` in `font`, not yet on a page; the font goes
// into the document as the placed fonts share it (kept until it closes).
std::expected<PageObjectPtr, CoreError> create_text_object(LoadedDocument& document, const TextFont& font,
                                                           float size, const std::string& text) {
  const PdfiumApi& api = document.api();
  // The font is looked up or embedded for the decoded code points of `text`; its error is passed
  // on unchanged.
  auto loaded = placed_font_for(document, font.bytes, text::decode_utf8(text));
  if (!loaded) return std::unexpected(loaded.error());
  FPDF_PAGEOBJECT object = api.FPDFPageObj_CreateTextObj(document.handle(), *loaded, size);
  if (!object) return std::unexpected(engine_error(api, "creating a text object"));
  const std::u16string wide = text::utf8_to_utf16(text);
  // Ownership is taken only once creation has succeeded; if setting the text fails, `owned`
  // destroys the object on return, so no detached object is left behind.
  PageObjectPtr owned(object, PageObjectDestroyer{&api});
  // FPDF_WIDESTRING expects NUL-terminated UTF-16, which c_str supplies; a U+0000 inside the text
  // would end it early, which is why check_text_and_font refuses one.
  if (!api.FPDFText_SetText(object, reinterpret_cast<FPDF_WIDESTRING>(wide.c_str()))) {
    return std::unexpected(engine_error(api, "setting the text"));
  }
  return owned;
}

}  // namespace

// Checks run in a fixed order, so the first failure wins: for an empty text with an empty font
// file, the empty-text error is reported.
std::expected<void, CoreError> check_text_and_font(const std::string& text, const TextFont& font) {
  if (text.empty()) return std::unexpected(CoreError::unsupported("пустая надпись"));
  if (has_nul_character(text)) return std::unexpected(nul_in_text_error());
  if (font.bytes.empty())
    return std::unexpected(CoreError::unsupported(fmt::format("файл шрифта «{}» пуст", font.name)));
  // Answers the text's code points the font lacks (empty when all are covered), or an error when
  // the font has no readable character map.
  auto missing = fonts::font_code_points(font.bytes, text);
  if (!missing) return std::unexpected(missing.error());
  if (!missing->empty()) {
    return std::unexpected(CoreError::unsupported(
        fmt::format("в шрифте «{}» нет знаков: {}", font.name, text::encode_utf8(*missing))));
  }
  return {};
}

std::expected<std::uint32_t, CoreError> add_text(OwnedDocument& owned, std::uint32_t page_index,
                                                 const std::string& text, const TextFont& font, float size_pt,
                                                 float x, float y, TextColor color) {
  // The lock is held for the whole call, so font embedding, page opening, insertion and noting all
  // happen under one lock.
  PdfiumLock lock;
  LoadedDocument& document = owned.loaded_mut();
  const PdfiumApi& api = document.api();
  // Checked before the size, so an empty text with size 0 reports the empty text.
  if (text.empty()) return std::unexpected(CoreError::unsupported("пустая надпись"));
  // An infinite size is no more usable than a zero one.
  if (!(size_pt > 0) || !std::isfinite(size_pt)) {
    return std::unexpected(CoreError::unsupported("кегль должен быть больше нуля"));
  }
  // Catches finite but huge sizes: 3e38 passes the isfinite check above and is refused here.
  if (size_pt > kMaxNewObjectSizePt) return std::unexpected(CoreError::unsupported("кегль слишком велик"));
  // Checked before the object is made: placing it would fail only once it is on the page.
  if (!std::isfinite(x) || !std::isfinite(y)) return std::unexpected(bad_position_error());
  if (auto ok = check_live_points(x, "x"); !ok) return std::unexpected(ok.error());
  if (auto ok = check_live_points(y, "y"); !ok) return std::unexpected(ok.error());
  if (auto checked = check_text_and_font(text, font); !checked) return std::unexpected(checked.error());

  // Marking comes before the first change; every failure after this point, a missing page
  // included, leaves the document marked edited.
  owned.mark_edited();
  // Read before the page is opened, so a missing-page error can name the document's page total
  // (page 2 of 1, say).
  const std::uint32_t count = page_count(document);
  // Built before the page is opened; on the early returns below, `object` still owns it and
  // destroys it.
  auto created = create_text_object(document, font, size_pt, text);
  if (!created) return std::unexpected(created.error());
  PageObjectPtr object = std::move(*created);
  if (!api.FPDFPageObj_SetFillColor(object.get(), color[0], color[1], color[2], 255)) {
    return std::unexpected(engine_error(api, "setting the fill colour"));
  }
  auto page = open_page_to_edit(lock, document, page_index);
  if (!page) return std::unexpected(missing_page_error(page.error(), page_index, count));
  const PageFrame frame = page_geometry(api, page->get());

  // release hands ownership to the page, and the page appends the object at the end of its list.
  api.FPDFPage_InsertObject(page->get(), object.release());
  // Fetched again by index as the last object, the slot InsertObject appends to; the released
  // pointer is not used after insertion.
  FPDF_PAGEOBJECT inserted =
      api.FPDFPage_GetObject(page->get(), static_cast<int>(last_object_index(api, page->get())));
  if (!inserted) return std::unexpected(engine_error(api, "finding the inserted object"));
  // On failure the object stays inserted on the page, already counted among its objects.
  if (auto placed = place_new_object(api, nullptr, frame, inserted, x, y); !placed) {
    return std::unexpected(placed.error());
  }
  // The record keeps its own copy of the font bytes, shared through a shared_ptr, together with
  // size, text and an opaque fill, for note_new_object.
  AddedObject added{.kind = AddedObject::Kind::Text,
                    .font = std::make_shared<const std::vector<std::uint8_t>>(font.bytes),
                    .font_size = size_pt,
                    .text = text,
                    .fill = {color[0], color[1], color[2], 255}};
  if (auto noted = note_new_object(lock, document, page_index, page->get(), std::move(added)); !noted) {
    return std::unexpected(noted.error());
  }
  // The page's count minus one after insertion: on a page that held four objects, the new text
  // answers 4.
  return last_object_index(api, page->get());
}

std::expected<std::uint32_t, CoreError> retype_text(OwnedDocument& owned, std::uint32_t page_index,
                                                    std::uint32_t object_index, const std::string& text,
                                                    const TextFont& font) {
  PdfiumLock lock;
  LoadedDocument& document = owned.loaded_mut();
  const PdfiumApi& api = document.api();
  if (auto checked = check_text_and_font(text, font); !checked) return std::unexpected(checked.error());

  // What the new object copies from the old one.
  const std::uint32_t count = page_count(document);
  // Defaults used when reads fail: size 0 if the font size cannot be read, opaque black for the
  // fill.
  float size = 0;
  FS_MATRIX matrix{};
  unsigned int red = 0, green = 0, blue = 0, alpha = 255;
  {
    auto page = open_page(lock, document, page_index);
    if (!page) return std::unexpected(missing_page_error(page.error(), page_index, count));
    // An index above INT32_MAX cannot be passed to the engine as an int, so it is treated like a
    // missing object.
    FPDF_PAGEOBJECT old = object_index <= static_cast<std::uint32_t>(INT32_MAX)
                              ? api.FPDFPage_GetObject(page->get(), static_cast<int>(object_index))
                              : nullptr;
    if (!old) return std::unexpected(missing_object_error(object_index));
    if (api.FPDFPageObj_GetType(old) != kTextObjectType) return std::unexpected(not_retypable_error());
    if (!api.FPDFTextObj_GetFontSize(old, &size)) size = 0;
    if (!api.FPDFPageObj_GetMatrix(old, &matrix))
      return std::unexpected(engine_error(api, "reading the matrix"));
    // A failed read, or any channel above 255 that one byte cannot hold, falls back to opaque
    // black.
    if (!api.FPDFPageObj_GetFillColor(old, &red, &green, &blue, &alpha) || red > 255 || green > 255 ||
        blue > 255 || alpha > 255) {
      red = green = blue = 0, alpha = 255;
    }
  }

  // Marked only after every read has succeeded, so the refusals above leave the document unmarked.
  owned.mark_edited();
  auto created = create_text_object(document, font, size, text);
  if (!created) return std::unexpected(created.error());
  PageObjectPtr object = std::move(*created);
  if (!api.FPDFPageObj_SetFillColor(object.get(), red, green, blue, alpha)) {
    return std::unexpected(engine_error(api, "setting the fill colour"));
  }
  if (!api.FPDFPageObj_SetMatrix(object.get(), &matrix)) {
    return std::unexpected(engine_error(api, "setting the matrix"));
  }
  // Hidden where setHidden puts objects, until the page swaps the two lines.
  api.FPDFPageObj_Transform(object.get(), 1, 0, 0, 1, 0, kHiddenOffsetPt);
  auto page = open_page_to_edit(lock, document, page_index);
  if (!page) return std::unexpected(missing_page_error(page.error(), page_index, count));
  // Appended last; the old object keeps both its index and its place on the page.
  api.FPDFPage_InsertObject(page->get(), object.release());
  AddedObject added{.kind = AddedObject::Kind::Text,
                    .font = std::make_shared<const std::vector<std::uint8_t>>(font.bytes),
                    .font_size = size,
                    .text = text,
                    .fill = {red, green, blue, alpha}};
  if (auto noted = note_new_object(lock, document, page_index, page->get(), std::move(added)); !noted) {
    return std::unexpected(noted.error());
  }
  return last_object_index(api, page->get());
}

}  // namespace tavorin::pdf
