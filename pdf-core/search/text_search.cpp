#include "search/text_search.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>

#include "document/page_access.h"
#include "engine/handles.h"
#include "geometry/pdf_rect.h"
#include "text/code_points.h"
#include "text/unicode.h"

namespace tavorin::pdf {

namespace {

constexpr std::size_t kContextChars = 40;

bool word_touches(const SearchablePage& page, const MatchedText& text, std::size_t start,
                  std::size_t length) {
  if (start > 0 && text::is_word_char(page.shown_at(text, start - 1))) return true;
  const std::size_t end = start + length;
  return end < text.char_index.size() && text::is_word_char(page.shown_at(text, end));
}

bool touches_off_page(const SearchablePage& page, const MatchedText& text, std::size_t start,
                      std::size_t length) {
  for (std::size_t i = start; i < start + length; ++i) {
    if (page.off_page[text.char_index[i]]) return true;
  }
  return false;
}

// Whether the page's matched text holds the (unfolded) query at `start`.
bool matches_case(const SearchablePage& page, const MatchedText& text, std::size_t start,
                  std::u32string_view query) {
  for (std::size_t k = 0; k < query.size(); ++k) {
    if (page.shown_at(text, start + k) != query[k]) return false;
  }
  return true;
}

// A hit as the text-page characters it spans.
struct CharacterSpan {
  std::size_t first = 0;
  std::size_t length = 0;
  auto operator<=>(const CharacterSpan&) const = default;
};

// Where `text` holds the query, at most `limit` hits, in page order.
void find_in(const SearchablePage& page, const MatchedText& text, std::u32string_view needle,
             std::u32string_view exact, SearchOptions options, std::size_t limit,
             std::vector<CharacterSpan>& out) {
  const std::size_t j = needle.size();
  // Folded characters match wherever the shown ones do, so the folded text
  // finds every candidate; a case-sensitive search checks the shown ones.
  for (std::size_t i = text.folded.find(needle); i != std::u32string::npos && out.size() < limit;
       i = text.folded.find(needle, i)) {
    if ((options.match_case && !matches_case(page, text, i, exact)) || touches_off_page(page, text, i, j) ||
        (options.whole_word && word_touches(page, text, i, j))) {
      ++i;
      continue;
    }
    // The characters of the hit, a broken word's hyphen and a spaced word's spaces included.
    const std::size_t first = text.char_index[i];
    out.push_back(CharacterSpan{first, text.char_index[i + j - 1] + 1 - first});
    i += j;
  }
}

// The page as a search reads it: kept from an earlier search while the page
// is unchanged, else read through the engine (and kept). Null when the page
// or its text cannot be loaded.
std::shared_ptr<const SearchablePage> page_for_search(const PdfiumLock& lock, const LoadedDocument& document,
                                                      std::uint32_t p, const KeptPageTexts* kept) {
  const std::uint64_t edits = document.page_edits(p);
  if (kept) {
    if (auto found = kept->cache.find(kept->document, p, edits)) return found;
  }
  auto page = open_page(lock, document, p);
  if (!page) return nullptr;
  const PdfiumApi& api = document.api();
  TextPagePtr text_page = load_text_page(api, page->get());
  if (!text_page) return nullptr;
  auto read = std::make_shared<const SearchablePage>(read_searchable_page(api, page->get(), text_page.get()));
  if (kept) kept->cache.keep(kept->document, p, edits, read);
  return read;
}

}  // namespace

std::string hit_context(std::u32string_view page_text, std::size_t start, std::size_t length) {
  const std::size_t n = page_text.size();
  const std::size_t from = start > kContextChars ? start - kContextChars : 0;
  const std::size_t to = std::min(n, start + length + kContextChars);
  std::u32string window;
  if (start > kContextChars) window.push_back(U'\u2026');
  window.append(page_text.substr(from, to - from));
  if (start + length + kContextChars < n) window.push_back(U'\u2026');

  std::string context;
  bool pending_space = false;
  for (char32_t c : window) {
    if (text::is_white_space(c)) {
      pending_space = !context.empty();
      continue;
    }
    if (pending_space) context.push_back(' ');
    pending_space = false;
    text::append_utf8(context, c);
  }
  return context;
}

std::vector<SearchHit> search_document_text(const OwnedDocument& owned, std::string_view query,
                                            SearchOptions options, std::uint64_t limit,
                                            const KeptPageTexts* kept) {
  std::vector<SearchHit> hits;
  if (text::is_blank(query)) return hits;

  PdfiumLock lock;
  const LoadedDocument& document = owned.loaded();
  const std::u32string exact = text::decode_utf8(query);
  std::u32string needle = exact;
  std::transform(needle.begin(), needle.end(), needle.begin(), text::fold_char);

  const std::uint32_t pages = page_count(lock, document);
  for (std::uint32_t p = 0; p < pages && hits.size() < limit; ++p) {
    const auto page = page_for_search(lock, document, p, kept);
    if (!page) continue;
    std::vector<CharacterSpan> spans;
    const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(limit - hits.size(), SIZE_MAX));
    find_in(*page, page->matched, needle, exact, options, room, spans);
    if (!page->letters_joined.folded.empty()) {
      // A letter-spaced word read whole: its hits join those of the text as
      // drawn, in page order, each place once.
      find_in(*page, page->letters_joined, needle, exact, options, spans.size() + room, spans);
      std::sort(spans.begin(), spans.end());
      spans.erase(
          std::unique(spans.begin(), spans.end(),
                      [](const CharacterSpan& a, const CharacterSpan& b) { return a.first == b.first; }),
          spans.end());
      if (spans.size() > room) spans.resize(room);
    }
    for (const CharacterSpan& span : spans) {
      const PdfRect rect = page->box_around(span.first, span.length);
      hits.push_back(SearchHit{p, rect.left - page->origin.x, rect.bottom - page->origin.y, rect.width(),
                               rect.height(), hit_context(page->shown, span.first, span.length)});
    }
  }
  return hits;
}

}  // namespace tavorin::pdf
