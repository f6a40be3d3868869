/*
 * Builds the message texts and the non-template decoders that the header's templates call. Each
 * decoder checks the JSON kind first, then the range, and returns either the value or one message
 * string. The unsigned widths share decode_unsigned, which reads UInt and NegInt values
 * separately. Enum and union names match only by exact comparison, and unknown ones are reported
 * through unknown_variant. A tagged union decodes in two calls: decode_union_tag finds the variant
 * index and a VariantBody pointing at the remaining members, and the caller then hands that body
 * to decode_variant_members or check_unit_variant.
 */
#include "args/structured_decoding.h"

#include <cmath>
#include <limits>

namespace tavorin::args {

using json::JsonKind;

// The offending value is rendered by json::describe, so the message names its kind and, for
// scalars, the value itself; the tests show a string "a" giving `invalid type: string "a",
// expected f32`.
DecodeError invalid_type(JsonRef value, std::string_view expecting) {
  return "invalid type: " + json::describe(value) + ", expected " + std::string(expecting);
}

DecodeError invalid_value(std::string_view what, std::string_view expecting) {
  return "invalid value: " + std::string(what) + ", expected " + std::string(expecting);
}

DecodeError invalid_length(std::size_t length, std::string_view expecting) {
  return "invalid length " + std::to_string(length) + ", expected " + std::string(expecting);
}

DecodeError missing_field(std::string_view key) { return "missing field `" + std::string(key) + "`"; }

// The accepted names are listed in one of three shapes, chosen by count: a single name alone, two
// joined by "or", and three or more after "one of" with commas. For example, {"a", "b"} gives
// "expected `a` or `b`".
DecodeError unknown_variant(std::string_view name, std::span<const std::string_view> names) {
  std::string list;
  if (names.size() == 1) {
    list = "`" + std::string(names[0]) + "`";
  } else if (names.size() == 2) {
    list = "`" + std::string(names[0]) + "` or `" + std::string(names[1]) + "`";
  } else {
    list = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i) list += ", ";
      list += "`" + std::string(names[i]) + "`";
    }
  }
  return "unknown variant `" + std::string(name) + "`, expected " + list;
}

// Only the UInt kind at or below `maximum` succeeds. A negative integer is an invalid value, not
// an invalid type. Floats are invalid types even when integral, so 5.0 for u32 fails as floating
// point.
Decoded<std::uint64_t> decode_unsigned(JsonRef value, std::uint64_t maximum, std::string_view expecting) {
  switch (value.kind()) {
    case JsonKind::UInt:
      if (value.as_uint() > maximum) {
        return std::unexpected(invalid_value("integer `" + std::to_string(value.as_uint()) + "`", expecting));
      }
      return value.as_uint();
    case JsonKind::NegInt:
      return std::unexpected(
          invalid_value("integer `" + std::to_string(value.as_negative()) + "`", expecting));
    default: return std::unexpected(invalid_type(value, expecting));
  }
}

namespace {
// An unsigned integer kind no wider than 64 bits, with its expecting text.
template <typename T>
Decoded<T> decode_narrow(JsonRef value, std::string_view expecting) {
  // The bound is T's own maximum, so once the check passes the cast below cannot truncate; for u8,
  // 256 exceeds 255 and fails before any cast.
  auto decoded = decode_unsigned(value, std::numeric_limits<T>::max(), expecting);
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  return static_cast<T>(*decoded);
}
}  // namespace

Decoded<std::uint32_t> decode_u32(JsonRef value) { return decode_narrow<std::uint32_t>(value, "u32"); }
Decoded<std::uint16_t> decode_u16(JsonRef value) { return decode_narrow<std::uint16_t>(value, "u16"); }
Decoded<std::uint8_t> decode_u8(JsonRef value) { return decode_narrow<std::uint8_t>(value, "u8"); }

// With the full 64-bit maximum as bound, the only failures left are a negative sign or a wrong
// kind.
Decoded<std::uint64_t> decode_u64(JsonRef value) {
  return decode_unsigned(value, std::numeric_limits<std::uint64_t>::max(), kU64Text);
}

Decoded<std::int32_t> decode_i32(JsonRef value) {
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  switch (value.kind()) {
    case JsonKind::UInt:
      // kMax is positive, so widening it to 64 bits compares without sign trouble: 2147483647
      // passes and 2147483648 fails.
      if (value.as_uint() > static_cast<std::uint64_t>(kMax)) {
        return std::unexpected(invalid_value("integer `" + std::to_string(value.as_uint()) + "`", "i32"));
      }
      return static_cast<std::int32_t>(value.as_uint());
    case JsonKind::NegInt:
      // The negative branch gets its own lower bound; anything below -2147483648 is refused with
      // its signed text.
      if (value.as_negative() < kMin) {
        return std::unexpected(invalid_value("integer `" + std::to_string(value.as_negative()) + "`", "i32"));
      }
      return static_cast<std::int32_t>(value.as_negative());
    default: return std::unexpected(invalid_type(value, "i32"));
  }
}

// Integers of either sign are accepted and converted with float rounding rather than refused, so a
// u64 too precise for float still decodes.
Decoded<float> decode_f32(JsonRef value) {
  switch (value.kind()) {
    case JsonKind::UInt: return static_cast<float>(value.as_uint());
    case JsonKind::NegInt: return static_cast<float>(value.as_negative());
    case JsonKind::Float: return static_cast<float>(value.as_float());  // beyond range: infinite
    default: return std::unexpected(invalid_type(value, "f32"));
  }
}

