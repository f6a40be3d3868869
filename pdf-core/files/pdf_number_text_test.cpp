#include "files/pdf_number_text.h"

#include <gtest/gtest.h>

namespace tavorin::pdf {
namespace {

TEST(PdfNumberText, ShortestFloatTextReadsBackAsTheSameFloat) {
  EXPECT_EQ(shortest_float_text(3.84f), "3.84");
  EXPECT_EQ(shortest_float_text(0.001f), "0.001");
  EXPECT_EQ(shortest_float_text(612.0f), "612");
  EXPECT_EQ(shortest_float_text(-0.0f), "0");
  EXPECT_EQ(shortest_float_text(-595.2756f), "-595.2756");
}

TEST(PdfNumberText, FloatsPrintedLongAreShortenedAndAuthorsNumbersKept) {
  const struct {
    const char* token;
    const char* shortened;  // nullptr: kept as written
  } cases[] = {
      {"3.8399999", "3.84"},                                // a MediaBox's 3.84
      {"2.1600001", "2.16"},                                // rounded up
      {".00100000005", "0.001"},                            // a Type3 FontMatrix's 0.001
      {"595.27557", "595.2756"},                            // ReportLab's A4 width
      {"-3.8399999", "-3.84"},   {"0.123456789", nullptr},  // more digits than a float holds: an author's
      {"3.84", nullptr},                                    // already shortest
      {"612", nullptr},                                     // integers stay
      {"0.5", nullptr},          {"1e5", nullptr},          // not a PDF number
      {"Tf", nullptr},           {"0.0", nullptr},
  };
  for (const auto& c : cases) {
    const auto shortened = shortened_float_text(c.token);
    if (c.shortened) {
      EXPECT_EQ(shortened, std::optional<std::string>(c.shortened)) << c.token;
    } else {
      EXPECT_EQ(shortened, std::nullopt) << c.token;
    }
  }
}

}  // namespace
}  // namespace tavorin::pdf
