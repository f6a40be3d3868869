// Pages' search texts kept between searches: a page of an open document is
// read once and searched again from memory until its document closes or a
// live edit changes it, within a budget of bytes (the pages searched least
// recently go first). Not thread-safe: its owner guards it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

#include "search/searchable_page.h"

namespace tavorin::pdf {

class PageTextCache {
 public:
  // Enough for every page of a 2,000-page manual.
  static constexpr std::size_t kDefaultBudget = std::size_t{192} << 20;

  explicit PageTextCache(std::size_t budget_bytes = kDefaultBudget) : budget_(budget_bytes) {}

  // Page `page` of document `document` as kept when the page had seen
  // `edits` live edits, or null (not kept, or edited since).
  std::shared_ptr<const SearchablePage> find(std::uint32_t document, std::uint32_t page, std::uint64_t edits);
  // Keeps the page, dropping the least recently used ones beyond the budget
  // (a page larger than the whole budget is not kept).
  void keep(std::uint32_t document, std::uint32_t page, std::uint64_t edits,
            std::shared_ptr<const SearchablePage> text);
  // Drops every page of a closed document.
  void drop_document(std::uint32_t document);

  std::size_t bytes() const { return bytes_; }
  std::size_t pages() const { return entries_.size(); }

 private:
  using Key = std::uint64_t;
  struct Entry {
    std::shared_ptr<const SearchablePage> text;
    std::uint64_t edits = 0;
    std::size_t bytes = 0;
    std::list<Key>::iterator use;  // its place in `uses_`
  };
  static Key key(std::uint32_t document, std::uint32_t page) { return (Key{document} << 32) | page; }
  void erase(std::unordered_map<Key, Entry>::iterator entry);

  std::size_t budget_;
  std::size_t bytes_ = 0;
  std::unordered_map<Key, Entry> entries_;
  std::list<Key> uses_;  // most recently used first
};

}  // namespace tavorin::pdf
