#include "fonts/font_repertoire.h"

#include <map>
#include <set>

#include "engine/engine_text.h"
#include "engine/handles.h"
#include "fonts/text_object_walk.h"
#include "text/code_points.h"

namespace tavorin::pdf {

namespace {

// The object's text through a text page of its page; empty when it cannot
// be read.
std::u32string text_object_characters(const PdfiumApi& api, FPDF_PAGE page, FPDF_PAGEOBJECT object) {
  const TextPagePtr text_page(api.FPDFText_LoadPage(page), TextPageCloser{&api});
  if (!text_page) return {};
  const auto bytes = read_engine_bytes([&](void* buffer, unsigned long length) {
    return api.FPDFTextObj_GetText(object, text_page.get(), static_cast<FPDF_WCHAR*>(buffer), length);
  });
  const auto text = text::decode_utf16_strict(bytes, text::ByteOrder::LittleEndian);
  if (!text) return {};
  return text::decode_utf8(*text);
}

}  // namespace

FontRepertoire collect_font_repertoire(const OwnedDocument& owned, std::uint32_t max_pages) {
  if (max_pages == 0) return {};
  // std::map orders its std::string keys as bytes, which is the answer's order.
  std::map<std::string, std::set<char32_t>> characters;
  {
    PdfiumLock lock;
    const LoadedDocument& document = owned.loaded();
    const PdfiumApi& api = document.api();
    for_each_text_object(lock, document, max_pages, [&](FPDF_PAGE page, FPDF_PAGEOBJECT object) {
      const std::string name = without_subset_prefix(font_base_name(api, api.FPDFTextObj_GetFont(object)));
      auto& set = characters[name];  // listed before its text is read
      for (char32_t c : text_object_characters(api, page, object)) {
        if (c >= 0x20 && c != 0x7F) set.insert(c);
      }
    });
  }
  FontRepertoire repertoire;
  repertoire.reserve(characters.size());
  for (const auto& [name, set] : characters) {
    std::string text;
    for (char32_t c : set) text::append_utf8(text, c);
    repertoire.emplace_back(name, std::move(text));
  }
  return repertoire;
}

}  // namespace tavorin::pdf
