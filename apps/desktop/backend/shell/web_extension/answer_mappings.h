// Mappings of the memory files the shell sends answers in, kept by file.
// The shell writes its answers into the same few files again and again
// (core/answer_files.h); a mapping kept from one answer to the next reads
// the next one at the speed of a memory copy, where a new mapping or a
// first read of the file costs the picture's size in page faults. Only
// files sealed against shrinking are mapped: one cut short under a mapping
// would fault the process on reading.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <deque>

namespace tavorin::shell::helper {

class AnswerMappings {
 public:
  // Keeps at most `files` mappings of `bytes` bytes in all; the oldest go first.
  AnswerMappings(std::size_t files, std::size_t bytes) : max_files_(files), max_bytes_(bytes) {}
  ~AnswerMappings();
  AnswerMappings(const AnswerMappings&) = delete;
  AnswerMappings& operator=(const AnswerMappings&) = delete;

  // The first `size` bytes of the file `fd` (whose size is `size`), mapped
  // now or kept from before; null when it cannot be mapped safely.
  const std::uint8_t* bytes(int fd, std::size_t size);

 private:
  struct Mapping {
    dev_t device;
    ino_t inode;
    std::size_t size;
    const std::uint8_t* data;
  };

  std::size_t max_files_;
  std::size_t max_bytes_;
  std::deque<Mapping> kept_;  // oldest first
};

}  // namespace tavorin::shell::helper
