/*
 * Maps answer files read-only and keeps the mappings in a least-recently-used queue keyed by
 * device, inode and size, so a file sent again returns the same pointer without another mmap.
 */
#include "web_extension/answer_mappings.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

namespace tavorin::shell::helper {

AnswerMappings::~AnswerMappings() {
  for (const Mapping& kept : kept_) ::munmap(const_cast<std::uint8_t*>(kept.data), kept.size);
}

const std::uint8_t* AnswerMappings::bytes(int fd, std::size_t size) {
  struct stat info {};
  // A zero size, or one that differs from the file's actual size, gives null before any lookup.
  if (size == 0 || ::fstat(fd, &info) != 0 || static_cast<std::size_t>(info.st_size) != size) return nullptr;
  for (auto at = kept_.begin(); at != kept_.end(); ++at) {
    if (at->device != info.st_dev || at->inode != info.st_ino || at->size != size) continue;
    // The most recent goes last.
    const Mapping found = *at;
    kept_.erase(at);
    kept_.push_back(found);
    return found.data;
  }
  const int seals = ::fcntl(fd, F_GET_SEALS);
  // Refused before mapping: unsealed files, one file over the byte cap, or a cap of zero files.
  if (seals < 0 || !(seals & F_SEAL_SHRINK) || size > max_bytes_ || max_files_ == 0) return nullptr;
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
  if (data == MAP_FAILED) return nullptr;
  std::size_t bytes = size;
  for (const Mapping& kept : kept_) bytes += kept.size;
  // Oldest go first; bytes already counts the new mapping, and the count test is >= because one
  // more is pushed after.
  while (!kept_.empty() && (kept_.size() >= max_files_ || bytes > max_bytes_)) {
    bytes -= kept_.front().size;
    ::munmap(const_cast<std::uint8_t*>(kept_.front().data), kept_.front().size);
    kept_.pop_front();
  }
  kept_.push_back(Mapping{info.st_dev, info.st_ino, size, static_cast<const std::uint8_t*>(data)});
  return static_cast<const std::uint8_t*>(data);
}

}  // namespace tavorin::shell::helper
