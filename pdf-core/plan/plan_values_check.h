// The numbers and texts of an edit plan checked before anything is written.
// A number past what a page can hold (not finite, or so large that it is
// written with more digits than readers accept) and a text the engine would
// cut short (one holding U+0000) are refused, as the live edits refuse them,
// instead of ending up in a saved file that other programs reject or that
// lost part of a text.
#pragma once

#include <expected>
#include <string_view>

#include "errors/core_error.h"
#include "plan/edit_plan.h"

namespace tavorin::pdf {

// Fractions of the displayed page (positions, sizes, ink points, tips, crop
// margins) stay within this many page sides of the origin.
inline constexpr float kLargestPlanFraction = 1000.0f;
// Lengths in points (moves, resizes, line and ink widths, number size and
// margin) stay within this.
inline constexpr float kLargestPlanPoints = 1.0e6f;

// Unsupported "недопустимое число в плане: {where} = {value}" (no fault of
// the file, so shown as the message alone) for the first number out of
// bounds (where: "markups[0].width") or a page turn that is not a multiple
// of 90 degrees ("pages[0].rotationDeg"), or Unsupported "{where}: в тексте
// есть знак U+0000, его нельзя записать в документ" for the first such text.
std::expected<void, CoreError> check_plan_values(const EditPlan& plan);

// Unsupported "недопустимое число: {where} = {value}" for a finite number of
// points (a live edit's move, size or line width, a new object's position)
// past kLargestPlanPoints either side of 0: the page would hold it with
// more digits than readers accept. A number that is not finite passes here
// and is left to the edit's own message.
std::expected<void, CoreError> check_live_points(float value, std::string_view where);

}  // namespace tavorin::pdf
