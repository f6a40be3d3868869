#include "fonts/font_repertoire.h"

#include <map>
#include <set>

#include "engine/engine_text.h"
#include "engine/handles.h"
#include "fonts/text_object_walk.h"
#include "text/code_points.h"

namespace tavorin::pdf {

namespace {

// The object's text as the text page of its page reads it; empty when it
// cannot be read.
std::u32string text_object_characters(const PdfiumApi& api, FPDF_TEXTPAGE text_page, FPDF_PAGEOBJECT object) {
  if (!text_page) return {};
  const auto bytes = read_engine_bytes([&](void* buffer, unsigned long length) {
    return api.FPDFTextObj_GetText(object, text_page, static_cast<FPDF_WCHAR*>(buffer), length);
  });
  const auto text = text::decode_utf16_strict(bytes, text::ByteOrder::LittleEndian);
  if (!text) return {};
  return text::decode_utf8(*text);
}

// One text page for the page being walked: loaded at its first text object,
// kept for the page's other objects, closed before its page is. Building a
// text page reads the whole page, so one per object made a page of n
// objects cost n times that.
class PageText {
 public:
  explicit PageText(const PdfiumApi& api) : api_(api) {}

  FPDF_TEXTPAGE of(FPDF_PAGE page) {
    if (!loaded_) {
      text_page_ = load_text_page(api_, page);
      loaded_ = true;
    }
    return text_page_.get();
  }

  void close() {
    text_page_.reset();
    loaded_ = false;
  }

 private:
  const PdfiumApi& api_;
  bool loaded_ = false;
  TextPagePtr text_page_{nullptr, TextPageCloser{nullptr}};
};

}  // namespace

FontRepertoire collect_font_repertoire(const OwnedDocument& owned, std::uint32_t max_pages,
                                       std::uint32_t first_page) {
  if (max_pages == 0) return {};
  // std::map orders its std::string keys as bytes, which is the answer's order.
  std::map<std::string, std::set<char32_t>> characters;
  {
    PdfiumLock lock;
    const LoadedDocument& document = owned.loaded();
    const PdfiumApi& api = document.api();
    PageText page_text(api);
    for_each_text_object(
        lock, document, {first_page, max_pages},
        [&](std::uint32_t, FPDF_PAGE page, FPDF_PAGEOBJECT object) {
          const std::string name =
              without_subset_prefix(font_base_name(api, api.FPDFTextObj_GetFont(object)));
          auto& set = characters[name];  // listed before its text is read
          for (char32_t c : text_object_characters(api, page_text.of(page), object)) {
            if (c >= 0x20 && c != 0x7F) set.insert(c);
          }
        },
        [&] { page_text.close(); });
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
