/*
 * Turns the engine's page objects into PageObjectInfo records. list_page_objects and
 * describe_object_at each take the PDFium lock and open the page, and a page that cannot be opened
 * becomes their error. They then pass each object to describe_page_object together with the page's
 * origin. describe_page_object reads the box through page_object_bounds and measures it from that
 * origin; with full detail it also reads paints, stroke width and, for text, the text from a
 * PageTextIndex. That index is built once per page over a text page held in the same scope as the
 * index.
 */
#include "objects/describe_objects.h"

#include <algorithm>
#include <limits>

#include "engine/handles.h"
#include "fonts/text_object_walk.h"
#include "objects/object_bounds.h"

namespace tavorin::pdf {

namespace ec = engine_const;

namespace {

// Any type value not listed here becomes Unsupported, so such objects are still described with
// their box rather than dropped.
PageObjectKind kind_of_type(int type) {
  switch (type) {
    case ec::kPageObjText: return PageObjectKind::Text;
    case ec::kPageObjPath: return PageObjectKind::Path;
    case ec::kPageObjImage: return PageObjectKind::Image;
    case ec::kPageObjShading: return PageObjectKind::Shading;
    case ec::kPageObjForm: return PageObjectKind::Form;
    default: return PageObjectKind::Unsupported;
  }
}

using ColorReader = FPDF_BOOL (*)(FPDF_PAGEOBJECT, unsigned int*, unsigned int*, unsigned int*,
                                  unsigned int*);

// A paint is shown only when it is readable, in range and not transparent.
std::optional<ObjectPaint> read_paint(ColorReader reader, FPDF_PAGEOBJECT object) {
  // The reader reports failure through its return value, in which case the channel values are
  // ignored.
  unsigned int r = 0, g = 0, b = 0, a = 0;
  if (!reader(object, &r, &g, &b, &a)) return std::nullopt;
  // Channels arrive as unsigned ints, and a value above 255 would wrap when cast to a byte, so it
  // gives no paint. Alpha 0 paints nothing, so it also gives no paint: {0,0,0,0} comes back as
  // nullopt.
  if (r > 255 || g > 255 || b > 255 || a > 255 || a == 0) return std::nullopt;
  return ObjectPaint{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b),
                     static_cast<std::uint8_t>(a)};
}

}  // namespace

std::optional<PageObjectInfo> describe_page_object(const PdfiumApi& api, FPDF_PAGEOBJECT object,
                                                   std::uint32_t index, DescriptionDetail detail,
                                                   const PageTextIndex* texts, PageOrigin origin) {
  // An object whose bounds cannot be read is dropped here, before any other engine call, which is
  // what leaves gaps in listed indices.
  const auto box = page_object_bounds(api, object);
  if (!box) return std::nullopt;
  PageObjectInfo info;
  info.index = index;
  info.kind = kind_of_type(api.FPDFPageObj_GetType(object));
  // With a CropBox whose lower-left corner is (10,20), a rectangle drawn at 110,220 reports x=100,
  // y=200.
  info.x = box->left - origin.x;
  info.y = box->bottom - origin.y;
  info.width = box->width();
  info.height = box->height();
  // Brief records return here, so text, font, font size, paints and stroke width all stay empty.
  if (detail == DescriptionDetail::Brief) return info;

  if (info.kind == PageObjectKind::Text) {
    // Without an index the text is an empty string, not absent, so every text object in full
    // detail carries a text.
    info.text = texts ? texts->text_of(object) : std::string();
    info.font_size = text_object_font_size(api, object);
    info.font = without_subset_prefix(font_base_name(api, api.FPDFTextObj_GetFont(object)));
  }
  info.fill = read_paint(api.FPDFPageObj_GetFillColor, object);
  info.stroke = read_paint(api.FPDFPageObj_GetStrokeColor, object);
  float stroke_width = 0;
  // stroke_width stays unset when the engine cannot report it.
  if (api.FPDFPageObj_GetStrokeWidth(object, &stroke_width)) info.stroke_width = stroke_width;
  return info;
}

std::expected<std::vector<PageObjectInfo>, CoreError> list_page_objects(const OwnedDocument& owned,
                                                                        std::uint32_t page_index,
                                                                        DescriptionDetail detail) {
  PdfiumLock lock;
  const LoadedDocument& document = owned.loaded();
  const PdfiumApi& api = document.api();
  auto page = open_page_or_no_such_page(lock, document, page_index);
  if (!page) return std::unexpected(page.error());

  // A negative count clamps to 0, since casting it to size_t for reserve would ask for an enormous
  // size.
  const int count = std::max(0, api.FPDFPage_CountObjects(page->get()));
  // An empty handle with its closer; a text page is loaded only for full detail.
  TextPagePtr text_page(nullptr, TextPageCloser{&api});
  std::optional<PageTextIndex> texts;
  if (detail == DescriptionDetail::Full) {
    text_page = load_text_page(api, page->get());
    texts.emplace(api, text_page.get());
  }
  const PageOrigin origin = page_origin(api, page->get());

  std::vector<PageObjectInfo> infos;
  infos.reserve(static_cast<std::size_t>(count));
  // The loop stops at the first null object; count only sizes the reservation.
  for (int i = 0;; ++i) {
    FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page->get(), i);
    if (!object) break;
    // The engine position i is passed as the index, so records keep the page's numbering even when
    // some objects are skipped.
    auto info = describe_page_object(api, object, static_cast<std::uint32_t>(i), detail,
                                     texts ? &*texts : nullptr, origin);
    if (info) infos.push_back(std::move(*info));
  }
  return infos;
}

std::expected<std::optional<PageObjectInfo>, CoreError> describe_object_at(const OwnedDocument& owned,
                                                                           std::uint32_t page_index,
                                                                           std::uint32_t object_index) {
  PdfiumLock lock;
  const LoadedDocument& document = owned.loaded();
  const PdfiumApi& api = document.api();
  auto page = open_page_or_no_such_page(lock, document, page_index);
  if (!page) return std::unexpected(page.error());
  // The engine takes an int index, so a larger value is reported as no such object rather than as
  // an error.
  if (object_index > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) return std::nullopt;
  FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page->get(), static_cast<int>(object_index));
  if (!object) return std::nullopt;

  // A single object is always described in full, so a text page is loaded for it each call.
  TextPagePtr text_page = load_text_page(api, page->get());
  const PageTextIndex texts(api, text_page.get());
  return describe_page_object(api, object, object_index, DescriptionDetail::Full, &texts,
                              page_origin(api, page->get()));
}

}  // namespace tavorin::pdf
