#include "compose/unused_placed_fonts.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "compose/saved_placed_fonts.h"
#include "files/dropped_objects.h"
#include "files/saved_pdf_objects.h"
#include "page_content/saved_page_objects.h"

namespace tavorin::pdf {

namespace {

// The /BaseFont of an engine font, or "".
std::string base_font(const PdfiumApi& api, FPDF_FONT font) {
  const std::size_t length = api.FPDFFont_GetBaseFontName(font, nullptr, 0);
  if (length < 2) return {};
  std::string name(length, '\0');
  if (api.FPDFFont_GetBaseFontName(font, name.data(), length) != length) return {};
  name.resize(length - 1);  // without its terminating zero
  return name;
}

// The placed fonts a text object of an edited page is set in, leaving out
// the objects the noted edits take out of their page.
std::set<FPDF_FONT> fonts_in_use(const LoadedDocument& document, const std::set<FPDF_FONT>& placed) {
  const PdfiumApi& api = document.api();
  std::set<FPDF_FONT> out;
  for (const std::uint32_t index : document.kept_page_indices()) {
    FPDF_PAGE page = document.kept_page(index);
    const auto noted = document.content_edits().find(index);
    const int count = page ? api.FPDFPage_CountObjects(page) : 0;
    for (int i = 0; i < count; ++i) {
      if (noted != document.content_edits().end()) {
        const auto change = noted->second.changes.find(static_cast<std::uint32_t>(i));
        if (change != noted->second.changes.end() && change->second.removed) continue;
      }
      FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page, i);
      if (!object || api.FPDFPageObj_GetType(object) != engine_const::kPageObjText) continue;
      FPDF_FONT font = api.FPDFTextObj_GetFont(object);
      if (placed.contains(font)) out.insert(font);
    }
  }
  return out;
}

// The numbers of the fonts the edited pages' resources name in `file`.
std::set<std::uint32_t> named_by_edited_pages(const LoadedDocument& document, const SavedPdf& file) {
  std::set<std::uint32_t> out;
  for (const std::uint32_t index : document.kept_page_indices()) {
    const auto page = find_saved_page(file, index);
    if (!page || !page->resources) continue;
    const auto resources = dictionary_of(file, &*page->resources);
    const auto fonts = resources ? dictionary_of(file, resources->find("Font")) : std::nullopt;
    if (!fonts) continue;
    for (const auto& [name, value] : fonts->entries) {
      if (value.kind == PdfValue::Kind::Reference) out.insert(value.object);
    }
  }
  return out;
}

void add_reference(const PdfValue* value, std::set<std::uint32_t>& out) {
  if (value && value->kind == PdfValue::Kind::Reference) out.insert(value->object);
}

// The objects of the composite font `number` of `file`: itself, its
// descendant font and what that refers to, its character map.
std::set<std::uint32_t> parts_of(const SavedPdf& file, std::uint32_t number) {
  std::set<std::uint32_t> out{number};
  const auto font = file.object(number);
  if (!font || font->is_stream) return out;
  add_reference(font->value.find("ToUnicode"), out);
  add_reference(font->value.find("Encoding"), out);
  const PdfValue* descendants = font->value.find("DescendantFonts");
  std::optional<PdfValue> list;
  if (descendants && descendants->kind == PdfValue::Kind::Reference) {
    out.insert(descendants->object);
    if (auto object = file.object(descendants->object); object && !object->is_stream)
      list = std::move(object->value);
  } else if (descendants) {
    list = *descendants;
  }
  if (!list || list->kind != PdfValue::Kind::Array) return out;
  for (const PdfValue& item : list->items) {
    add_reference(&item, out);
    const auto descendant = dictionary_of(file, &item);
    if (!descendant) continue;
    add_reference(descendant->find("W"), out);
    add_reference(descendant->find("CIDToGIDMap"), out);
    const PdfValue* descriptor_entry = descendant->find("FontDescriptor");
    add_reference(descriptor_entry, out);
    const auto descriptor = dictionary_of(file, descriptor_entry);
    if (!descriptor) continue;
    for (const char* key : {"FontFile", "FontFile2", "FontFile3", "CIDSet"})
      add_reference(descriptor->find(key), out);
  }
  return out;
}

}  // namespace

std::size_t drop_unused_placed_fonts(const LoadedDocument& document, std::vector<std::uint8_t>& bytes) {
  // Only page text can have left a cut behind: a document without edited
  // pages (the scratch one added objects are made in) keeps every font.
  if (document.kept_page_indices().empty()) return 0;
  std::set<FPDF_FONT> placed;
  for (const PlacedFont& font : document.placed_fonts())
    placed.insert(font.loaded.begin(), font.loaded.end());
  if (placed.empty()) return 0;
  std::set<FPDF_FONT> used = fonts_in_use(document, placed);
  for (const PlacedFont& font : document.placed_fonts()) used.insert(font.held.begin(), font.held.end());
  if (used.size() == placed.size()) return 0;

  const auto file = SavedPdf::read(bytes);
  if (!file) return 0;
  SavedPlacedFonts saved(*file);
  const PdfiumApi& api = document.api();
  std::set<std::uint32_t> unused, kept;
  for (FPDF_FONT font : placed) {
    const auto number = saved.find(base_font(api, font));
    if (!number) continue;
    (used.contains(font) ? kept : unused).insert(*number);
  }
  // A font the engine still names in a page's resources stays.
  for (const std::uint32_t number : named_by_edited_pages(document, *file)) {
    if (unused.erase(number)) kept.insert(number);
  }
  if (unused.empty()) return 0;
  std::set<std::uint32_t> dropped, keep;
  for (const std::uint32_t number : kept) keep.merge(parts_of(*file, number));
  for (const std::uint32_t number : unused) dropped.merge(parts_of(*file, number));
  std::erase_if(dropped, [&](std::uint32_t number) { return keep.contains(number); });
  return drop_objects(bytes, dropped) ? unused.size() : 0;
}

}  // namespace tavorin::pdf
