/*
 * Keeps, per page, the engine's objects as they were before the first cover and what the covers do
 * to each of them. That record is used in two ways: apply_to replays it through the engine on a
 * freshly loaded page, and covered_content_of hands it to covered_stream to rewrite the page's
 * content in the saved file. begin_page must come first for a page, because add_cover, blank,
 * remove, hide and note_form look the page up with map::at, which throws on a page not begun.
 * Object indices are positions in the recorded list, so they hold only while the page's objects
 * match it in count and order.
 */
#include "compose/cover_rewrites.h"

#include <algorithm>

#include "files/saved_pdf_streams.h"

namespace tavorin::pdf {

namespace {

constexpr const char* kTextProperties[] = {"ActualText", "Alt", "E"};

}  // namespace

void drop_covered_text_properties(const PdfiumApi& api, FPDF_PAGEOBJECT object) {
  const int marks = api.FPDFPageObj_CountMarks(object);
  // Every mark of the object is cleared, not only the innermost. The result of each removal is
  // ignored, so a mark without the key is passed over.
  for (int m = 0; m < marks; ++m) {
    FPDF_PAGEOBJECTMARK mark = api.FPDFPageObj_GetMark(object, static_cast<unsigned long>(m));
    if (!mark) continue;
    for (const char* key : kTextProperties) (void)api.FPDFPageObjMark_RemoveParam(object, mark, key);
  }
}

std::expected<void, CoreError> CoverRewrites::apply_to(const PdfiumApi& api, FPDF_PAGE handle,
                                                       std::uint32_t page) const {
  const auto found = pages_.find(page);
  if (found == pages_.end()) return {};
  const Page& recorded = found->second;
  // A page whose object count differs from the record is refused rather than having fates applied
  // to the wrong objects. Example: 12 recorded objects against 11 loaded gives an error.
  if (api.FPDFPage_CountObjects(handle) != static_cast<int>(recorded.objects.size())) {
    return std::unexpected(error_from_pdfium_text(EngineFailure::unknown("reading the covered page again")));
  }
  // A blanked text object stays on the page but shows a single space, given as UTF-16 as the
  // engine's wide strings are.
  const char16_t blank[] = u" ";
  // From the last object back, so that a removal leaves the indices before it.
  for (std::size_t i = recorded.fates.size(); i-- > 0;) {
    if (recorded.fates[i] == CoveredFate::Kept) continue;
    FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(handle, static_cast<int>(i));
    if (!object)
      return std::unexpected(error_from_pdfium_text(EngineFailure::unknown("reading a covered object")));
    drop_covered_text_properties(api, object);
    if (recorded.fates[i] == CoveredFate::Blanked) {
      if (!api.FPDFText_SetText(object, reinterpret_cast<FPDF_WIDESTRING>(blank))) {
        return std::unexpected(error_from_pdfium_text(EngineFailure::unknown("blanking covered text")));
      }
    } else if (api.FPDFPage_RemoveObject(handle, object)) {
      // Once removed, the object belongs to the caller and is destroyed here. When removal fails
      // it still belongs to the page, so it is left alone.
      api.FPDFPageObj_Destroy(object);
    } else {
      return std::unexpected(error_from_pdfium_text(EngineFailure::unknown("removing a covered object")));
    }
  }
  return {};
}

void CoverRewrites::begin_page(const PdfiumApi& api, FPDF_PAGE handle, std::uint32_t page) {
  // A second call keeps the first record, so the record always shows the page before any cover.
  if (pages_.contains(page)) return;
  Page& recorded = pages_[page];
  const int count = api.FPDFPage_CountObjects(handle);
  for (int i = 0; i < count; ++i) {
    const EngineObject engine = engine_object(api, api.FPDFPage_GetObject(handle, i));
    recorded.objects.push_back(engine);
    recorded.fates.push_back(CoveredFate::Kept);
  }
}

void CoverRewrites::add_cover(std::uint32_t page, const PdfRect& rect) {
  pages_.at(page).covers.push_back(rect);
}

void CoverRewrites::blank(std::uint32_t page, std::uint32_t index) {
  Page& recorded = pages_.at(page);
  if (index >= recorded.fates.size()) return;
  // Blanking never weakens a removal: only a kept object becomes blanked. Remove followed by blank
  // leaves it removed.
  if (recorded.fates[index] == CoveredFate::Kept) recorded.fates[index] = CoveredFate::Blanked;
}

void CoverRewrites::remove(std::uint32_t page, std::uint32_t index) {
  Page& recorded = pages_.at(page);
  if (index >= recorded.fates.size()) return;
  // Removal wins over any earlier fate, and a removed object counts as hidden too.
  recorded.fates[index] = CoveredFate::Removed;
  recorded.hidden.insert(index);
}

// Unlike blank and remove, no range check on the index is made here.
void CoverRewrites::hide(std::uint32_t page, std::uint32_t index) { pages_.at(page).hidden.insert(index); }

std::set<std::uint32_t> CoverRewrites::hidden_objects(std::uint32_t page) const {
  const auto found = pages_.find(page);
  return found == pages_.end() ? std::set<std::uint32_t>{} : found->second.hidden;
}

std::vector<std::uint32_t> CoverRewrites::covered_objects(std::uint32_t page) const {
  std::vector<std::uint32_t> out;
  const auto found = pages_.find(page);
  if (found == pages_.end()) return out;
  // Indices come out in ascending order.
  for (std::uint32_t i = 0; i < found->second.fates.size(); ++i) {
    if (found->second.fates[i] != CoveredFate::Kept) out.push_back(i);
  }
  return out;
}

std::vector<std::uint32_t> CoverRewrites::pages() const {
  std::vector<std::uint32_t> out;
  // The map keeps the pages in ascending order.
  for (const auto& [page, recorded] : pages_) out.push_back(page);
  return out;
}

std::optional<CoveredStream> CoverRewrites::covered_content_of(std::uint32_t page, const SavedPdf& file,
                                                               const PdfValue& page_dictionary,
                                                               const PdfValue* resources,
                                                               const NewObject& new_object) const {
  const auto found = pages_.find(page);
  if (found == pages_.end()) return std::nullopt;
  const Page& recorded = found->second;
  const auto content = page_content(file, page_dictionary);
  if (!content) return std::nullopt;
  // The page's content is the outermost level, so nothing transforms it and both matrices are the
  // identity.
  const Matrix identity{1, 0, 0, 1, 0, 0};
  return covered_stream(file, *content, resources, identity, identity, recorded.objects, recorded.fates,
                        recorded.forms, recorded.pictures, recorded.covers, new_object);
}

bool CoverRewrites::covers_forms(std::uint32_t page) const {
  const auto found = pages_.find(page);
  if (found == pages_.end()) return false;
  return std::any_of(found->second.forms.begin(), found->second.forms.end(),
                     [](const auto& form) { return form.second.text_covered(); });
}

bool CoverRewrites::makes_copies(std::uint32_t page) const {
  const auto found = pages_.find(page);
  if (found == pages_.end()) return false;
  // Either a noted picture or a covered form can lead to new objects.
  return !found->second.pictures.empty() ||
         std::any_of(found->second.forms.begin(), found->second.forms.end(),
                     [](const auto& form) { return form.second.covered(); });
}

void CoverRewrites::note_form(const PdfiumApi& api, std::uint32_t page, std::uint32_t index,
                              FPDF_PAGEOBJECT form, const PdfRect& rect) {
  Page& recorded = pages_.at(page);
  // An index past the record is ignored. The form's entry is made on its first note, and later
  // covers over the same form are noted into that same entry, starting from page space.
  if (index >= recorded.fates.size()) return;
  note_form_under(api, form, {1, 0, 0, 1, 0, 0}, rect, recorded.forms[index]);
}

}  // namespace tavorin::pdf
