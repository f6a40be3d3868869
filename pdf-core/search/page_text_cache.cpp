/*
 * Keeps pages' search texts keyed by document in the high 32 bits and page in the low 32, with a
 * recency list of keys. Each entry holds its own list iterator, so a hit moves its key to the
 * front in constant time. `bytes_` sums the kept sizes, and each removal updates map, list and
 * byte count together.
 */
#include "search/page_text_cache.h"

#include <utility>

namespace tavorin::pdf {

std::shared_ptr<const SearchablePage> PageTextCache::find(std::uint32_t document, std::uint32_t page,
                                                          std::uint64_t edits) {
  const auto found = entries_.find(key(document, page));
  if (found == entries_.end()) return nullptr;
  // An entry kept at another edit count is stale and is dropped on lookup, not merely skipped.
  if (found->second.edits != edits) {
    erase(found);
    return nullptr;
  }
  uses_.splice(uses_.begin(), uses_, found->second.use);
  return found->second.text;
}

void PageTextCache::keep(std::uint32_t document, std::uint32_t page, std::uint64_t edits,
                         std::shared_ptr<const SearchablePage> text) {
  const Key k = key(document, page);
  if (const auto old = entries_.find(k); old != entries_.end()) erase(old);
  const std::size_t size = text->bytes();
  if (size > budget_) return;
  while (bytes_ + size > budget_ && !uses_.empty()) erase(entries_.find(uses_.back()));
  uses_.push_front(k);
  entries_.emplace(k, Entry{std::move(text), edits, size, uses_.begin()});
  bytes_ += size;
}

void PageTextCache::drop_document(std::uint32_t document) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->first >> 32 == document) {
      bytes_ -= it->second.bytes;
      uses_.erase(it->second.use);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void PageTextCache::erase(std::unordered_map<Key, Entry>::iterator entry) {
  bytes_ -= entry->second.bytes;
  uses_.erase(entry->second.use);
  entries_.erase(entry);
}

}  // namespace tavorin::pdf
