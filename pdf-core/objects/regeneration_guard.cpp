#include "objects/regeneration_guard.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/handles.h"
#include "geometry/pdf_rect.h"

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

// Text in a font without a name: how the engine reports a Type3 font,
// whose text its content writer leaves out.
bool in_unnamed_font(const PdfiumApi& api, FPDF_PAGEOBJECT object) {
  FPDF_FONT font = api.FPDFTextObj_GetFont(object);
  char first[2] = {};
  return font && api.FPDFFont_GetBaseFontName(font, first, sizeof first) <= 1;
}

// Whether the page holds objects the engine's content writer may leave out:
// pictures (inline ones are not written), shadings painted with "sh", and
// text in Type3 fonts.
bool has_risky_objects(const PdfiumApi& api, FPDF_PAGE page, const std::vector<ObjectPlace>& places) {
  for (std::size_t i = 0; i < places.size(); ++i) {
    const int type = places[i].type;
    if (type == ec::kPageObjImage || type == ec::kPageObjShading) return true;
    if (type == ec::kPageObjText && in_unnamed_font(api, api.FPDFPage_GetObject(page, static_cast<int>(i)))) {
      return true;
    }
  }
  return false;
}

// The page drawn on white, at most about kMaxPixels pixels and at most two
// pixels a point: enough to see a hairline or a dot, little enough to draw
// twice during an edit.
constexpr double kMaxPixels = 4'000'000;
constexpr double kPixelsPerPoint = 2;

struct PagePicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgra;
};

std::optional<PagePicture> draw_page(const PdfiumApi& api, FPDF_PAGE page) {
  const double width_pt = api.FPDF_GetPageWidthF(page);
  const double height_pt = api.FPDF_GetPageHeightF(page);
  if (!(width_pt > 0) || !(height_pt > 0)) return std::nullopt;
  const double scale = std::min(kPixelsPerPoint, std::sqrt(kMaxPixels / (width_pt * height_pt)));
  PagePicture picture;
  picture.width = std::max(1, static_cast<int>(std::lround(width_pt * scale)));
  picture.height = std::max(1, static_cast<int>(std::lround(height_pt * scale)));
  picture.bgra.assign(static_cast<std::size_t>(picture.width) * picture.height * 4, 0xFF);
  BitmapPtr bitmap = adopt_bitmap(api, api.FPDFBitmap_CreateEx(picture.width, picture.height, ec::kBitmapBGRA,
                                                               picture.bgra.data(), picture.width * 4));
  if (!bitmap) return std::nullopt;
  api.FPDF_RenderPageBitmap(bitmap.get(), page, 0, 0, picture.width, picture.height, 0, 0);
  return picture;
}

// Whether two drawings of a page show the same: the writer rounds numbers,
// which may shade an edge pixel a step or two differently, but nothing more.
bool same_picture(const PagePicture& a, const PagePicture& b) {
  constexpr int kRoundingSteps = 2;
  if (a.width != b.width || a.height != b.height) return false;
  for (std::size_t i = 0; i < a.bgra.size(); ++i) {
    if (std::abs(static_cast<int>(a.bgra[i]) - static_cast<int>(b.bgra[i])) > kRoundingSteps) return false;
  }
  return true;
}

CoreError check_failed(const char* step) { return error_from_pdfium_text(EngineFailure::unknown(step)); }

// Whether writing anew the contents that hold `object_indices` of the page
// (as the user sees it: `shown`) would change what it shows, tried on a
// copy of the page in a scratch document so that `document` stays
// untouched. Objects the writer leaves out may go when they draw nothing
// (text in glyphs without ink, say); the page's objects must still be told
// apart one by one, or later edits and the saving could not find them.
std::expected<bool, CoreError> rewriting_changes_page(const PdfiumApi& api, const LoadedDocument& document,
                                                      std::uint32_t page_index,
                                                      const std::vector<ObjectPlace>& shown,
                                                      std::span<const std::uint32_t> object_indices) {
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
  if (!kept) return true;  // objects came back that cannot be told apart
  if (std::find(kept->begin(), kept->end(), -1) == kept->end()) return false;

  // Something was left out: the page as it is, copied once more, against
  // the page written anew.
  if (!api.FPDF_ImportPagesByIndex(scratch.get(), document.handle(), &index, 1, 1)) {
    return std::unexpected(check_failed("copying the page for the rewriting check"));
  }
  PagePtr original(api.FPDF_LoadPage(scratch.get(), 1), PageCloser{&api});
  if (!original) return std::unexpected(check_failed("loading the copied page for the rewriting check"));
  const auto before = draw_page(api, original.get());
  const auto after = draw_page(api, reread.get());
  return !before || !after || !same_picture(*before, *after);
}

}  // namespace

CoreError unwritable_page_error() {
  return CoreError::unsupported(
      "на странице есть встроенные картинки, заливки или текст, которые программа не может записать заново: "
      "правка стёрла бы их");
}

std::expected<void, CoreError> check_regeneration_keeps_objects(
    const PdfiumLock&, const LoadedDocument& document, FPDF_PAGE page, std::uint32_t page_index,
    std::span<const std::uint32_t> object_indices) {
  const PdfiumApi& api = document.api();
  if (object_indices.empty()) return {};
  const std::vector<ObjectPlace> shown = object_places(api, page);
  if (!has_risky_objects(api, page, shown)) return {};
  auto changes = rewriting_changes_page(api, document, page_index, shown, object_indices);
  if (!changes) return std::unexpected(changes.error());
  if (*changes) return std::unexpected(unwritable_page_error());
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
  std::vector<ObjectPlace> shown = object_places(api, kept);
  const auto noted = document.content_edits().find(page_index);
  if (noted == document.content_edits().end() || noted->second.added.empty()) {
    return match_objects(shown, object_places(api, stored.get()));
  }
  // Objects put on the page since its content was written are not in it:
  // a saved copy draws them after it, in order, those taken out left out.
  const PageContentEdits& edits = noted->second;
  const std::size_t own = edits.objects.size();
  if (own + edits.added.size() != shown.size()) return std::nullopt;
  shown.resize(own);
  const std::vector<ObjectPlace> read = object_places(api, stored.get());
  auto indices = match_objects(shown, read);
  if (!indices) return std::nullopt;
  int next = static_cast<int>(read.size());
  for (std::size_t i = 0; i < edits.added.size(); ++i) {
    const auto change = edits.changes.find(static_cast<std::uint32_t>(own + i));
    const bool removed = change != edits.changes.end() && change->second.removed;
    indices->push_back(removed ? -1 : next++);
  }
  return indices;
}

}  // namespace tavorin::pdf
