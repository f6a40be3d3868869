/*
 * Resolves {"$bytes":[offset,length]} references in request arguments into packed byte values, and
 * writes answers with byte slots in one of two forms. plain_answer_text fills each slot in as an
 * array of numbers. frame_answer builds a single buffer: the JSON head with each slot replaced by
 * a reference, then every slot's bytes in order. The references the framing writes use the same
 * offsets into the bytes after the head that referenced_slice checks on the way in.
 */
#include "protocol/byte_references.h"

#include <cstring>

#include <fmt/format.h>

namespace tavorin::backend {

namespace {

using json::JsonKind;
using json::JsonValue;

// The slice a reference names, or why it names none.
std::expected<std::span<const std::uint8_t>, std::string> referenced_slice(
    const JsonValue& reference, std::span<const std::uint8_t> region) {
  const json::JsonRef ref(reference);
  if (ref.kind() != JsonKind::Array || ref.array_size() != 2 || ref.element(0).kind() != JsonKind::UInt ||
      ref.element(1).kind() != JsonKind::UInt) {
    return std::unexpected(std::string("a reference is [offset, length] in whole numbers"));
  }
  const std::uint64_t offset = ref.element(0).as_uint();
  const std::uint64_t length = ref.element(1).as_uint();
  // Comparing length with size - offset avoids overflowing offset + length. With 6 bytes, [3,4]
  // fails because 4 > 3, and [18446744073709551615,2] fails on the offset test first.
  if (offset > region.size() || length > region.size() - offset) {
    return std::unexpected(
        fmt::format("{} bytes from byte {} lie beyond the {} bytes sent", length, offset, region.size()));
  }
  return region.subspan(offset, length);
}

bool is_reference(const JsonValue& value) {
  if (value.kind() != JsonKind::Object) return false;
  const auto& members = value.as_object();
  // Only an object with exactly one member named "$bytes" counts; {"$bytes":[0,1],"x":1} is walked
  // like any other object.
  return members.size() == 1 && members.front().first == kByteReferenceKey;
}

std::expected<void, std::string> resolve(JsonValue& value, std::span<const std::uint8_t> region, int depth) {
  // The reader limits nesting already; this only keeps the walk bounded.
  if (depth > 512) return {};
  if (is_reference(value)) {
    auto slice = referenced_slice(value.as_object().front().second, region);
    if (!slice) return std::unexpected(slice.error());
    // The whole reference object is replaced by a copy of the slice, so the result no longer
    // points into `region`.
    value = JsonValue(json::JsonBytes(slice->begin(), slice->end()));
    return {};
  }
  if (value.kind() == JsonKind::Object) {
    for (auto& member : value.as_object()) {
      if (auto done = resolve(member.second, region, depth + 1); !done) return done;
    }
  } else if (value.kind() == JsonKind::Array && !value.is_packed_bytes()) {
    for (auto& element : value.elements()) {
      if (auto done = resolve(element, region, depth + 1); !done) return done;
    }
  }
  return {};
}

}  // namespace

std::expected<void, std::string> resolve_byte_references(JsonValue& args,
                                                         std::span<const std::uint8_t> region) {
  return resolve(args, region, 0);
}

std::string plain_answer_text(JsonAnswer answer) {
  // With no slots, the text is already complete.
  if (answer.bytes.empty()) return std::move(answer.text);
  return json::fill_byte_slots(answer.text, answer.bytes);
}

// Each slot's `at` is a position in the text where its reference is inserted; slots must come in
// ascending `at` order for the substring lengths to hold. Offsets count from the first byte after
// the head: slots of 3 and 5 bytes become [0,3] and [3,5], and the body is head size + 8.
FramedAnswer frame_answer(JsonAnswer answer) {
  std::string head;
  // 32 characters per slot is a rough room estimate for each reference's text.
  head.reserve(answer.text.size() + answer.bytes.size() * 32);
  std::size_t from = 0;
  std::size_t offset = 0;
  for (const json::ByteSlot& slot : answer.bytes) {
    head.append(answer.text, from, slot.at - from);
    head += fmt::format(R"({{"{}":[{},{}]}})", kByteReferenceKey, offset, slot.bytes.size());
    offset += slot.bytes.size();
    from = slot.at;
  }
  head.append(answer.text, from);

  FramedAnswer framed;
  framed.head_size = head.size();
  framed.body.size = head.size() + offset;
  // The buffer is left uninitialised; the head copy and the slot copies below fill every byte of
  // it.
  framed.body.data.reset(new std::uint8_t[framed.body.size]);
  std::memcpy(framed.body.data.get(), head.data(), head.size());
  std::uint8_t* out = framed.body.data.get() + head.size();
  for (const json::ByteSlot& slot : answer.bytes) {
    // Empty slots are skipped, since their data() may be null.
    if (!slot.bytes.empty()) std::memcpy(out, slot.bytes.data(), slot.bytes.size());
    out += slot.bytes.size();
  }
  return framed;
}

}  // namespace tavorin::backend
