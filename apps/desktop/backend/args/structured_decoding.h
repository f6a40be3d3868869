// Decoding structured command arguments from parsed JSON: integers, floats,
// strings, fixed-length arrays, lists, structures (object or positional
// array form), name enums and tagged unions, each with the exact error text
// the page expects. A decoder yields its whole value or its first error.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_value.h"

namespace tavorin::args {

using json::JsonRef;
using DecodeError = std::string;
template <typename T>
using Decoded = std::expected<T, DecodeError>;

// "invalid type: {value}, expected {expecting}"
DecodeError invalid_type(JsonRef value, std::string_view expecting);
// "invalid value: {what}, expected {expecting}"
DecodeError invalid_value(std::string_view what, std::string_view expecting);
// "invalid length {n}, expected {expecting}"
DecodeError invalid_length(std::size_t length, std::string_view expecting);
// "missing field `{key}`"
DecodeError missing_field(std::string_view key);
// "unknown variant `{name}`, expected one of `a`, `b`"
DecodeError unknown_variant(std::string_view name, std::span<const std::string_view> names);

// The word naming the u64 kind in messages.
inline constexpr std::string_view kU64Text = "u64";

Decoded<std::uint64_t> decode_unsigned(JsonRef value, std::uint64_t maximum, std::string_view expecting);
Decoded<std::uint32_t> decode_u32(JsonRef value);
Decoded<std::uint16_t> decode_u16(JsonRef value);
Decoded<std::uint8_t> decode_u8(JsonRef value);
Decoded<std::uint64_t> decode_u64(JsonRef value);
Decoded<std::int32_t> decode_i32(JsonRef value);
Decoded<float> decode_f32(JsonRef value);
Decoded<std::string> decode_string(JsonRef value);
Decoded<bool> decode_bool(JsonRef value);
// An array of integers 0..255 (packed or not).
Decoded<std::vector<std::uint8_t>> decode_byte_array(JsonRef value);
// Exactly three integers 0..255.
Decoded<std::array<std::uint8_t, 3>> decode_color(JsonRef value);

// An array of exactly N values, each by `element`.
template <typename T, std::size_t N, typename Element>
Decoded<std::array<T, N>> decode_array_of(JsonRef value, Element element) {
  const std::string expecting = "an array of length " + std::to_string(N);
  if (value.kind() != json::JsonKind::Array) return std::unexpected(invalid_type(value, expecting));
  const std::size_t size = value.array_size();
  std::array<T, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    if (i >= size) return std::unexpected(invalid_length(size, expecting));
    auto decoded = element(value.element(i));
    if (!decoded) return std::unexpected(decoded.error());
    out[i] = std::move(*decoded);
  }
  if (size > N) return std::unexpected(invalid_length(size, "fewer elements in array"));
  return out;
}

// A list: any array, each element by `element`.
template <typename Element>
auto decode_list(JsonRef value, Element element)
    -> Decoded<std::vector<typename std::invoke_result_t<Element, JsonRef>::value_type>> {
  using T = typename std::invoke_result_t<Element, JsonRef>::value_type;
  if (value.kind() != json::JsonKind::Array) return std::unexpected(invalid_type(value, "a sequence"));
  const std::size_t size = value.array_size();
  std::vector<T> out;
  out.reserve(size);
  for (std::size_t i = 0; i < size; ++i) {
    auto decoded = element(value.element(i));
    if (!decoded) return std::unexpected(decoded.error());
    out.push_back(std::move(*decoded));
  }
  return out;
}

// Null gives none; anything else decodes by `element`.
template <typename Element>
auto decode_optional(JsonRef value, Element element)
    -> Decoded<std::optional<typename std::invoke_result_t<Element, JsonRef>::value_type>> {
  if (value.is_null()) return std::nullopt;
  auto decoded = element(value);
  if (!decoded) return std::unexpected(decoded.error());
  return std::optional(std::move(*decoded));
}

// One member of a structure: its key, how it decodes into the target, and
// whether it may be absent (then the target keeps its default).
template <typename T>
struct Member {
  std::string_view key;
  std::function<std::optional<DecodeError>(JsonRef, T&)> decode;
  bool required = true;
};

// Shorthand for a member decoded by `decoder` into `field`.
template <typename T, typename F, typename Decoder>
Member<T> member(std::string_view key, F T::*field, Decoder decoder, bool required = true) {
  return {key,
          [field, decoder](JsonRef value, T& target) -> std::optional<DecodeError> {
            auto decoded = decoder(value);
            if (!decoded) return decoded.error();
            target.*field = std::move(*decoded);
            return std::nullopt;
          },
          required};
}

