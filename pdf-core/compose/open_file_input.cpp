/*
 * Serves qpdf's parser from an open file descriptor through one buffered window of up to 64 KiB.
 * read and findAndSkipNextEOL work from the window and call hold_position, which reloads it with
 * pread from the current position whenever that position falls outside it. seek, rewind and
 * unreadCh only move position_, so the next read does any reload.
 */
#include "compose/open_file_input.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace tavorin::pdf {

namespace {

// Large enough that the parser's small reads seldom reach the file.
constexpr std::size_t kWindowBytes = 64 * 1024;

}  // namespace

OpenFileInput::OpenFileInput(int fd, std::uint64_t size, std::string name)
    : fd_(fd), size_(static_cast<qpdf_offset_t>(size)), name_(std::move(name)) {}

bool OpenFileInput::hold_position() {
  if (position_ >= window_start_ && position_ < window_start_ + static_cast<qpdf_offset_t>(window_.size())) {
    return true;
  }
  // At or past the told size nothing is read, even if the file is longer.
  if (position_ >= size_) return false;
  // Example: with a size of 200000 at position 190000, this asks for 10000 bytes, not a full
  // window.
  const auto wanted = static_cast<std::size_t>(std::min<qpdf_offset_t>(kWindowBytes, size_ - position_));
  window_.resize(wanted);
  std::size_t done = 0;
  while (done < wanted) {
    const ssize_t got =
        ::pread(fd_, window_.data() + done, wanted - done, position_ + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    // A zero read means the file ended early. The window keeps only what was read, and an empty
    // window then makes read stop.
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  window_.resize(done);
  window_start_ = position_;
  return done > 0;
}

size_t OpenFileInput::read(char* into, size_t length) {
  if (position_ < 0) throw std::logic_error("reading before the start of " + name_);
  // last_offset records where this read started, clamped to size_ when the position is past the
  // end.
  last_offset = std::min(position_, size_);
  std::size_t done = 0;
  while (done < length && hold_position()) {
    const auto at = static_cast<std::size_t>(position_ - window_start_);
    const std::size_t count = std::min(length - done, window_.size() - at);
    std::memcpy(into + done, window_.data() + at, count);
    done += count;
    position_ += static_cast<qpdf_offset_t>(count);
  }
  return done;
}

void OpenFileInput::seek(qpdf_offset_t offset, int whence) {
  switch (whence) {
    case SEEK_SET: position_ = offset; break;
    case SEEK_END: position_ = size_ + offset; break;
    case SEEK_CUR: position_ += offset; break;
    default: throw std::logic_error("unknown seek origin");
  }
  if (position_ < 0) throw std::runtime_error(name_ + ": seek before the start of the file");
}

// As the parser expects: the offset of the next end of line at or after the
// position, the position moved past it and any further line ends; the end
// of the file when there is none.
qpdf_offset_t OpenFileInput::findAndSkipNextEOL() {
  if (position_ < 0) throw std::logic_error("reading before the start of " + name_);
  if (position_ >= size_) last_offset = size_;
  while (hold_position()) {
    const auto at = static_cast<std::size_t>(position_ - window_start_);
    const char* begin = window_.data() + at;
    const char* end = window_.data() + window_.size();
    const char* found = std::find_if(begin, end, [](char c) { return c == '\r' || c == '\n'; });
    position_ += found - begin;
    // No line end in this window: position_ now sits at the window's end, so the next
    // hold_position loads the following window.
    if (found == end) continue;
    const qpdf_offset_t result = position_;
    ++position_;
    // The run of line ends may cross into the next window. For CR, LF, LF at 65533 after a window
    // starting at 0, the result is 65533 and position_ ends at 65536.
    while (hold_position()) {
      const char next = window_[static_cast<std::size_t>(position_ - window_start_)];
      if (next != '\r' && next != '\n') break;
      ++position_;
    }
    return result;
  }
  position_ = size_;
  return size_;
}

}  // namespace tavorin::pdf
