#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "json/json_reader.h"
#include "json/json_writer.h"

namespace tavorin::json {
namespace {

TEST(JsonWriter, FloatsInTheirShortestFormThatReadsBack) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {595.0f, "595.0"},  {841.89f, "841.89"}, {0.1f, "0.1"},  {-2.5f, "-2.5"},
      {0.0f, "0.0"},      {1e-7f, "1e-07"},    {3.4028235e38f, "3.4028235e+38"},
      {std::numeric_limits<float>::infinity(), "null"},
      {std::numeric_limits<float>::quiet_NaN(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_f32(c.value), c.text);
  // Every written float reads back as the same 32-bit value.
  for (float f : {841.89f, 1.0f / 3.0f, 123456.79f, 1e-30f}) {
    auto back = read_json(format_f32(f));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(static_cast<float>(back->as_float()), f);
  }
}

TEST(JsonWriter, NumbersIgnoreTheUserLocale) {
  // GTK switches to the user's locale; decimal commas must never appear.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "ru_RU.UTF-8")) {
    GTEST_SKIP() << "no locale with a decimal comma installed";
  }
  EXPECT_EQ(format_f32(2.5f), "2.5");
  EXPECT_EQ(read_json("2.5")->as_float(), 2.5);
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
  EXPECT_EQ(out.text(), R"({"b":1,"a":-2,"list":[1,null,true,{}],"bytes":[0,255]})");
}

}  // namespace
}  // namespace tavorin::json
