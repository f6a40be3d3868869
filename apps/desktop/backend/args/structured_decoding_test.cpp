/*
 * Tests drive the decoders through json::read_json and compare the exact message each failure
 * yields. A three-member Sample structure exercises the object and positional forms, defaults, and
 * kind and range errors. Further tests cover fixed arrays, lists, byte arrays, and name enums in
 * both string and single-key map form. A two-variant tagged union is split by decode_union_tag and
 * finished by decode_variant_members or check_unit_variant.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "args/structured_decoding.h"
#include "json/json_reader.h"

namespace tavorin::args {
namespace {

// A structure shaped like the plan's members: two required, one defaulted.
struct Sample {
  std::uint32_t page = 0;
  float x = 0;
  // The non-empty default lets a test see that an absent optional member leaves the field
  // untouched.
  std::string contents = "default";
};

// The order here is the positional order: [1, 2, "c"] fills page, x, contents. Because contents is
// optional, [1, 2] also succeeds.
const Member<Sample> kSampleMembers[] = {
    member("page", &Sample::page, decode_u32),
    member("x", &Sample::x, decode_f32),
    member("contents", &Sample::contents, decode_string, false),
};

// Success and failure come back as one string so the cases can be checked from a table. JSON read
// failures get their own prefix so they cannot pass for a decoder message. `out` is written only
// on success.
std::string decode_sample(const std::string& text, Sample* out = nullptr) {
  auto value = json::read_json(text);
  if (!value) return "bad json: " + value.error();
  auto decoded = decode_struct<Sample>(*value, "Sample", kSampleMembers);
  if (!decoded) return decoded.error();
  if (out) *out = *decoded;
  return "ok";
}

TEST(StructuredDecoding, StructureRulesAndMessages) {
  struct Case {
    std::string json;
    std::string result;
  };
  // Unknown keys are ignored and key matching is case-sensitive, so "Page" leaves page missing.
  // The first error follows the object's key order, not the text order: "page" sorts before "x",
  // so {"x": "a", "page": -1} reports the page.
  const Case cases[] = {
      {R"({"page": 1, "x": 2})", "ok"},
      {R"({"page": 1, "x": 2, "unknown": [1, {}]})", "ok"},
      {R"({"Page": 1, "x": 2})", "missing field `page`"},
      {R"({"x": "a", "page": -1})", "invalid value: integer `-1`, expected u32"},
      {R"({"x": "a", "page": 1})", "invalid type: string \"a\", expected f32"},
      {R"({"x": "a"})", "invalid type: string \"a\", expected f32"},
      {R"({"page": 5.0, "x": 1})", "invalid type: floating point `5.0`, expected u32"},
      {R"({"page": 4294967296, "x": 1})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"page": null, "x": 1})", "invalid type: null, expected u32"},
      {R"({"page": 1, "x": 1, "contents": null})", "invalid type: null, expected a string"},
      {R"([1, 2])", "ok"},
      {R"([1, 2, "c"])", "ok"},
      {R"([1])", "invalid length 1, expected struct Sample with 3 elements"},
      {R"([1, 2, "c", 4])", "invalid length 4, expected fewer elements in array"},
      {R"(["a"])", "invalid type: string \"a\", expected u32"},
      {R"(7)", "invalid type: integer `7`, expected struct Sample"},
      {R"(true)", "invalid type: boolean `true`, expected struct Sample"},
      {R"("s")", "invalid type: string \"s\", expected struct Sample"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_sample(c.json), c.result) << c.json;

  Sample sample;
  // One document checks three rules at once: a repeated key, an x beyond float range, and an
  // absent optional member keeping its default.
  ASSERT_EQ(decode_sample(R"({"page": 1, "x": 1e39, "page": 9})", &sample), "ok");
  EXPECT_EQ(sample.page, 9u);  // the last of a repeated key
  EXPECT_TRUE(std::isinf(sample.x));
  EXPECT_EQ(sample.contents, "default");
}

TEST(StructuredDecoding, FixedArraysAndLists) {
  // read_json is dereferenced unchecked because every input here is valid JSON.
  auto color = [](const char* text) {
    auto decoded = decode_color(*json::read_json(text));
    return decoded ? std::string("ok") : decoded.error();
  };
  EXPECT_EQ(color("[255, 0, 7]"), "ok");
  // A short array reports its size against the expected length, while an overlong one uses the
  // "fewer elements" text instead.
  EXPECT_EQ(color("[255, 0]"), "invalid length 2, expected an array of length 3");
  EXPECT_EQ(color("[0, 0, 0, 0]"), "invalid length 4, expected fewer elements in array");
  // Elements decode in order before the length is checked, so the bad first element is reported,
  // not the missing third.
  EXPECT_EQ(color(R"(["a", 0])"), "invalid type: string \"a\", expected u8");
  EXPECT_EQ(color("[0, 256, 0]"), "invalid value: integer `256`, expected u8");
  EXPECT_EQ(color("{}"), "invalid type: map, expected an array of length 3");

  auto list = decode_list(*json::read_json("[1, 2, 3]"), decode_u32);
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(list->size(), 3u);
  EXPECT_EQ(decode_list(*json::read_json("null"), decode_u32).error(),
            "invalid type: null, expected a sequence");
  EXPECT_EQ(decode_list(*json::read_json("[1, -90]"), decode_u16).error(),
            "invalid value: integer `-90`, expected u16");
  // A plain array is not packed, so this takes the list path, where each element is checked as u8.
  auto bytes = decode_byte_array(*json::read_json("[1, 2, 300]"));
  EXPECT_EQ(bytes.error(), "invalid value: integer `300`, expected u8");
}

TEST(StructuredDecoding, NameEnums) {
  static constexpr std::string_view kNames[] = {"highlight", "underline", "strike", "cover"};
  auto decode = [](const char* text) {
    auto decoded = decode_name_enum(*json::read_json(text), kNames);
    return decoded ? std::to_string(*decoded) : decoded.error();
  };
  EXPECT_EQ(decode(R"("strike")"), "2");
  // The single-key map form gives the same index as the plain string would: "cover" is at position
  // 3.
  EXPECT_EQ(decode(R"({"cover": null})"), "3");
  EXPECT_EQ(decode(R"({"cover": 1})"), "invalid type: integer `1`, expected unit");
  EXPECT_EQ(decode("{}"), "invalid value: map, expected map with a single key");
  EXPECT_EQ(decode(R"({"a": null, "b": null})"), "invalid value: map, expected map with a single key");
  EXPECT_EQ(decode("3"), "invalid type: integer `3`, expected string or map");
  EXPECT_EQ(decode(R"("Strike")"),
            "unknown variant `Strike`, expected one of `highlight`, `underline`, `strike`, `cover`");
  // With exactly two names, the message switches to the "or" form.
  static constexpr std::string_view kTwo[] = {"a", "b"};
  EXPECT_EQ(decode_name_enum(*json::read_json(R"("c")"), kTwo).error(),
            "unknown variant `c`, expected `a` or `b`");
}

struct Move {
  float dx = 0, dy = 0;
};
const Member<Move> kMoveMembers[] = {member("dx", &Move::dx, decode_f32),
                                     member("dy", &Move::dy, decode_f32)};
constexpr std::string_view kVariants[] = {"move", "delete"};
// The tag key is "kind"; variant 0 is "move" and variant 1 is "delete".
const TaggedUnion kOp{"ObjectOp", "kind", kVariants};

// The variant index picks the path: 1 is the unit variant, and anything else decodes Move members
// labelled "Move" in messages. The float results are truncated to int for printing.
std::string decode_op(const char* text) {
  auto value = json::read_json(text);
  auto tag = decode_union_tag(*value, kOp);
  if (!tag) return tag.error();
  if (tag->first == 1) {
    auto error = check_unit_variant(tag->second);
    return error ? *error : "delete";
  }
  auto move = decode_variant_members<Move>(tag->second, kOp, "Move", kMoveMembers);
  if (!move) return move.error();
  return "move " + std::to_string(static_cast<int>(move->dx)) + " " +
         std::to_string(static_cast<int>(move->dy));
}

TEST(StructuredDecoding, TaggedUnions) {
  EXPECT_EQ(decode_op(R"({"dx": 1, "kind": "move", "dy": 2})"), "move 1 2");
  // Extra members on a unit variant pass in object form, and the tag may sit anywhere among the
  // keys.
  EXPECT_EQ(decode_op(R"({"kind": "delete", "extra": 1})"), "delete");
  EXPECT_EQ(decode_op(R"({"dx": 1, "dy": 2})"), "missing field `kind`");
  EXPECT_EQ(decode_op(R"({"kind": "move", "dx": 1})"), "missing field `dy`");
  EXPECT_EQ(decode_op(R"({"kind": 1})"), "invalid type: integer `1`, expected variant identifier");
  EXPECT_EQ(decode_op(R"({"kind": "spin"})"), "unknown variant `spin`, expected `move` or `delete`");
  EXPECT_EQ(decode_op(R"(["move", 1, 2])"), "move 1 2");
  EXPECT_EQ(decode_op(R"(["move", 1])"),
            "invalid length 1, expected struct variant ObjectOp::Move with 2 elements");
  // Counts in array form exclude the tag: ["move", 1, 2, 3] has 3 members after it against 2
  // expected.
  EXPECT_EQ(decode_op(R"(["move", 1, 2, 3])"), "invalid length 3, expected 2 elements in sequence");
  EXPECT_EQ(decode_op(R"(["delete", 1])"), "invalid length 1, expected 0 elements in sequence");
  EXPECT_EQ(decode_op("[]"), "missing field `kind`");
  EXPECT_EQ(decode_op("5"), "invalid type: integer `5`, expected internally tagged enum ObjectOp");
}

}  // namespace
}  // namespace tavorin::args
