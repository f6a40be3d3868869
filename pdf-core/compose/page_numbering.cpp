/*
 * Writes page-number labels onto a document through the PDFium engine, either straight into page
 * content or as overlay records that are drawn later. number_labels turns the numbering template
 * into one label per numbered page. number_pages then picks Helvetica or an embedded Unicode font
 * from what those labels print. For each label it builds a text object, has place_number measure
 * and place it, inserts it and regenerates that page. numbers_as_overlays stays in Helvetica,
 * places each object on the page only to learn its final matrix and box, and records these in
 * PageOverlays through add_number_overlay.
 */
#include "compose/page_numbering.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "compose/page_overlays.h"
#include "document/page_access.h"
#include "document/page_geometry.h"
#include "engine/handles.h"
#include "fonts/font_file_loading.h"
#include "fonts/font_subset.h"
#include "objects/object_bounds.h"
#include "objects/placement.h"
#include "platform/platform_values.h"
#include "text/code_points.h"
#include "text/utf16.h"

namespace tavorin::pdf {

namespace {

// Turns an engine step that gave no detail into a CoreError naming that step, so a failure tells
// which stage refused.
CoreError step_failed(const char* step) { return error_from_pdfium_text(EngineFailure::unknown(step)); }

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement is never scanned again; replacing
  // "{n}" by "3" in "{n}/{n}" gives "3/3".
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Helvetica holds only a single-byte encoding: a label with other characters
// (a Russian "Стр. 2") would come out as other letters.
bool fits_helvetica(const std::string& label) {
  // Checks UTF-16 units rather than UTF-8 bytes, so é (U+00E9, two UTF-8 bytes) is one unit that
  // fits, while С (U+0421) does not.
  const std::u16string wide = text::utf8_to_utf16(label);
  return std::all_of(wide.begin(), wide.end(), [](char16_t unit) { return unit <= 0xFF; });
}

// Helvetica, or for labels it cannot show the first installed Unicode font
// (Helvetica's metrics first), embedded in a cut holding only the labels'
// characters (the whole font when it cannot be cut); Helvetica when none is
// installed. The font is closed with the document.
std::expected<FPDF_FONT, CoreError> load_number_font(LoadedDocument& document, bool labels_fit_helvetica,
                                                     const std::u32string& characters) {
  const PdfiumApi& api = document.api();
  // Candidate fonts are tried only when some label falls outside Helvetica's range, in the
  // platform's listed order; a file that cannot be read, or that the engine refuses, is skipped
  // for the next one.
  if (!labels_fit_helvetica) {
    for (const auto& path : platform::outline_text_font_candidates()) {
      auto file = fonts::load_font_file(path.string());
      if (!file) continue;
      // The cut keeps only the labels' code points; if subsetting fails, the whole file is
      // embedded instead.
      auto cut = fonts::subset_font(file->bytes, characters);
      const std::vector<std::uint8_t>& embedded = cut ? *cut : file->bytes;
      FPDF_FONT font =
          api.FPDFText_LoadFont(document.handle(), embedded.data(),
                                static_cast<std::uint32_t>(embedded.size()), engine_const::kFontTrueType, 1);
      if (!font) continue;
      // The document keeps the handle, so the font outlives this call and every page using it.
      document.keep_font(font);
      return font;
    }
  }
  // Reached for labels that fit Helvetica and also when no candidate font could be loaded.
  FPDF_FONT font = api.FPDFText_LoadStandardFont(document.handle(), "Helvetica");
  if (!font) return std::unexpected(step_failed("loading Helvetica"));
  document.keep_font(font);
  return font;
}

// The displayed lower-left corner of a w x h box at `place`, `margin` points from the edges.
std::pair<float, float> number_position(NumberPlace place, float margin, float page_w, float page_h, float w,
                                        float h) {
  // Example: a 600 x 400 page, margin 20 and a 30 x 10 box give left 20, centre 285, right 550,
  // top 370 and bottom 20; right and top subtract the box size because x and y are its lower-left
  // corner.
  const float left = margin;
  const float centre = (page_w - w) * 0.5f;
  const float right = (page_w - margin) - w;
  const float top = (page_h - margin) - h;
  const float bottom = margin;
  switch (place) {
    case NumberPlace::TopLeft: return {left, top};
    case NumberPlace::TopCenter: return {centre, top};
    case NumberPlace::TopRight: return {right, top};
    case NumberPlace::BottomLeft: return {left, bottom};
    case NumberPlace::BottomCenter: return {centre, bottom};
    case NumberPlace::BottomRight: return {right, bottom};
  }
  // Reached only for a place value outside the six listed, and falls back to bottom-left.
  return {left, bottom};
}

// The page a number goes on, or the plan's page error.
std::expected<PagePtr, CoreError> numbered_page(std::expected<PagePtr, CoreError> page, std::uint32_t index,
                                                std::uint64_t page_count) {
  // A failed open becomes the plan's missing-page error, with the count clamped to UINT32_MAX so a
  // larger 64-bit count cannot wrap in the cast.
  if (page) return page;
  return std::unexpected(missing_page_error(
      page.error(), index, static_cast<std::uint32_t>(std::min<std::uint64_t>(page_count, UINT32_MAX))));
}

std::expected<void, CoreError> number_page(const PdfiumLock& lock, LoadedDocument& document, FPDF_FONT font,
                                           const Numbering& numbering, const std::string& label,
                                           std::uint32_t index, std::uint64_t page_count) {
  const PdfiumApi& api = document.api();
  // The smart pointer owns the object until it is inserted, so every early return below destroys
  // it instead of leaving it unattached.
  PageObjectPtr text(api.FPDFPageObj_CreateTextObj(document.handle(), font, numbering.size_pt),
                     PageObjectDestroyer{&api});
  if (!text) return std::unexpected(step_failed("creating the number's text object"));
  const std::u16string wide = text::utf8_to_utf16(label);
  // The engine reads the NUL-terminated UTF-16 buffer of `wide`, which lives until the end of this
  // function.
  if (!api.FPDFText_SetText(text.get(), reinterpret_cast<FPDF_WIDESTRING>(wide.c_str()))) {
    return std::unexpected(step_failed("setting the number's text"));
  }
  if (!api.FPDFPageObj_SetFillColor(text.get(), numbering.color.red, numbering.color.green,
                                    numbering.color.blue, 255)) {
    return std::unexpected(step_failed("setting the number's colour"));
  }
  // Measured and placed before it joins the page, which is then written once.
  auto page = numbered_page(open_page(lock, document, index), index, page_count);
  if (!page) return std::unexpected(page.error());
  if (auto placed = place_number(api, numbering, page->get(), text.get()); !placed) return placed;
  api.FPDFPage_InsertObject(page->get(), text.release());  // the page owns it now
  // Each numbered page gets its content regenerated right after its one new object is inserted.
  return regenerate_page_content(api, page->get());
}

}  // namespace

// Measures the object as already built (font, size and text) before choosing a spot, because the
// right and top places subtract the box's width and height; the position is in displayed page
// terms and is handed to place_new_object together with the page frame.
std::expected<void, CoreError> place_number(const PdfiumApi& api, const Numbering& numbering, FPDF_PAGE page,
                                            FPDF_PAGEOBJECT text) {
  const PageFrame frame = page_geometry(api, page);
  const auto box = page_object_bounds(api, text);
  if (!box) return std::unexpected(step_failed("reading the number's box"));
  const auto [x, y] = number_position(numbering.place, numbering.margin_pt, frame.displayed_width(),
                                      frame.displayed_height(), box->width(), box->height());
  return place_new_object(api, nullptr, frame, text, x, y);
}

std::vector<std::pair<std::uint32_t, std::string>> number_labels(const Numbering& numbering,
                                                                 std::uint64_t page_count) {
  // Unsigned arithmetic wraps, as the numbers are u64 on the wire.
  const std::uint64_t total = (numbering.to - numbering.from) + numbering.start;
  std::vector<std::pair<std::uint32_t, std::string>> labels;
  for (std::uint64_t i = 0; i < page_count; ++i) {
    // The value of `to` may exceed page_count; a run past the end labels only existing pages,
    // while the total still counts the whole run (0..99 on 3 pages prints "1/100").
    if (i < numbering.from || i > numbering.to) continue;
    // start - from wraps when start < from and adding i wraps back: with from 2 and start 1, page
    // 2 gets 1 and page 3 gets 2.
    const std::uint64_t n = i + (numbering.start - numbering.from);
    // A template with neither placeholder prints as it stands on every numbered page, such as
    // "Draft".
    std::string label = replace_all(replace_all(numbering.format, "{n}", fmt::format("{}", n)), "{всего}",
                                    fmt::format("{}", total));
    // An empty result, such as from an empty template, gives the page no entry, so that page is
    // left untouched.
    if (!label.empty()) labels.emplace_back(static_cast<std::uint32_t>(i), std::move(label));
  }
  return labels;
}

// Uses helvetica_bytes, which is stricter than fits_helvetica because it also rejects control
// characters and 0x7F..0x9F; this matches what numbers_as_overlays demands of each label.
bool numbers_fit_helvetica(const Numbering& numbering, std::uint64_t page_count) {
  const auto labels = number_labels(numbering, page_count);
  return std::all_of(labels.begin(), labels.end(), [](const auto& entry) {
    return helvetica_bytes(text::utf8_to_utf16(entry.second)).has_value();
  });
}

std::expected<void, CoreError> numbers_as_overlays(const PdfiumLock& lock, LoadedDocument& document,
                                                   const Numbering& numbering, std::uint64_t page_count,
                                                   PageOverlays& overlays) {
  // The size is checked before any font loads, so a zero or negative size leaves the document as
  // it was.
  if (numbering.size_pt <= 0)
    return std::unexpected(CoreError::unsupported("кегль номера должен быть больше нуля"));
  const PdfiumApi& api = document.api();
  // One Helvetica handle, kept by the document, serves every label.
  FPDF_FONT font = api.FPDFText_LoadStandardFont(document.handle(), "Helvetica");
  if (!font) return std::unexpected(step_failed("loading Helvetica"));
  document.keep_font(font);
  for (auto& [index, label] : number_labels(numbering, page_count)) {
    std::u16string wide = text::utf8_to_utf16(label);
    auto bytes = helvetica_bytes(wide);
    // One label outside Helvetica's bytes ends the whole call; overlays already added for earlier
    // pages stay in `overlays`.
    if (!bytes)
      return std::unexpected(CoreError::unsupported("номер страницы нельзя написать шрифтом Helvetica"));
    // The engine measures and places the number as it would draw it; only
    // its final matrix is kept.
    PageObjectPtr text(api.FPDFPageObj_CreateTextObj(document.handle(), font, numbering.size_pt),
                       PageObjectDestroyer{&api});
    if (!text || !api.FPDFText_SetText(text.get(), reinterpret_cast<FPDF_WIDESTRING>(wide.c_str()))) {
      return std::unexpected(step_failed("setting the number's text"));
    }
    // The text object stays owned here and is destroyed at the end of each loop pass; only its
    // placed matrix and box travel in the overlay.
    auto added =
        add_number_overlay(lock, document, numbering, index, page_count, text.get(),
                           OverlayText{.text = std::move(wide), .codes = std::move(*bytes)}, overlays);
    if (!added) return added;
  }
  return {};
}

std::expected<void, CoreError> add_number_overlay(const PdfiumLock& lock, LoadedDocument& document,
                                                  const Numbering& numbering, std::uint32_t index,
                                                  std::uint64_t page_count, FPDF_PAGEOBJECT text,
                                                  OverlayText overlay, PageOverlays& overlays) {
  const PdfiumApi& api = document.api();
  // The object is never inserted into this page, so the page's content stays as it was; the page
  // supplies only its frame.
  auto page = numbered_page(open_page_to_read(lock, document, index), index, page_count);
  if (!page) return std::unexpected(page.error());
  if (auto placed = place_number(api, numbering, page->get(), text); !placed) return placed;
  FS_MATRIX matrix{};
  const auto box = page_object_bounds(api, text);
  // Bounds are read after placing, so the box lies in page space at the final spot; both the
  // matrix and the box must be readable.
  if (!api.FPDFPageObj_GetMatrix(text, &matrix) || !box)
    return std::unexpected(step_failed("placing the number"));
  overlay.size_pt = numbering.size_pt;
  overlay.color = numbering.color;
  // The six FS_MATRIX entries are copied in a..f order; draw turns them back with fs_matrix.
  overlay.matrix = {matrix.a, matrix.b, matrix.c, matrix.d, matrix.e, matrix.f};
  overlay.box = *box;
  overlays.add(index, std::move(overlay));
  return {};
}

std::expected<void, CoreError> number_pages(const PdfiumLock& lock, LoadedDocument& document,
                                            const Numbering& numbering, std::uint64_t page_count) {
  if (numbering.size_pt <= 0)
    return std::unexpected(CoreError::unsupported("кегль номера должен быть больше нуля"));
  const auto labels = number_labels(numbering, page_count);
  // The font is chosen by what is printed, not by the template: "{n} / {всего}" prints "1 / 2".
  const bool fit = std::all_of(labels.begin(), labels.end(),
                               [](const auto& entry) { return fits_helvetica(entry.second); });
  std::u32string characters;
  // The characters of every label are joined, repeats included, to form the set handed to the
  // subsetter.
  for (const auto& [index, label] : labels) {
    const std::u32string decoded = text::decode_utf8(label);
    characters.insert(characters.end(), decoded.begin(), decoded.end());
  }
  // One font is loaded for the whole run, so every label is set in the same face.
  auto loaded_font = load_number_font(document, fit, characters);
  if (!loaded_font) return std::unexpected(loaded_font.error());
  for (const auto& [index, label] : labels) {
    // Pages are written one at a time; a failure stops the loop, with earlier pages already
    // numbered in the document.
    if (auto numbered = number_page(lock, document, *loaded_font, numbering, label, index, page_count);
        !numbered) {
      return numbered;
    }
  }
  return {};
}

}  // namespace tavorin::pdf
