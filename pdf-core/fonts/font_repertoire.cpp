#include "fonts/font_repertoire.h"

#include <map>
#include <set>
#include <unordered_map>

#include "engine/handles.h"
#include "fonts/text_object_walk.h"
#include "text/code_points.h"

namespace tavorin::pdf {

namespace {

// The answer lists characters, not controls or halves of a UTF-16 pair.
bool is_listed_character(char32_t c) {
  const bool control = c < 0x20 || c == 0x7F;
  const bool scalar = c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
  return !control && scalar;
}

// The characters of one page's text objects, read in one pass over the
// page's text: each character names the object it was drawn by. Asking the
// engine for each object's text instead walks the whole page's characters
// once per object.
class PageCharacters {
 public:
  explicit PageCharacters(const PdfiumApi& api) : api_(api) {}

  // The characters `object` of `page` drew go into `set` when the page is read.
  void collect(FPDF_PAGE page, FPDF_PAGEOBJECT object, std::set<char32_t>& set) {
    page_ = page;
    sets_.emplace(object, &set);
  }

  // Reads the page's text into the sets of its objects, then forgets them.
  // Characters of objects not collected (those inside forms) are passed over.
  void read() {
    if (page_) {
      if (const TextPagePtr text_page = load_text_page(api_, page_)) {
        const int count = api_.FPDFText_CountChars(text_page.get());
        for (int i = 0; i < count; ++i) {
          const auto found = sets_.find(api_.FPDFText_GetTextObject(text_page.get(), i));
          if (found == sets_.end()) continue;
          auto c = static_cast<char32_t>(api_.FPDFText_GetUnicode(text_page.get(), i));
          // A character past U+FFFF is held as its two UTF-16 halves.
          if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count) {
            const auto low = static_cast<char32_t>(api_.FPDFText_GetUnicode(text_page.get(), i + 1));
            if (low >= 0xDC00 && low <= 0xDFFF) {
              c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
              ++i;
            }
          }
          if (is_listed_character(c)) found->second->insert(c);
        }
      }
    }
    page_ = nullptr;
    sets_.clear();
  }

 private:
  const PdfiumApi& api_;
  FPDF_PAGE page_ = nullptr;
  std::unordered_map<FPDF_PAGEOBJECT, std::set<char32_t>*> sets_;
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
    PageCharacters page_characters(api);
    for_each_text_object(
        lock, document, {first_page, max_pages},
        [&](std::uint32_t, FPDF_PAGE page, FPDF_PAGEOBJECT object) {
          const std::string name =
              without_subset_prefix(font_base_name(api, api.FPDFTextObj_GetFont(object)));
          page_characters.collect(page, object, characters[name]);  // listed before its text is read
        },
        [&] { page_characters.read(); });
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
