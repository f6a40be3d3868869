// A written file made smaller the way PDF 1.5 allows: the objects that are
// not streams packed, compressed, into object streams, and the
// cross-references written as a compressed stream.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavorin::pdf {

// `bytes` written anew with every object of generation 0 that is not a
// stream packed into object streams of at most 100 objects and a
// cross-reference stream; the objects keep their numbers and their text,
// streams keep their data as stored, the header says at least PDF 1.5.
// Nothing when the file cannot be read or is encrypted (objects packed in
// a stream are not encrypted on their own, which the file's strings are):
// it is then kept as it is.
std::optional<std::vector<std::uint8_t>> packed_in_object_streams(std::span<const std::uint8_t> bytes);

}  // namespace tavorin::pdf
