/*
 * Makes sealed anonymous memory files mapped for writing and keeps them in a pool, where a file is
 * reused only at its exact size. A lender takes a file from the pool for one command's raw answer
 * and lends out its mapping. It then either hands the file over with a matching answer or gives it
 * back to the pool when the lender ends. One mutex guards the pool's deque, so taking and giving
 * back may happen on different threads.
 */
#include "core/answer_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace tavorin::shell {

namespace {

std::string reason(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

}  // namespace

std::expected<AnswerFile, std::string> AnswerFile::make(std::size_t size) {
  if (size == 0) return std::unexpected(std::string("пустой ответ"));
  const int fd = ::memfd_create("tavorin-answer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return std::unexpected(reason("memfd_create", errno));
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
    // errno is kept before close, which may overwrite it.
    const int error = errno;
    ::close(fd);
    return std::unexpected(reason("ftruncate", error));
  }
  // The receiver can rely on the size it was told; the bytes are written
  // again for each answer, so writing stays open.
  if (::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
    const int error = errno;
    ::close(fd);
    return std::unexpected(reason("F_ADD_SEALS", error));
  }
  void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) {
    const int error = errno;
    ::close(fd);
    return std::unexpected(reason("mmap", error));
  }
  return AnswerFile(MappedFile(fd, static_cast<std::uint8_t*>(data), size));
}

std::expected<int, std::string> AnswerFile::open_for_reading() const {
  // Opening the descriptor's /proc path makes a new open file with its own read-only mode, where a
  // duplicate descriptor would share the writable one.
  const std::string path = "/proc/self/fd/" + std::to_string(file_.fd());
  const int reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (reader < 0) return std::unexpected(reason("open", errno));
  return reader;
}

std::optional<AnswerFile> AnswerFilePool::take(std::size_t size) {
  {
    const std::lock_guard lock(mutex_);
    for (auto at = kept_.begin(); at != kept_.end(); ++at) {
      // Only an exact size is reused, and the first match is the oldest kept file.
      if (at->size() != size) continue;
      AnswerFile file = std::move(*at);
      kept_.erase(at);
      return file;
    }
  }
  // The lock is already released here, so making a new file does not hold up give_back on another
  // thread.
  auto made = AnswerFile::make(size);
  if (!made) return std::nullopt;
  return std::move(*made);
}

void AnswerFilePool::give_back(AnswerFile file) {
  if (file.size() > max_bytes_ || max_files_ == 0) return;
  // Declared before the lock guard, so it is destroyed after the guard releases the mutex.
  std::deque<AnswerFile> dropped;  // unmapped after the lock is let go
  const std::lock_guard lock(mutex_);
  std::size_t bytes = file.size();
  for (const AnswerFile& kept : kept_) bytes += kept.size();
  // Example: with 2 files and 12288 bytes allowed, kept files of 4096 and 4097 plus a new 4098
  // make 12291 bytes; the 4096 file goes, leaving 8195 and one kept file, so the loop stops.
  while (!kept_.empty() && (kept_.size() >= max_files_ || bytes > max_bytes_)) {
    bytes -= kept_.front().size();
    dropped.push_back(std::move(kept_.front()));
    kept_.pop_front();
  }
  kept_.push_back(std::move(file));
}

std::size_t AnswerFilePool::kept() const {
  const std::lock_guard lock(mutex_);
  return kept_.size();
}

AnswerFileLender::~AnswerFileLender() {
  if (lent_) pool_->give_back(std::move(*lent_));
}

std::uint8_t* AnswerFileLender::lend(std::size_t size) {
  if (size < minimum_) return nullptr;
  if (lent_) pool_->give_back(*std::exchange(lent_, std::nullopt));
  lent_ = pool_->take(size);
  return lent_ ? lent_->data() : nullptr;
}

std::optional<AnswerFile> AnswerFileLender::take(const backend::RawAnswer& answer) {
  // Only an answer that points at this very mapping, at its size, takes the file; otherwise the
  // file stays lent and returns to the pool with the lender.
  if (!lent_ || !answer.lent || answer.lent != lent_->data() || answer.size != lent_->size())
    return std::nullopt;
  return std::exchange(lent_, std::nullopt);
}

}  // namespace tavorin::shell
