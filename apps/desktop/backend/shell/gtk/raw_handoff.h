// Large raw answers (page pixels) skip the IPC scheme, which carries bodies
// in small pieces: the bytes go into a sealed anonymous memory file whose
// descriptor is sent with a message to the requesting view's own web
// process, where the shell's helper copies them into an ArrayBuffer for the
// page. Nothing is named on disk, and only that process gets the descriptor.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <optional>
#include <span>

namespace tavorin::shell {

// Answers smaller than this travel in the response body.
inline constexpr std::size_t kHandoffMinimumBytes = 256 * 1024;

// The message the helper in the web process listens for: parameters (tt)
// = (delivery number, byte count), one descriptor.
inline constexpr const char* kRawAnswerMessage = "tavorin:raw-answer";

// Sends `bytes` to the page in `view`; answers the delivery number, or
// nothing when the memory file could not be made (the caller then answers
// in the body).
std::optional<std::uint64_t> hand_off_raw_answer(WebKitWebView* view, std::span<const std::uint8_t> bytes);

}  // namespace tavorin::shell
