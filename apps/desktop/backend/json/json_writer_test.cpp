/*
 * Tests the JSON writer's text forms and reads many of them back with read_json to prove they
 * round-trip. Floats and doubles get the shortest digits that read back as the same value.
 * Integral values keep a ".0" and never take an exponent, and infinities and NaN become null.
 * Number text ignores the process locale, strings escape only what JSON requires, and objects and
 * arrays come out compact, in the order the calls were made.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "json/json_reader.h"
#include "json/json_writer.h"

namespace tavorin::json {
namespace {

// A non-integral value may take an exponent, as 1e-7f gives "1e-07"; the largest finite float,
// 3.4028235e38f, is written out in full with its trailing zeros.
TEST(JsonWriter, FloatsInTheirShortestFormThatReadsBack) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {595.0f, "595.0"},
      {841.89f, "841.89"},
      {0.1f, "0.1"},
      {-2.5f, "-2.5"},
      {0.0f, "0.0"},
      {1e-7f, "1e-07"},
      {-0.0f, "-0.0"},
      // Integral values are never written in exponent form.
      {100000.0f, "100000.0"},
      {-1e6f, "-1000000.0"},
      {1e10f, "10000000000.0"},
      {16777216.0f, "16777216.0"},
      {3.4028235e38f, "340282350000000000000000000000000000000.0"},
      {std::numeric_limits<float>::infinity(), "null"},
      {std::numeric_limits<float>::quiet_NaN(), "null"},
  };
  // Each case compares the exact text, so signs, the ".0" suffix and exponent spelling all have to
  // match.
  for (const auto& c : cases) EXPECT_EQ(format_f32(c.value), c.text);
  // Every written float reads back as the same 32-bit value.
  for (float f : {841.89f, 1.0f / 3.0f, 123456.79f, 1e-30f, 1e10f, 3.4028235e38f, 16777218.0f}) {
    auto back = read_json(format_f32(f));
    ASSERT_TRUE(back.has_value());
    // The reader yields a double; narrowing it back to float must give exactly the value that was
    // written.
    EXPECT_EQ(static_cast<float>(back->as_float()), f);
  }
}

TEST(JsonWriter, IntegralDoublesAreWrittenWithoutExponent) {
  EXPECT_EQ(format_double(1e5), "100000.0");
  // 1e22 is exactly representable as a double, so all 23 digits are exact.
  EXPECT_EQ(format_double(1e22), "10000000000000000000000.0");
  EXPECT_EQ(format_double(0.5), "0.5");
  JsonWriter out;
  // Elements are written in call order with a comma between them, whichever width wrote them.
  out.begin_array().f32(1e5f).f64(2e7).end_array();
  EXPECT_EQ(out.text(), "[100000.0,20000000.0]");
  // For 1e300 only the round trip is checked, not the length of its text.
  const auto back = read_json(format_double(1e300));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->as_float(), 1e300);
}

TEST(JsonWriter, NumbersIgnoreTheUserLocale) {
  // GTK switches to the user's locale; decimal commas must never appear.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  // A failed setlocale leaves the locale unchanged, so a skip needs no restore.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "ru_RU.UTF-8")) {
    GTEST_SKIP() << "no locale with a decimal comma installed";
  }
  EXPECT_EQ(format_f32(2.5f), "2.5");
  // The reader must also accept a decimal point under a decimal-comma locale.
  EXPECT_EQ(read_json("2.5")->as_float(), 2.5);
  // EXPECT failures do not return, so this restore always runs once the locale was switched.
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(JsonWriter, StringsEscapeOnlyWhatJsonNeeds) {
  JsonWriter out;
  out.string("Отчёт \"1\"\n\\\t\x01");
  EXPECT_EQ(out.text(), "\"Отчёт \\\"1\\\"\\n\\\\\\t\\u0001\"");
}

TEST(JsonWriter, ObjectsAndArraysAreCompactInWritingOrder) {
  JsonWriter out;
  out.begin_object().field("b", 1u).field("a", -2).key("list").begin_array();
  out.uint(1).null().boolean(true).begin_object().end_object().end_array();
  out.key("bytes").bytes(std::vector<std::uint8_t>{0, 255}).end_object();
  // "b" stays ahead of "a" because keys are never sorted, no spaces are added, and `bytes` writes
  // each byte as a number.
  EXPECT_EQ(out.text(), R"({"b":1,"a":-2,"list":[1,null,true,{}],"bytes":[0,255]})");
}

}  // namespace
}  // namespace tavorin::json
