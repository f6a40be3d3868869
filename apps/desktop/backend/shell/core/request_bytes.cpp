/*
 * Maps a memory file handed over by the sender and keeps mapped regions by id until a request
 * takes them. map_sealed_bytes checks the seals first, then the size against the claim, then
 * duplicates the descriptor so the mapping owns its own. PendingBytes is a short deque searched
 * linearly.
 */
#include "core/request_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavorin::shell {

namespace {

std::string reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

std::expected<MappedBytes, std::string> map_sealed_bytes(int fd, std::uint64_t size) {
  // All three seals are required; F_SEAL_SEAL is not.
  constexpr int kNeeded = F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK;
  const int seals = ::fcntl(fd, F_GET_SEALS);
  if (seals < 0) return std::unexpected(reason("F_GET_SEALS"));
  if ((seals & kNeeded) != kNeeded)
    return std::unexpected(std::string("файл с байтами запроса не запечатан"));
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::unexpected(reason("fstat"));
  // Checked after the seals, so the size fstat reports can no longer change.
  if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) != size) {
    return std::unexpected(std::string("размер файла с байтами запроса не совпадает с заявленным"));
  }
  // The duplicate carries close-on-exec and belongs to the MappedFile; the caller's descriptor
  // stays the caller's.
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return std::unexpected(reason("F_DUPFD_CLOEXEC"));
  // mmap refuses a zero length, so an empty region keeps only the descriptor.
  if (size == 0) return MappedBytes(MappedFile(copy, nullptr, 0));
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, copy, 0);
  if (data == MAP_FAILED) {
    // The message is built before close, which may overwrite errno.
    const std::string why = reason("mmap");
    ::close(copy);
    return std::unexpected(why);
  }
  return MappedBytes(MappedFile(copy, static_cast<std::uint8_t*>(data), size));
}

void PendingBytes::put(std::uint64_t id, MappedBytes bytes) {
  for (auto& entry : entries_) {
    // A repeated id replaces its entry in place, without eviction or reordering.
    if (entry.first == id) {
      entry.second = std::move(bytes);
      return;
    }
  }
  // At capacity the oldest entry goes: with capacity 2, putting 1, 2 and 3 drops 1.
  if (entries_.size() >= capacity_) entries_.pop_front();
  entries_.emplace_back(id, std::move(bytes));
}

std::optional<MappedBytes> PendingBytes::take(std::uint64_t id) {
  for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
    if (entry->first == id) {
      // Moved out before erase; the entry is removed, so a second take finds nothing.
      MappedBytes bytes = std::move(entry->second);
      entries_.erase(entry);
      return bytes;
    }
  }
  return std::nullopt;
}

}  // namespace tavorin::shell
