/*
 * Owns a descriptor and its mapping together: moves hand both over and leave the source empty, and
 * release unmaps and closes whatever is held.
 */
#include "core/mapped_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <utility>

namespace tavorin::shell {

MappedFile::MappedFile(MappedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  // Without this check a self-move would release what it is about to take.
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

MappedFile::~MappedFile() { release(); }

void MappedFile::release() noexcept {
  if (data_ && size_ > 0) ::munmap(data_, size_);
  if (fd_ >= 0) ::close(fd_);
  // Reset so a later release, as from the destructor, does nothing.
  fd_ = -1;
  data_ = nullptr;
  size_ = 0;
}

}  // namespace tavorin::shell
