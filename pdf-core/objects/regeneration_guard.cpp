#include "objects/regeneration_guard.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/handles.h"
#include "geometry/pdf_rect.h"
#include "text/code_points.h"

namespace tavorin::pdf {

namespace ec = engine_const;

namespace {

// What tells one object from its neighbours when a page is read anew: its
// kind and its box.
struct ObjectPlace {
  int type = ec::kPageObjUnknown;
  std::optional<PdfRect> box;
};

std::vector<ObjectPlace> object_places(const PdfiumApi& api, FPDF_PAGE page) {
  std::vector<ObjectPlace> places;
  const int count = api.FPDFPage_CountObjects(page);
  for (int i = 0; i < count; ++i) {
    FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page, i);
    ObjectPlace place;
    if (object) {
      place.type = api.FPDFPageObj_GetType(object);
      float l = 0, b = 0, r = 0, t = 0;
      if (api.FPDFPageObj_GetBounds(object, &l, &b, &r, &t)) place.box = rect_between(l, b, r, t);
    }
    places.push_back(place);
  }
  return places;
}

// How far apart two objects of the same kind lie. The writer rounds
// numbers, and an edited object's box may be measured a little differently
// once read anew (a new line width, a text's spacing), so nothing is exact.
double distance(const ObjectPlace& a, const ObjectPlace& b) {
  if (!a.box || !b.box) return a.box.has_value() == b.box.has_value() ? 0.0 : 1e6;
  const double d = std::fabs(a.box->left - b.box->left) + std::fabs(a.box->bottom - b.box->bottom) +
                   std::fabs(a.box->right - b.box->right) + std::fabs(a.box->top - b.box->top);
  return std::isfinite(d) ? d : 1e6;
}

// The most objects the writer may leave out of one page for the objects to
// be matched one by one; beyond it nothing is told apart.
constexpr std::size_t kMaxLeftOut = 256;

// For each object of `before`, its index in `after` (the same page read
// anew, some objects perhaps left out), or -1. The writer keeps the
// objects' order, so `after` is matched as a subsequence of `before`, of
// the same kinds, lying closest together. Nothing when no such matching exists.
std::optional<std::vector<int>> match_objects(const std::vector<ObjectPlace>& before,
                                              const std::vector<ObjectPlace>& after) {
  const std::size_t n = before.size();
  const std::size_t m = after.size();
  if (m > n || n - m > kMaxLeftOut) return std::nullopt;
  const std::size_t width = n - m + 1;  // objects left out so far: 0 .. n - m
  constexpr double kNone = std::numeric_limits<double>::infinity();
  // cost[i][k]: the best matching of the first i objects of `before` with
  // k of them left out (so i - k of `after` matched).
  std::vector<double> cost((n + 1) * width, kNone);
  std::vector<bool> left_out((n + 1) * width, false);
  auto at = [&](std::size_t i, std::size_t k) { return i * width + k; };
  cost[at(0, 0)] = 0;
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t k = 0; k < width && k <= i; ++k) {
      const std::size_t j = i - k;  // objects of `after` matched
      if (j > m) continue;
      double best = kNone;
      bool skipped = false;
      if (k > 0 && cost[at(i - 1, k - 1)] < best) {
        best = cost[at(i - 1, k - 1)];
        skipped = true;
      }
      if (j > 0 && before[i - 1].type == after[j - 1].type && cost[at(i - 1, k)] < kNone) {
        const double matched = cost[at(i - 1, k)] + distance(before[i - 1], after[j - 1]);
        if (matched <= best) {
          best = matched;
          skipped = false;
        }
      }
      cost[at(i, k)] = best;
      left_out[at(i, k)] = skipped;
    }
  }
  if (!(cost[at(n, n - m)] < kNone)) return std::nullopt;
  std::vector<int> matched(n, -1);
  for (std::size_t i = n, k = n - m; i > 0; --i) {
    if (left_out[at(i, k)]) {
      --k;
    } else {
      matched[i - 1] = static_cast<int>(i - k - 1);
    }
  }
  return matched;
}

bool has_risky_objects(const std::vector<ObjectPlace>& places) {
  for (const ObjectPlace& place : places) {
    if (place.type == ec::kPageObjImage || place.type == ec::kPageObjShading) return true;
  }
  return false;
}

// Whether a text object draws anything: a character other than white
// space, or failing that any pixel of it as the engine draws it.
bool text_shows_something(const PdfiumApi& api, const LoadedDocument& document, FPDF_PAGE page,
                          FPDF_TEXTPAGE text_page, FPDF_PAGEOBJECT object) {
  if (text_page) {
    const unsigned long bytes = api.FPDFTextObj_GetText(object, text_page, nullptr, 0);
    std::u16string units(bytes / 2, u'\0');
    if (bytes >= 2) {
      api.FPDFTextObj_GetText(object, text_page, reinterpret_cast<FPDF_WCHAR*>(units.data()), bytes);
    }
    for (char16_t unit : units) {
      if (unit != 0 && !text::is_white_space(unit)) return true;
    }
  }
  BitmapPtr drawn =
      adopt_bitmap(api, api.FPDFTextObj_GetRenderedBitmap(document.handle(), page, object, 1.0f));
  if (!drawn) return false;
  const auto* pixels = static_cast<const std::uint8_t*>(api.FPDFBitmap_GetBuffer(drawn.get()));
  const int width = api.FPDFBitmap_GetWidth(drawn.get());
  const int height = api.FPDFBitmap_GetHeight(drawn.get());
  const int stride = api.FPDFBitmap_GetStride(drawn.get());
  if (!pixels) return false;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (pixels[static_cast<std::size_t>(y) * stride + x * 4 + 3] != 0) return true;
    }
  }
  return false;
}

