// The bookmark tree of an open document, flattened into an indented list
// for the outline panel.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/owned_document.h"

namespace tavorin::pdf {

struct OutlineEntry {
  std::string title;                  // as stored, not trimmed
  std::optional<std::uint32_t> page;  // 0-based destination page
  std::uint32_t depth = 0;            // 0 for top-level bookmarks

  bool operator==(const OutlineEntry&) const = default;
};

inline constexpr std::size_t kMaxOutlineEntries = 5000;
inline constexpr std::uint32_t kMaxOutlineDepth = 15;
// Bookmarks looked at in one reading, blank ones included, so that a huge
// or looping tree stays cheap.
inline constexpr std::size_t kMaxOutlineVisits = 50000;

// The bookmarks in document order (a bookmark before its children), at
// most kMaxOutlineEntries of them and depths 0..kMaxOutlineDepth. A bookmark
// with a blank title adds no entry, but its children are listed. Each
// bookmark is read once, so a tree that loops back ends. Never fails; does
// not change the document. Takes the PDFium lock itself.
std::vector<OutlineEntry> read_document_outline(const OwnedDocument& document);

}  // namespace tavorin::pdf
