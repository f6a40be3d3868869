// A few spare buffers kept ready for answers of a size seen before. Memory
// the system has just handed out is mapped page by page on first write,
// which for a page picture (megabytes) costs more than copying the picture
// in; a spare of the last sizes delivered, written through beforehand while
// nothing waits, takes the next answer of that size without that cost.
// Spares belong to an owner (the page's script context): one of another
// owner is never handed out. One thread uses a shelf.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

namespace tavorin::shell {

template <typename Spare>
class SpareShelf {
 public:
  // At most `capacity` spares are kept; a new one pushes out the oldest.
  explicit SpareShelf(std::size_t capacity) : capacity_(capacity) {}

  // A spare of `size` bytes for `owner`, taken off the shelf, or nothing.
  // Spares of other owners are dropped: their page is gone.
  std::optional<Spare> take(const void* owner, std::uint64_t size) {
    std::erase_if(kept_, [owner](const Entry& entry) { return entry.owner != owner; });
    for (auto at = kept_.begin(); at != kept_.end(); ++at) {
      if (at->size != size) continue;
      Spare spare = std::move(at->spare);
      kept_.erase(at);
      return spare;
    }
    return std::nullopt;
  }

  // Whether another spare of `size` bytes for `owner` should be made: the
  // shelf holds fewer than its capacity of them.
  bool wants(const void* owner, std::uint64_t size) const {
    std::size_t alike = 0;
    for (const Entry& entry : kept_) alike += entry.owner == owner && entry.size == size;
    return alike < capacity_;
  }

  // Puts a ready spare on the shelf, pushing out the oldest when full.
  void put(const void* owner, std::uint64_t size, Spare spare) {
    if (capacity_ == 0) return;
    if (kept_.size() >= capacity_) kept_.pop_front();
    kept_.push_back(Entry{owner, size, std::move(spare)});
  }

  std::size_t size() const { return kept_.size(); }

 private:
  struct Entry {
    const void* owner;
    std::uint64_t size;
    Spare spare;
  };

  std::size_t capacity_;
  std::deque<Entry> kept_;
};

}  // namespace tavorin::shell
