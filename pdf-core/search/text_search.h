// Finding a query in the text of every page of a document, for the search
// panel.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "document/owned_document.h"
#include "errors/core_error.h"
#include "search/page_text_cache.h"

namespace tavorin::pdf {

struct SearchOptions {
  bool match_case = false;  // false: both sides are case-folded character by character
  bool whole_word = false;  // true: no word character may touch a hit on either side
};

// One occurrence: its page, the rectangle around its characters (PDF points,
// unrotated page space, from the page origin) and the text around it.
struct SearchHit {
  std::uint32_t page = 0;
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  std::string context;

  bool operator==(const SearchHit&) const = default;
};

// Where the pages read by a search are kept for the next ones: the cache
// and the document's key in it (its registry id).
struct KeptPageTexts {
  PageTextCache& cache;
  std::uint32_t document;
};

// Every occurrence of `query` (UTF-8; leading and trailing spaces belong to
// it) in page order and, within a page, in text order, at most `limit`.
// Occurrences do not overlap; the leftmost wins. A blank query answers an
// empty list without touching the engine. Pages whose text cannot be read
// are passed over. Pages kept in `kept` from an earlier search are not read
// again while unchanged; the pages read are kept there. Never fails once
// the document is found; does not change it. Takes the PDFium lock itself.
std::vector<SearchHit> search_document_text(const OwnedDocument& document, std::string_view query,
                                            SearchOptions options, std::uint64_t limit,
                                            const KeptPageTexts* kept = nullptr);

// The text around a hit at [start, start + length) of `page_text`: up to 40
// characters either side, an ellipsis where text was cut off, white space
// runs collapsed to one space and both ends trimmed.
std::string hit_context(std::u32string_view page_text, std::size_t start, std::size_t length);

}  // namespace tavorin::pdf
