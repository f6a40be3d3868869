// The numbers and texts of an edit plan checked before anything is written.
// A number past what a page can hold (not finite, or so large that it is
// written with more digits than readers accept) and a text the engine would
// cut short (one holding U+0000) are refused, as the live edits refuse them,
// instead of ending up in a saved file that other programs reject or that
// lost part of a text.
#pragma once

#include <expected>

#include "plan/edit_plan.h"
#include "errors/core_error.h"

namespace tavorin::pdf {

// Fractions of the displayed page (positions, sizes, ink points, tips, crop
// margins) stay within this many page sides of the origin.
inline constexpr float kLargestPlanFraction = 1000.0f;
// Lengths in points (moves, resizes, line and ink widths, number size and
// margin) stay within this.
inline constexpr float kLargestPlanPoints = 1.0e6f;

// Malformed "недопустимое число в плане: {where} = {value}" for the first
// number out of bounds (where: "markups[0].width"), or "{where}: в тексте
// есть знак U+0000, его нельзя записать в документ" for the first such text.
std::expected<void, CoreError> check_plan_values(const EditPlan& plan);

}  // namespace tavorin::pdf