// Null counts as a wrong type here, so an optional string member must be left out, not sent as
// null; the test with "contents": null shows this.
Decoded<std::string> decode_string(JsonRef value) {
  if (value.kind() != JsonKind::String) return std::unexpected(invalid_type(value, "a string"));
  return value.as_string();
}

Decoded<bool> decode_bool(JsonRef value) {
  if (value.kind() != JsonKind::Bool) return std::unexpected(invalid_type(value, "a boolean"));
  return value.as_bool();
}

// Packed bytes are copied out whole. Any other value must be an array of integers in 0..255, and
// the first out-of-range element, such as 300, stops the decode.
Decoded<std::vector<std::uint8_t>> decode_byte_array(JsonRef value) {
  if (const json::JsonBytes* packed = value.packed_bytes()) return *packed;
  return decode_list(value, decode_u8);
}

Decoded<std::array<std::uint8_t, 3>> decode_color(JsonRef value) {
  return decode_array_of<std::uint8_t, 3>(value, decode_u8);
}

namespace {
// The noun follows the count: 1 gives "with 1 element" and 3 gives "with 3 elements".
std::string with_count(std::string text, std::size_t count) {
  return text + " with " + std::to_string(count) + (count == 1 ? " element" : " elements");
}
}  // namespace

// type_text is used when the value has the wrong kind and array_text when a positional array is
// too short; ("Sample", 3) gives "struct Sample" and "struct Sample with 3 elements".
StructTexts struct_texts(std::string_view name, std::size_t member_count) {
  std::string type_text = "struct " + std::string(name);
  return {type_text, with_count(type_text, member_count)};
}

StructTexts variant_texts(std::string_view union_name, std::string_view variant, std::size_t member_count) {
  std::string type_text = "struct variant " + std::string(union_name) + "::" + std::string(variant);
  return {type_text, with_count(type_text, member_count)};
}

Decoded<std::size_t> decode_name_enum(JsonRef value, std::span<const std::string_view> names) {
  std::string_view name;
  if (value.kind() == JsonKind::String) {
    name = value.as_string();
  } else if (value.kind() == JsonKind::Object) {
    const auto& object = value.as_object();
    // An empty map and a map with two keys both fail with this same text.
    if (object.size() != 1) return std::unexpected(invalid_value("map", "map with a single key"));
    // The single member's value must be null; any other value is reported against "unit".
    if (!object[0].second.is_null()) return std::unexpected(invalid_type(JsonRef(object[0].second), "unit"));
    name = object[0].first;
  } else {
    return std::unexpected(invalid_type(value, "string or map"));
  }
  // The answer is the position of the first equal entry, and matching is case-sensitive, so
  // "Strike" is unknown.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return i;
  }
  return std::unexpected(unknown_variant(name, names));
}

// The function-local static gives the default `array` of every VariantBody a value that lives for
// the whole program.
const json::JsonValue& VariantBody::null_value() {
  static const json::JsonValue null;
  return null;
}

namespace {
// The tag must be a string; its index among shape.variants is the variant number.
Decoded<std::size_t> decode_tag(JsonRef tag, const TaggedUnion& shape) {
  if (tag.kind() != JsonKind::String) return std::unexpected(invalid_type(tag, "variant identifier"));
  for (std::size_t i = 0; i < shape.variants.size(); ++i) {
    if (shape.variants[i] == tag.as_string()) return i;
  }
  return std::unexpected(unknown_variant(tag.as_string(), shape.variants));
}
}  // namespace

Decoded<std::pair<std::size_t, VariantBody>> decode_union_tag(JsonRef value, const TaggedUnion& shape) {
  VariantBody body;
  if (value.kind() == JsonKind::Object) {
    // The tag is found by key anywhere in the object, so it need not come first.
    const json::JsonValue* tag = value.node()->find(shape.tag_key);
    if (!tag) return std::unexpected(missing_field(shape.tag_key));
    auto index = decode_tag(JsonRef(*tag), shape);
    if (!index) return std::unexpected(index.error());
    // The body borrows the caller's object and skips nothing yet; decode_variant_members later
    // ignores tag_key. The body must not outlive the JSON it points into.
    body.object = &value.as_object();
    return std::pair{*index, body};
  }
  if (value.kind() == JsonKind::Array) {
    // An empty array has no tag, so it gets the same message as an object without the tag key.
    if (value.array_size() == 0) return std::unexpected(missing_field(shape.tag_key));
    auto index = decode_tag(value.element(0), shape);
    if (!index) return std::unexpected(index.error());
    body.array = value;
    // In array form, element 0 is the tag and the variant's own members start at index 1.
    body.first = 1;
    return std::pair{*index, body};
  }
  return std::unexpected(invalid_type(value, "internally tagged enum " + std::string(shape.name)));
}

// In object form, any keys besides the tag are ignored. In array form, nothing may follow the tag:
// ["delete", 1] leaves 1 extra and gives "invalid length 1, expected 0 elements in sequence".
std::optional<DecodeError> check_unit_variant(const VariantBody& body) {
  if (body.object) return std::nullopt;
  // For a body from decode_union_tag the array holds at least the tag, so size minus first is
  // never negative.
  const std::size_t extra = body.array.array_size() - body.first;
  if (extra > 0) return invalid_length(extra, "0 elements in sequence");
  return std::nullopt;
}

}  // namespace tavorin::args
