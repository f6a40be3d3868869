// Byte buffers beside a command's JSON. A request may carry a byte region
// after (or beside) its JSON text, and its arguments then name a slice of
// it wherever a byte array goes, as {"$bytes": [offset, length]}; an answer
// with byte slots travels the same way to a requester that asked for it:
// its JSON text (the head) with each slot written as such a reference, then
// the slots' bytes one after the other. Arrays of numbers stay valid in
// both directions, for requesters that send or read plain JSON.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "json/json_value.h"
#include "protocol/answer.h"

namespace tavorin::backend {

// The member that marks a reference to a slice of the byte region.
inline constexpr std::string_view kByteReferenceKey = "$bytes";

// Replaces every reference in `args` by the bytes it names, copied out of
// `region` (held packed, as an array of byte values is). A reference is an
// object whose only member is "$bytes" with two integers; a malformed one,
// or one reaching past the region, fails with the reason.
std::expected<void, std::string> resolve_byte_references(json::JsonValue& args,
                                                         std::span<const std::uint8_t> region);

// The answer as plain JSON text, its byte slots written in as arrays of numbers.
std::string plain_answer_text(JsonAnswer answer);

// The answer as a head and byte region in one buffer: `head_size` bytes of
// JSON text with references, then the slots' bytes.
struct FramedAnswer {
  RawAnswer body;
  std::size_t head_size = 0;
};
FramedAnswer frame_answer(JsonAnswer answer);

}  // namespace tavorin::backend