CoreError check_failed(const char* step) { return error_from_pdfium_text(EngineFailure::unknown(step)); }

// The objects of `page` (as the user sees it) that would be gone once the
// contents holding `object_indices` were written anew: tried on a copy of
// the page in a scratch document, so `document` stays untouched.
std::expected<std::vector<std::uint32_t>, CoreError> objects_lost_by_rewriting(
    const PdfiumApi& api, const LoadedDocument& document, std::uint32_t page_index,
    const std::vector<ObjectPlace>& shown, std::span<const std::uint32_t> object_indices) {
  DocumentPtr scratch(api.FPDF_CreateNewDocument(), DocumentCloser{&api});
  if (!scratch) return std::unexpected(check_failed("creating a scratch document for the rewriting check"));
  const int index = static_cast<int>(page_index);
  if (!api.FPDF_ImportPagesByIndex(scratch.get(), document.handle(), &index, 1, 0)) {
    return std::unexpected(check_failed("copying the page for the rewriting check"));
  }
  {
    PagePtr copy(api.FPDF_LoadPage(scratch.get(), 0), PageCloser{&api});
    if (!copy) return std::unexpected(check_failed("loading the copied page for the rewriting check"));
    // The copy is read from the page's content, which may already lack
    // objects the open page still holds: indices are matched first.
    const auto stored = match_objects(shown, object_places(api, copy.get()));
    const FS_MATRIX identity{1, 0, 0, 1, 0, 0};
    for (const std::uint32_t object_index : object_indices) {
      // An index past the end is left to the edit, which answers its own error.
      if (!stored || object_index >= stored->size() || (*stored)[object_index] < 0) continue;
      FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(copy.get(), (*stored)[object_index]);
      if (object && !api.FPDFPageObj_TransformF(object, &identity)) {
        return std::unexpected(check_failed("marking an object for the rewriting check"));
      }
    }
    if (!api.FPDFPage_GenerateContent(copy.get())) {
      return std::unexpected(check_failed("writing the copied page anew for the rewriting check"));
    }
  }
  PagePtr reread(api.FPDF_LoadPage(scratch.get(), 0), PageCloser{&api});
  if (!reread) return std::unexpected(check_failed("reading the rewritten page back"));
  const auto kept = match_objects(shown, object_places(api, reread.get()));
  std::vector<std::uint32_t> lost;
  if (!kept) {
    // Objects the page does not show came back: nothing can be told apart.
    for (std::uint32_t i = 0; i < shown.size(); ++i) lost.push_back(i);
    return lost;
  }
  for (std::uint32_t i = 0; i < kept->size(); ++i) {
    if ((*kept)[i] < 0) lost.push_back(i);
  }
  return lost;
}

}  // namespace

CoreError unwritable_page_error() {
  return CoreError::unsupported(
      "на странице есть встроенные картинки, заливки или текст, которые PDFium не может записать заново: "
      "правка стёрла бы их");
}

std::expected<void, CoreError> check_regeneration_keeps_objects(
    const PdfiumLock&, const LoadedDocument& document, FPDF_PAGE page, std::uint32_t page_index,
    std::span<const std::uint32_t> object_indices) {
  const PdfiumApi& api = document.api();
  if (object_indices.empty()) return {};
  const std::vector<ObjectPlace> shown = object_places(api, page);
  if (!has_risky_objects(shown)) return {};
  auto lost = objects_lost_by_rewriting(api, document, page_index, shown, object_indices);
  if (!lost) return std::unexpected(lost.error());
  if (lost->empty()) return {};
  // Only what can be seen counts: text that shows no character may go.
  TextPagePtr text_page = load_text_page(api, page);
  for (const std::uint32_t index : *lost) {
    FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page, static_cast<int>(index));
    if (!object || api.FPDFPageObj_GetType(object) != ec::kPageObjText ||
        text_shows_something(api, document, page, text_page.get(), object)) {
      return std::unexpected(unwritable_page_error());
    }
  }
  return {};
}

std::optional<std::vector<int>> stored_object_indices(const PdfiumLock&, const LoadedDocument& document,
                                                      std::uint32_t page_index) {
  FPDF_PAGE kept = document.kept_page(page_index);
  if (!kept) return std::nullopt;
  const PdfiumApi& api = document.api();
  // A second, fresh reading of the same page, next to the kept one.
  PagePtr stored(api.FPDF_LoadPage(document.handle(), static_cast<int>(page_index)), PageCloser{&api});
  if (!stored) return std::nullopt;
  return match_objects(object_places(api, kept), object_places(api, stored.get()));
}

}  // namespace tavorin::pdf
