#include "text/pdf_number.h"

#include <gtest/gtest.h>

namespace tavorin::text {
namespace {

TEST(PdfNumber, ShortestFormWithoutExponent) {
  struct Case {
    float value;
    std::string_view text;
  };
  const Case cases[] = {{64, "64"},
                        {10.5f, "10.5"},
                        {0.7f, "0.7"},
                        {377.5f, "377.5"},
                        {238.7f, "238.7"},
                        {-0.0001f, "-0.0001"},
                        {1e20f, "100000002004087734272"}};
  for (const auto& c : cases) EXPECT_EQ(pdf_number(c.value), c.text) << c.text;
}

}  // namespace
}  // namespace tavorin::text
