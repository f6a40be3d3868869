// A file descriptor and a mapping of it, owned together: unmapped and
// closed when dropped. The memory files that travel between the shell and
// the page's process are held this way on both sides of a command.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavorin::shell {

class MappedFile {
 public:
  MappedFile() = default;
  // Takes `fd` and the mapping of its `size` bytes at `data` (none when null).
  MappedFile(int fd, std::uint8_t* data, std::size_t size) noexcept : fd_(fd), data_(data), size_(size) {}
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  int fd() const { return fd_; }
  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void release() noexcept;

  int fd_ = -1;
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace tavorin::shell
