// Large raw answers (page pixels) skip the IPC scheme, which carries bodies
// in small pieces: the bytes are in an anonymous memory file (one the
// command wrote them into, core/answer_files.h, or a sealed copy) whose
// descriptor is sent with a message to the requesting view's own web
// process, where the shell's helper reads them into an ArrayBuffer for the
// page, off the page's own thread, and replies whether it could. Nothing is
// named on disk, and only that process gets the descriptor.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>

namespace tavorin::shell {

// Answers smaller than this travel in the response body. The scheme hands a
// body over in 8 KB pieces, one trip through the main loop each, so from a
// few pieces on (a side-column thumbnail is about 80 KB) the memory file is
// quicker; below that its extra message costs more than it saves.
inline constexpr std::size_t kHandoffMinimumBytes = 32 * 1024;

// The message the helper in the web process listens for: parameters (tt)
// = (delivery number, byte count), one descriptor. The helper replies with
// a message of the same name and parameter (s): empty when the page got the
// bytes, else why not.
inline constexpr const char* kRawAnswerMessage = "tavorin:raw-answer";

// A sealed memory file holding an answer's bytes; closes it when dropped.
class SealedAnswer {
 public:
  SealedAnswer(int fd, std::size_t size) : fd_(fd), size_(size) {}
  SealedAnswer(SealedAnswer&& other) noexcept;
  SealedAnswer& operator=(SealedAnswer&& other) noexcept;
  ~SealedAnswer();

  int fd() const { return fd_; }
  std::size_t size() const { return size_; }

 private:
  int fd_ = -1;
  std::size_t size_ = 0;
};

// Makes the memory file; any thread. Fails with the system's reason, in
// which case the caller answers in the body.
std::expected<SealedAnswer, std::string> seal_raw_answer(std::span<const std::uint8_t> bytes);

// Sends the memory file `fd` (the caller keeps and closes its own
// descriptor) holding the answer's `size` bytes to the page in `view` (main
// thread); `done` gets, on the main thread, the delivery number once the
// page holds the bytes and the helper is done with the file, or the reason
// the page does not hold them.
using HandoffDone = std::move_only_function<void(std::expected<std::uint64_t, std::string>)>;
void hand_off_raw_answer(WebKitWebView* view, int fd, std::size_t size, HandoffDone done);

}  // namespace tavorin::shell
