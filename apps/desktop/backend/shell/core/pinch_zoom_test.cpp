/*
 * Feeds sequences of scales to one pinch and checks the steps returned, the inputs ignored and the
 * fresh start that begin gives.
 */
#include "core/pinch_zoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tavorin::shell {
namespace {

std::vector<int> steps_for(const std::vector<double>& scales) {
  PinchSteps pinch;
  pinch.begin();
  std::vector<int> steps;
  for (double scale : scales) steps.push_back(pinch.update(scale));
  return steps;
}

TEST(PinchSteps, StepsEachTimeThePinchPassesARatioOfTheLastStep) {
  // 1.21 passes 1 × 1.2 and becomes the reference, so 1.3 falls short of 1.452 and 1.46 steps
  // again; likewise 0.82 < 0.83, then 0.7 stays above 0.6806 and 0.68 falls below it.
  EXPECT_EQ(steps_for({1.1, 1.21, 1.3, 1.46}), (std::vector<int>{0, 1, 0, 1}));
  EXPECT_EQ(steps_for({0.9, 0.82, 0.7, 0.68}), (std::vector<int>{0, -1, 0, -1}));
  EXPECT_EQ(steps_for({1.25, 1.0}), (std::vector<int>{1, -1}));
}

TEST(PinchSteps, IgnoresScalesThatAreNotNumbersOrNotPositive) {
  EXPECT_EQ(steps_for({NAN, 0.0, -2.0, INFINITY}), (std::vector<int>{0, 0, 0, 0}));
}

TEST(PinchSteps, StartsAfreshWithEachPinch) {
  PinchSteps pinch;
  pinch.begin();
  EXPECT_EQ(pinch.update(1.5), 1);
  pinch.begin();
  EXPECT_EQ(pinch.update(1.1), 0);
}

}  // namespace
}  // namespace tavorin::shell
