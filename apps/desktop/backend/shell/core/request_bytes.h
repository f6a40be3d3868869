// Byte regions the page hands over beside its command requests. A large
// byte buffer (a photo's pixels, a font file) is slow through the IPC
// scheme's request body, so the shell's helper in the web process writes it
// into a sealed anonymous memory file and sends the descriptor with a
// message; the shell maps it here and keeps it under the page's number
// until the request that names it ("beside=ID", ipc_request.h) takes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "core/mapped_file.h"

namespace tavorin::shell {

// The message the helper sends: parameters (tt) = (the page's number for
// the region, byte count), one descriptor. The shell replies with a message
// of the same name and parameter (s): empty when it holds the bytes, else
// why not.
inline constexpr const char* kRequestBytesMessage = "tavorin:request-bytes";

// A sealed memory file mapped read-only; unmapped and closed when dropped.
class MappedBytes {
 public:
  MappedBytes() = default;

  std::span<const std::uint8_t> bytes() const { return {file_.data(), file_.size()}; }

 private:
  friend std::expected<MappedBytes, std::string> map_sealed_bytes(int fd, std::uint64_t size);
  explicit MappedBytes(MappedFile file) : file_(std::move(file)) {}

  MappedFile file_;
};

// Maps the memory file `fd` (a copy of the descriptor is kept; the caller
// still closes its own). Refuses a file that is not sealed against writing,
// growing and shrinking (the sender could change it while a command reads
// it) or whose size is not `size`, with the reason.
std::expected<MappedBytes, std::string> map_sealed_bytes(int fd, std::uint64_t size);

// The regions handed over and not yet taken, by number. Holds at most
// `capacity`; a new one beyond that drops the oldest, so regions whose
// request never came do not pile up.
class PendingBytes {
 public:
  explicit PendingBytes(std::size_t capacity = 8) : capacity_(capacity) {}

  void put(std::uint64_t id, MappedBytes bytes);
  // The region under `id`, taken out; nothing when there is none.
  std::optional<MappedBytes> take(std::uint64_t id);
  std::size_t size() const { return entries_.size(); }

 private:
  std::size_t capacity_;
  std::deque<std::pair<std::uint64_t, MappedBytes>> entries_;
};

}  // namespace tavorin::shell
