/*
 * Holds overlay items per page (filled rectangles, text and pictures) and draws them into a
 * document through PDFium in one pass. add files an item under a page index. move_page_to and
 * drop_rectangles_within reshape the collection before drawing, and boxes reports the areas a
 * page's items take up. draw opens each page that has items, builds each object from its stored
 * matrix, inserts it, and regenerates that page's content once. Fonts load lazily during draw and
 * are kept by the document.
 */
#include "compose/page_overlays.h"

#include <map>

#include "document/page_access.h"
#include "engine/engine_matrix.h"
#include "engine/handles.h"
#include "live_edits/image_object.h"
#include "objects/object_bounds.h"

namespace tavorin::pdf {

namespace {

CoreError step_failed(const char* step) { return error_from_pdfium_text(EngineFailure::unknown(step)); }

std::expected<PageObjectPtr, CoreError> text_object(const PdfiumApi& api, FPDF_DOCUMENT document,
                                                    FPDF_FONT font, const OverlayText& text) {
  PageObjectPtr object(api.FPDFPageObj_CreateTextObj(document, font, text.size_pt),
                       PageObjectDestroyer{&api});
  if (!object) return std::unexpected(step_failed("creating the number's text object"));
  if (!api.FPDFText_SetText(object.get(), reinterpret_cast<FPDF_WIDESTRING>(text.text.c_str())) ||
      !api.FPDFPageObj_SetFillColor(object.get(), text.color.red, text.color.green, text.color.blue, 255)) {
    return std::unexpected(step_failed("setting the number's text"));
  }
  // The stored matrix already holds the final position, so nothing is measured here.
  const FS_MATRIX matrix = fs_matrix(text.matrix);
  if (!api.FPDFPageObj_SetMatrix(object.get(), &matrix))
    return std::unexpected(step_failed("placing the number"));
  return object;
}

std::expected<PageObjectPtr, CoreError> image_object(const PdfiumLock& lock, const LoadedDocument& document,
                                                     const OverlayImage& image) {
  const OverlayPicture& picture = *image.picture;
  auto object = image_object_from_pixels(lock, document, {picture.width, picture.height, picture.rgba}, 1, 1);
  if (!object) return std::unexpected(error_from_pdfium(object.error()));
  // The stored matrix places the picture once it has been built from the RGBA pixels.
  const FS_MATRIX matrix = fs_matrix(image.matrix);
  if (!document.api().FPDFPageObj_SetMatrix(object->get(), &matrix)) {
    return std::unexpected(step_failed("placing the picture"));
  }
  return std::move(*object);
}

}  // namespace

std::expected<PageObjectPtr, CoreError> filled_rectangle(const PdfiumApi& api,
                                                         const OverlayRectangle& shape) {
  const PdfRect& rect = shape.rect;
  // The path starts at the lower-left corner and goes up, right and down, then closes back to the
  // start.
  PageObjectPtr path(api.FPDFPageObj_CreateNewPath(rect.left, rect.bottom), PageObjectDestroyer{&api});
  if (!path) return std::unexpected(step_failed("creating the markup path"));
  // The && chain stops at the first refused step, and a refusal drops the partly built path
  // through its owner.
  const bool built = api.FPDFPath_LineTo(path.get(), rect.left, rect.top) &&
                     api.FPDFPath_LineTo(path.get(), rect.right, rect.top) &&
                     api.FPDFPath_LineTo(path.get(), rect.right, rect.bottom) &&
                     api.FPDFPath_Close(path.get()) &&
                     api.FPDFPageObj_SetFillColor(path.get(), shape.color.red, shape.color.green,
                                                  shape.color.blue, shape.alpha) &&
                     api.FPDFPath_SetDrawMode(path.get(), engine_const::kFillModeWinding, 0);
  if (!built) return std::unexpected(step_failed("building the markup path"));
  return path;
}

std::optional<std::string> helvetica_bytes(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (const char16_t unit : text) {
    // WinAnsi agrees with Latin-1 outside 0x80..0x9F, which it spends on other letters.
    if (unit < 0x20 || (unit > 0x7E && unit < 0xA0) || unit > 0xFF) return std::nullopt;
    bytes.push_back(static_cast<char>(unit));
  }
  return bytes;
}

void PageOverlays::add(std::uint32_t page, OverlayRectangle rectangle) {
  // Items keep their insertion order within a page, and draw inserts them in that order, so later
  // items paint over earlier ones.
  pages_[page].emplace_back(rectangle);
}

void PageOverlays::add(std::uint32_t page, OverlayText text) { pages_[page].emplace_back(std::move(text)); }

void PageOverlays::add(std::uint32_t page, OverlayImage image) {
  pages_[page].emplace_back(std::move(image));
}

// Appends this page's items after any that `other` already holds for the page, then removes the
// page here; if this collection has no entry for the page, neither collection changes.
void PageOverlays::move_page_to(std::uint32_t page, PageOverlays& other) {
  auto found = pages_.find(page);
  if (found == pages_.end()) return;
  auto& target = other.pages_[page];
  for (Item& item : found->second) target.push_back(std::move(item));
  pages_.erase(found);
}

// Removes only rectangles that lie wholly inside `rect`; text and pictures stay.
void PageOverlays::drop_rectangles_within(std::uint32_t page, const PdfRect& rect) {
  const auto found = pages_.find(page);
  if (found == pages_.end()) return;
  std::erase_if(found->second, [&](const Item& item) {
    const auto* rectangle = std::get_if<OverlayRectangle>(&item);
    return rectangle && lies_within(rectangle->rect, rect);
  });
}

// Cover rectangles are left out, while text adds the placed box that was stored with it.
std::vector<PdfRect> PageOverlays::boxes(std::uint32_t page) const {
  std::vector<PdfRect> out;
  const auto found = pages_.find(page);
  if (found == pages_.end()) return out;
  for (const Item& item : found->second) {
    if (const auto* rectangle = std::get_if<OverlayRectangle>(&item)) {
      if (!rectangle->cover) out.push_back(rectangle->rect);
    } else if (const auto* text = std::get_if<OverlayText>(&item)) {
      out.push_back(text->box);
    } else {
      // A picture fills the unit square its matrix maps.
      const EngineMatrix& matrix = std::get<OverlayImage>(item).matrix;
      out.push_back(box_around(transform_corners({FS_POINTF{0, 0}, {1, 0}, {1, 1}, {0, 1}}, matrix)));
    }
  }
  return out;
}

std::expected<void, CoreError> PageOverlays::draw(const PdfiumLock& lock, LoadedDocument& document) const {
  const PdfiumApi& api = document.api();
  // Helvetica loads at most once per call, and only if some item needs it; embedded fonts load
  // once per distinct OverlayFont object, keyed by pointer, so items sharing one font share one
  // handle.
  FPDF_FONT helvetica = nullptr;
  std::map<const OverlayFont*, FPDF_FONT> embedded;
  for (const auto& [index, items] : pages_) {
    auto page = open_page(lock, document, index);
    if (!page) return std::unexpected(page.error());
    for (const Item& item : items) {
      // Starts as an error, so any item that no branch builds fails rather than inserting nothing.
      std::expected<PageObjectPtr, CoreError> object = std::unexpected(step_failed("drawing an overlay"));
      if (const auto* rectangle = std::get_if<OverlayRectangle>(&item)) {
        object = filled_rectangle(api, *rectangle);
      } else if (const auto* text = std::get_if<OverlayText>(&item)) {
        FPDF_FONT font = helvetica;
        if (text->font) {
          FPDF_FONT& loaded = embedded[text->font.get()];
          if (!loaded) {
            loaded = api.FPDFText_LoadFont(document.handle(), text->font->file.data(),
                                           static_cast<std::uint32_t>(text->font->file.size()),
                                           engine_const::kFontTrueType, 1);
            if (!loaded) return std::unexpected(step_failed("loading the font"));
            document.keep_font(loaded);  // closed with the document
          }
          font = loaded;
        } else if (!helvetica) {
          helvetica = api.FPDFText_LoadStandardFont(document.handle(), "Helvetica");
          if (!helvetica) return std::unexpected(step_failed("loading Helvetica"));
          document.keep_font(helvetica);  // closed with the document
          font = helvetica;
        }
        object = text_object(api, document.handle(), font, *text);
      } else {
        object = image_object(lock, document, std::get<OverlayImage>(item));
      }
      if (!object) return std::unexpected(object.error());
      api.FPDFPage_InsertObject(page->get(), object->release());  // the page owns it now
    }
    // Content is generated once per page, after all of that page's items; a failure stops drawing,
    // with earlier pages already changed.
    if (!api.FPDFPage_GenerateContent(page->get()))
      return std::unexpected(step_failed("regenerating the page"));
  }
  return {};
}

}  // namespace tavorin::pdf
