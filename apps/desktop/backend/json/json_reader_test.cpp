/*
 * These tests pin down the reader's protocol rules on short texts: repeated keys keep their last
 * value while members come out in byte order, strict mode refuses repeats, and a number's text
 * decides whether it is an integer or a float. Further cases cover byte arrays held packed or as
 * general elements, string escapes and UTF-8, malformed text and nesting limits as errors, and
 * large arrays. Each case calls read_json on its own text and checks the value's kind, contents or
 * error message.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "json/json_reader.h"
#include "json/json_writer.h"

namespace tavorin::json {
namespace {

TEST(JsonReader, RepeatedKeysKeepTheLastValueAndMembersAreSorted) {
  // "b" appears twice and "B" differs from "b" only in case, so five members collapse to four
  // distinct keys.
  auto value = read_json(R"({"b": 1, "a": 2, "b": 3, "Ä": 4, "B": 5})");
  ASSERT_TRUE(value.has_value()) << value.error();
  const JsonObject& object = value->as_object();
  ASSERT_EQ(object.size(), 4u);
  // "B" is byte 0x42 and "a" is 0x61, so the uppercase key sorts first; there is no case folding.
  EXPECT_EQ(object[0].first, "B");
  EXPECT_EQ(object[1].first, "a");
  EXPECT_EQ(object[2].first, "b");
  EXPECT_EQ(object[2].second.as_uint(), 3u);
  EXPECT_EQ(object[3].first, "Ä");  // byte order: UTF-8 sorts after ASCII
  // find searches the sorted members, so it sees the surviving value 3 and not the first one.
  EXPECT_EQ(value->find("b")->as_uint(), 3u);
  EXPECT_EQ(value->find("c"), nullptr);
}

TEST(JsonReader, StrictModeRefusesRepeatedKeys) {
  auto value = read_json(R"({"name": "a", "name": "b"})", ReadOptions{.reject_duplicate_keys = true});
  ASSERT_FALSE(value.has_value());
  EXPECT_NE(value.error().find("duplicate key \"name\""), std::string::npos);
}

TEST(JsonReader, IntegersAreToldFromFloatsByTheirText) {
  struct Case {
    const char* text;
    JsonKind kind;
  };
  // Each integer kind is probed just inside and just outside its range; a value beyond the range
  // falls back to Float instead of failing.
  const Case cases[] = {
      {"5", JsonKind::UInt},
      {"18446744073709551615", JsonKind::UInt},
      {"18446744073709551616", JsonKind::Float},
      {"-1", JsonKind::NegInt},
      {"-9223372036854775808", JsonKind::NegInt},
      {"-9223372036854775809", JsonKind::Float},
      {"-0", JsonKind::Float},
      {"5.0", JsonKind::Float},
      {"1e3", JsonKind::Float},
      {"1E-3", JsonKind::Float},
      {"1e400", JsonKind::Float},
  };
  for (const auto& c : cases) {
    auto value = read_json(c.text);
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_EQ(value->kind(), c.kind) << c.text;
  }
  EXPECT_TRUE(std::isinf(read_json("1e400")->as_float()));
  EXPECT_TRUE(std::signbit(read_json("-0")->as_float()));
}

TEST(JsonReader, ArraysOfByteValuesArePacked) {
  // White space and line breaks between elements do not stop packing.
  auto bytes = read_json("[0, 1,255 ,\n7]");
  ASSERT_TRUE(bytes.has_value());
  ASSERT_TRUE(bytes->is_packed_bytes());
  EXPECT_EQ(bytes->packed_bytes(), (JsonBytes{0, 1, 255, 7}));

  // Anything else in the array turns it into ordinary elements, in order.
  for (const char* text : {"[1, 256]", "[1, 2.0]", "[1, -1]", "[1, \"x\"]", "[1, [2]]", "[1, 1e2]"}) {
    auto value = read_json(text);
    ASSERT_TRUE(value.has_value()) << text;
    ASSERT_FALSE(value->is_packed_bytes()) << text;
    // Each case has one element that cannot be a byte: out of range, a float's text, negative, a
    // string, a nested array or exponent form. The array must then keep both values as general
    // elements, the first still a UInt.
    ASSERT_EQ(value->elements().size(), 2u) << text;
    EXPECT_EQ(value->elements()[0].as_uint(), 1u) << text;
  }
  // An empty array is held as general elements, not as packed bytes.
  EXPECT_FALSE(read_json("[]")->is_packed_bytes());
}

TEST(JsonReader, StringsDecodeEscapesAndKeepUtf8) {
  auto value = read_json(R"("a\"b\\c\/\n\t\u0041\u00e9\ud83d\ude00 Привет")");
  ASSERT_TRUE(value.has_value()) << value.error();
  // The escaped surrogate pair must become one four-byte UTF-8 sequence, and literal non-ASCII
  // text must pass through unchanged.
  EXPECT_EQ(value->as_string(), "a\"b\\c/\n\tAé\xF0\x9F\x98\x80 Привет");
}

TEST(JsonReader, MalformedTextIsAnErrorNotACrash) {
  // The cases cover truncated containers, missing separators, leading zeros, bare fractions, lone
  // surrogates, trailing text, raw control characters, bytes that are not valid UTF-8, and
  // trailing or leading commas.
  const char* cases[] = {
      "",      "{",        "[1,",      "[1 2]",        "{\"a\" 1}",   "{\"a\":}",
      "{a:1}", "01",       "1.",       ".5",           "-",           "+1",
      "tru",   "nul",      "\"abc",    "\"\\x\"",      "\"\\ud800\"", "\"\\udc00x\"",
      "[1]x",  "\"\x01\"", "\"\xFF\"", "\"\xC0\xAF\"", "{\"a\":1,}",  "[,1]",
  };
  for (const char* text : cases) {
    EXPECT_FALSE(read_json(text).has_value()) << text;
  }
}

TEST(JsonReader, DeepNestingIsRefused) {
  // Far past the default max_depth of 128, this must end in an error naming the depth.
  const std::string deep(200000, '[');
  auto value = read_json(deep);
  ASSERT_FALSE(value.has_value());
  EXPECT_NE(value.error().find("nesting too deep"), std::string::npos);
  std::string objects;
  for (int i = 0; i < 1000; ++i) objects += "{\"a\":";
  EXPECT_FALSE(read_json(objects).has_value());
  // One hundred levels stays under the limit and must parse.
  EXPECT_TRUE(read_json(std::string(100, '[') + std::string(100, ']')).has_value());
}

}  // namespace
}  // namespace tavorin::json

namespace tavorin::json {
namespace {

TEST(JsonReader, LargeByteArraysStayExactWhateverFollowsThem) {
  std::string plain = "[";
  std::string nested = "[";
  for (int i = 0; i < 200000; ++i) {
    const std::string number = std::to_string(i % 256);
    plain += (i ? "," : "") + number;
    nested += (i ? "," : "") + number;
  }
  plain += "]";
  // The trailing nested array forces the reader to turn bytes already gathered into general
  // elements: 200000 numbers plus [1,2] plus 3 gives 200002.
  nested += ",[1,2],3]";
  auto packed = read_json(plain);
  ASSERT_TRUE(packed.has_value());
  ASSERT_TRUE(packed->is_packed_bytes());
  ASSERT_EQ(packed->packed_bytes().size(), 200000u);
  EXPECT_EQ(packed->packed_bytes()[199999], 199999 % 256);

  auto mixed = read_json(nested);
  ASSERT_TRUE(mixed.has_value());
  ASSERT_FALSE(mixed->is_packed_bytes());
  ASSERT_EQ(mixed->elements().size(), 200002u);
  // The conversion must keep every earlier value exact and in order.
  EXPECT_EQ(mixed->elements()[199999].as_uint(), 199999u % 256);
  EXPECT_EQ(mixed->elements()[200001].as_uint(), 3u);
}

}  // namespace
}  // namespace tavorin::json
