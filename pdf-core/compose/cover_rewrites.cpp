#include "compose/cover_rewrites.h"

#include "files/pdf_syntax.h"
#include "files/saved_pdf_streams.h"
#include "page_content/content_fonts.h"
#include "page_content/content_lexer.h"
#include "page_content/text_glyphs.h"

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;

// The dictionary `value` stands for: itself, or the object it refers to.
std::optional<PdfValue> dictionary_of(const SavedPdf& file, const PdfValue* value) {
  if (!value) return std::nullopt;
  if (value->kind == Kind::Dictionary) return *value;
  if (value->kind != Kind::Reference) return std::nullopt;
  auto object = file.object(value->object);
  if (!object || object->value.kind != Kind::Dictionary) return std::nullopt;
  return std::move(object->value);
}

// The entry of `dictionary` under `name` as the content names it (the
// dictionary's keys may spell it with escapes).
const PdfValue* named(const PdfValue& dictionary, std::string_view name) {
  for (const auto& [key, value] : dictionary.entries) {
    if (decoded_pdf_name(key) == name) return &value;
  }
  return nullptr;
}

constexpr const char* kTextProperties[] = {"ActualText", "Alt", "E"};

}  // namespace

void drop_covered_text_properties(const PdfiumApi& api, FPDF_PAGEOBJECT object) {
  const int marks = api.FPDFPageObj_CountMarks(object);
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
  if (api.FPDFPage_CountObjects(handle) != static_cast<int>(recorded.objects.size())) {
    return std::unexpected(error_from_pdfium_text(EngineFailure::unknown("reading the covered page again")));
  }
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
      api.FPDFPageObj_Destroy(object);
    } else {
      return std::unexpected(error_from_pdfium_text(EngineFailure::unknown("removing a covered object")));
    }
  }
  return {};
}

void CoverRewrites::begin_page(const PdfiumApi& api, FPDF_PAGE handle, std::uint32_t page) {
  if (pages_.contains(page)) return;
  Page& recorded = pages_[page];
  const int count = api.FPDFPage_CountObjects(handle);
  for (int i = 0; i < count; ++i) {
    FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(handle, i);
    EngineObject engine;
    if (object) {
      engine.type = api.FPDFPageObj_GetType(object);
      FS_MATRIX m{};
      if (api.FPDFPageObj_GetMatrix(object, &m)) engine.matrix = {m.a, m.b, m.c, m.d, m.e, m.f};
      float size = 0;
      if (engine.type == engine_const::kPageObjText && api.FPDFTextObj_GetFontSize(object, &size)) {
        engine.font_size = size;
      }
    }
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
  if (recorded.fates[index] == CoveredFate::Kept) recorded.fates[index] = CoveredFate::Blanked;
}

void CoverRewrites::remove(std::uint32_t page, std::uint32_t index) {
  Page& recorded = pages_.at(page);
  if (index >= recorded.fates.size()) return;
  recorded.fates[index] = CoveredFate::Removed;
  recorded.hidden.insert(index);
}

void CoverRewrites::hide(std::uint32_t page, std::uint32_t index) { pages_.at(page).hidden.insert(index); }

std::set<std::uint32_t> CoverRewrites::hidden_objects(std::uint32_t page) const {
  const auto found = pages_.find(page);
  return found == pages_.end() ? std::set<std::uint32_t>{} : found->second.hidden;
}

std::vector<std::uint32_t> CoverRewrites::covered_objects(std::uint32_t page) const {
  std::vector<std::uint32_t> out;
  const auto found = pages_.find(page);
  if (found == pages_.end()) return out;
  for (std::uint32_t i = 0; i < found->second.fates.size(); ++i) {
    if (found->second.fates[i] != CoveredFate::Kept) out.push_back(i);
  }
  return out;
}

std::vector<std::uint32_t> CoverRewrites::pages() const {
  std::vector<std::uint32_t> out;
  for (const auto& [page, recorded] : pages_) out.push_back(page);
  return out;
}

std::optional<std::string> CoverRewrites::covered_content_of(std::uint32_t page, const SavedPdf& file,
                                                             const PdfValue& page_dictionary,
                                                             const PdfValue* resources) const {
  const auto found = pages_.find(page);
  if (found == pages_.end()) return std::nullopt;
  const Page& recorded = found->second;
  const auto content = page_content(file, page_dictionary);
  if (!content) return std::nullopt;
  const auto tokens = read_content_tokens(*content);
  if (!tokens) return std::nullopt;

  const auto dictionary = dictionary_of(file, resources);
  const auto xobjects = dictionary ? dictionary_of(file, dictionary->find("XObject")) : std::nullopt;
  const auto shadings = dictionary ? dictionary_of(file, dictionary->find("Shading")) : std::nullopt;
  ContentResources names;
  names.xobject = [&](std::string_view name) {
    const PdfValue* entry = xobjects ? named(*xobjects, name) : nullptr;
    if (!entry || entry->kind != Kind::Reference) return ContentResources::XObject::None;
    const auto object = file.object(entry->object);
    if (!object || !object->is_stream) return ContentResources::XObject::None;
    const PdfValue* subtype = object->value.find("Subtype");
    if (subtype && subtype->kind == Kind::Name && subtype->text == "Image")
      return ContentResources::XObject::Image;
    if (subtype && subtype->kind == Kind::Name && subtype->text == "Form")
      return ContentResources::XObject::Form;
    return ContentResources::XObject::None;
  };
  names.has_shading = [&](std::string_view name) { return shadings && named(*shadings, name) != nullptr; };

  const auto objects = content_objects(*content, *tokens, names);
  if (!objects_match(objects, recorded.objects)) return std::nullopt;

  const auto font_names = dictionary ? dictionary_of(file, dictionary->find("Font")) : std::nullopt;
  std::map<std::string, std::optional<ContentFont>, std::less<>> fonts;
  const ContentFontLookup lookup = [&](std::string_view name) -> const ContentFont* {
    auto font = fonts.find(name);
    if (font == fonts.end()) {
      const PdfValue* entry = font_names ? named(*font_names, name) : nullptr;
      font = fonts.emplace(std::string(name), entry ? read_content_font(file, *entry) : std::nullopt).first;
    }
    return font->second ? &*font->second : nullptr;
  };
  const auto shows = text_shows(*content, *tokens, lookup);

  const auto properties = dictionary ? dictionary_of(file, dictionary->find("Properties")) : std::nullopt;
  const NamedProperties inline_properties = [&](std::string_view name) -> std::optional<std::string> {
    const PdfValue* entry = properties ? named(*properties, name) : nullptr;
    const auto properties_of = dictionary_of(file, entry);
    if (!properties_of) return "<<>>";
    DictionaryText text(file, *properties_of);
    bool carries = false;
    for (const char* key : kTextProperties) {
      if (properties_of->find(key)) {
        carries = true;
        text.remove(key);
      }
    }
    if (!carries) return std::nullopt;
    return text.text();
  };
  return covered_content(*content, *tokens, objects, recorded.objects, recorded.fates, shows, recorded.covers,
                         inline_properties);
}

}  // namespace tavorin::pdf
