// The link areas of one page that the page view makes clickable.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <variant>
#include <vector>

#include "document/owned_document.h"
#include "errors/core_error.h"

namespace tavorin::pdf {

struct PageTarget {
  std::uint32_t page = 0;  // 0-based page of the same document
  bool operator==(const PageTarget&) const = default;
};
struct UriTarget {
  std::string uri;  // as the document gives it, not trimmed
  bool operator==(const UriTarget&) const = default;
};
using LinkTarget = std::variant<PageTarget, UriTarget>;

// A link rectangle in PDF points, unrotated page space, measured from the
// page origin (the lower-left corner of the visible area).
struct PageLink {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  LinkTarget target;

  bool operator==(const PageLink&) const = default;
};

inline constexpr std::size_t kMaxPageLinks = 2000;

// The page's link annotations in annotation order, at most kMaxPageLinks.
// A link without a rectangle or without a page or address to go to is left
// out. A page that cannot be opened answers NoSuchPage. Does not change the
// document. Takes the PDFium lock itself.
std::expected<std::vector<PageLink>, CoreError> list_page_links(const OwnedDocument& document,
                                                                std::uint32_t page_index);

}  // namespace tavorin::pdf
