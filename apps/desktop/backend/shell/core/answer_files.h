// Memory files that large raw answers (page pictures) are written into and
// handed to the page's process as they are, kept for reuse. A render writes
// its pixels straight into a file's mapping, so they are never copied on
// their way out; and a file used again has its memory mapped already, where
// a new one is mapped page by page on first write, which for a picture of
// megabytes costs more than the picture's render.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "core/mapped_file.h"
#include "protocol/answer.h"

namespace tavorin::shell {

// An anonymous memory file of a fixed size (sealed against growing and
// shrinking), mapped for writing; unmapped and closed when dropped.
class AnswerFile {
 public:
  // A new file of `size` bytes (more than 0), or the system's reason.
  static std::expected<AnswerFile, std::string> make(std::size_t size);

  std::uint8_t* data() const { return file_.data(); }
  std::size_t size() const { return file_.size(); }
  // A new descriptor that only reads the file, for the receiver, who then
  // cannot write into a file used again; the caller closes it.
  std::expected<int, std::string> open_for_reading() const;

 private:
  explicit AnswerFile(MappedFile file) : file_(std::move(file)) {}

  MappedFile file_;
};

// The files of one page, kept between answers. Taken on the command
// worker, given back on the main thread once the page holds their bytes.
class AnswerFilePool {
 public:
  // Keeps at most `files` files of `bytes` bytes in all; the oldest go first.
  AnswerFilePool(std::size_t files, std::size_t bytes) : max_files_(files), max_bytes_(bytes) {}

  // A kept file of exactly `size` bytes, or a new one; nothing when the
  // system cannot make one.
  std::optional<AnswerFile> take(std::size_t size);
  void give_back(AnswerFile file);
  std::size_t kept() const;

 private:
  std::size_t max_files_;
  std::size_t max_bytes_;
  mutable std::mutex mutex_;
  std::deque<AnswerFile> kept_;  // oldest first
};

// Lends one command a file of the pool for a raw answer of `minimum` bytes
// or more (smaller answers travel in the response body). A file lent but
// not taken goes back to the pool with the lender.
class AnswerFileLender final : public backend::RawAnswerLender {
 public:
  AnswerFileLender(std::shared_ptr<AnswerFilePool> pool, std::size_t minimum)
      : pool_(std::move(pool)), minimum_(minimum) {}
  ~AnswerFileLender() override;
  AnswerFileLender(const AnswerFileLender&) = delete;
  AnswerFileLender& operator=(const AnswerFileLender&) = delete;

  std::uint8_t* lend(std::size_t size) override;
  // The file lent for `answer`'s bytes, taken out; nothing when its bytes
  // are not in one.
  std::optional<AnswerFile> take(const backend::RawAnswer& answer);

 private:
  std::shared_ptr<AnswerFilePool> pool_;
  std::size_t minimum_;
  std::optional<AnswerFile> lent_;
};

}  // namespace tavorin::shell