// Texts of a structure used in messages.
struct StructTexts {
  std::string type_text;   // "struct Stamp" or "struct variant ObjectOp::Move"
  std::string array_text;  // "struct Stamp with 7 elements"
};
StructTexts struct_texts(std::string_view name, std::size_t member_count);
StructTexts variant_texts(std::string_view union_name, std::string_view variant, std::size_t member_count);

namespace detail {
// Object-form decoding shared by structures and struct variants: members in
// ascending key order, `skip_key` ignored, then the first absent required one.
template <typename T>
std::optional<DecodeError> decode_object_members(const json::JsonObject& object,
                                                 std::span<const Member<T>> members, T& out,
                                                 std::string_view skip_key = {}) {
  std::vector<bool> present(members.size(), false);
  for (const auto& [key, value] : object) {
    if (!skip_key.empty() && key == skip_key) continue;
    for (std::size_t m = 0; m < members.size(); ++m) {
      if (members[m].key == key) {
        if (auto error = members[m].decode(JsonRef(value), out)) return error;
        present[m] = true;
        break;
      }
    }
  }
  for (std::size_t m = 0; m < members.size(); ++m) {
    if (!present[m] && members[m].required) return missing_field(members[m].key);
  }
  return std::nullopt;
}
}  // namespace detail

// A structure in object form or positional array form.
template <typename T>
Decoded<T> decode_struct(JsonRef value, std::string_view name, std::span<const Member<T>> members,
                         T out = {}) {
  const StructTexts texts = struct_texts(name, members.size());
  if (value.kind() == json::JsonKind::Object) {
    if (auto error = detail::decode_object_members<T>(value.as_object(), members, out)) {
      return std::unexpected(*error);
    }
    return out;
  }
  if (value.kind() != json::JsonKind::Array) return std::unexpected(invalid_type(value, texts.type_text));
  const std::size_t size = value.array_size();
  for (std::size_t m = 0; m < members.size(); ++m) {
    if (m >= size) {
      if (members[m].required) return std::unexpected(invalid_length(size, texts.array_text));
      continue;
    }
    if (auto error = members[m].decode(value.element(m), out)) return std::unexpected(*error);
  }
  if (size > members.size()) return std::unexpected(invalid_length(size, "fewer elements in array"));
  return out;
}

// A name enum: a string, or an object with exactly one key whose value is
// null. Answers the index of the name among `names`.
Decoded<std::size_t> decode_name_enum(JsonRef value, std::span<const std::string_view> names);

// A tagged union with tag key `tag_key`: finds the variant and hands the
// remaining members to the variant's own decoder.
struct VariantBody {
  // Object form: the union's object (the tag member must be skipped).
  const json::JsonObject* object = nullptr;
  // Array form: the array and the index of its first member after the tag.
  JsonRef array = JsonRef(null_value());
  std::size_t first = 0;

  static const json::JsonValue& null_value();
};

struct TaggedUnion {
  std::string_view name;
  std::string_view tag_key;
  std::span<const std::string_view> variants;
};

// Answers the variant index and where its members are.
Decoded<std::pair<std::size_t, VariantBody>> decode_union_tag(JsonRef value, const TaggedUnion& shape);

// Decodes a struct variant's members from `body`.
template <typename T>
Decoded<T> decode_variant_members(const VariantBody& body, const TaggedUnion& shape, std::string_view variant,
                                  std::span<const Member<T>> members, T out = {}) {
  if (body.object) {
    if (auto error = detail::decode_object_members<T>(*body.object, members, out, shape.tag_key)) {
      return std::unexpected(*error);
    }
    return out;
  }
  const StructTexts texts = variant_texts(shape.name, variant, members.size());
  const std::size_t available = body.array.array_size() - body.first;
  for (std::size_t m = 0; m < members.size(); ++m) {
    if (m >= available) {
      if (members[m].required) return std::unexpected(invalid_length(available, texts.array_text));
      continue;
    }
    if (auto error = members[m].decode(body.array.element(body.first + m), out)) {
      return std::unexpected(*error);
    }
  }
  if (available > members.size()) {
    return std::unexpected(invalid_length(
        available, members.size() == 1 ? std::string("1 element in sequence")
                                       : std::to_string(members.size()) + " elements in sequence"));
  }
  return out;
}

// A struct variant decoded into the union's C++ type `Variant`.
template <typename Variant, typename T>
Decoded<Variant> decode_variant_as(const VariantBody& body, const TaggedUnion& shape,
                                   std::string_view variant, std::span<const Member<T>> members) {
  auto decoded = decode_variant_members<T>(body, shape, variant, members);
  if (!decoded) return std::unexpected(decoded.error());
  return Variant(std::in_place_type<T>, std::move(*decoded));
}

// A unit variant: object form ignores further members; array form takes the tag alone.
std::optional<DecodeError> check_unit_variant(const VariantBody& body);

}  // namespace tavorin::args
