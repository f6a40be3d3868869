/*
 * Walks the lists of an edit plan in a fixed order and stops at the first bad value: page turns,
 * stamps, markups, object edits, annotations, fills, inks, callouts, numbering, then crop. The
 * Unsupported error it returns names that value by a path such as "markups[0].width". Fractions
 * and point lengths go through within, which refuses a value that is not finite or whose magnitude
 * passes the given bound. Texts go through whole_text, which refuses one that holds a NUL.
 * check_live_points is the single-number form used for live edits.
 */
#include "plan/plan_values_check.h"

#include <cmath>
#include <string>
#include <string_view>
#include <variant>

#include <fmt/format.h>

#include "objects/object_errors.h"

namespace tavorin::pdf {

namespace {

using Result = std::expected<void, CoreError>;

// Builds the path shown in messages, for example at("inks", 2, "width") gives "inks[2].width".
std::string at(std::string_view list, std::size_t index, std::string_view key) {
  return fmt::format("{}[{}].{}", list, index, key);
}

// A number the plan cannot hold is no fault of the file: shown as its message alone.
CoreError number_error(const std::string& where, auto value) {
  return CoreError::unsupported(fmt::format("недопустимое число в плане: {} = {}", where, value));
}

// The bound is inclusive: a fraction of exactly -1000 passes and 1000.5 fails. NaN and both
// infinities fail.
Result within(float value, float largest, const std::string& where) {
  if (std::isfinite(value) && std::fabs(value) <= largest) return {};
  return std::unexpected(number_error(where, value));
}

Result fraction(float value, const std::string& where) { return within(value, kLargestPlanFraction, where); }
Result points(float value, const std::string& where) { return within(value, kLargestPlanPoints, where); }

// The message is the item's path joined to the shared NUL message, as in "fills[0].value: ...".
Result whole_text(std::string_view text, const std::string& where) {
  if (!has_nul_character(text)) return {};
  return std::unexpected(CoreError::unsupported(fmt::format("{}: {}", where, nul_in_text_error().message())));
}

// x, y, width and height of a rectangle item.
template <typename Item>
Result rectangle(const Item& item, std::string_view list, std::size_t i) {
  // Checks x, y, width and height in that order and returns at the first failure, so a rectangle
  // with both x and width bad names only x.
  if (auto ok = fraction(item.x, at(list, i, "x")); !ok) return ok;
  if (auto ok = fraction(item.y, at(list, i, "y")); !ok) return ok;
  if (auto ok = fraction(item.width, at(list, i, "width")); !ok) return ok;
  return fraction(item.height, at(list, i, "height"));
}

// Only move, set-text, set-stroke and resize carry values that are checked. Delete holds nothing,
// and set-fill holds only bytes, which cannot leave 0..255, so both pass.
Result object_edit(const ObjectEdit& edit, std::size_t i) {
  return std::visit(
      [&](const auto& op) -> Result {
        using Op = std::decay_t<decltype(op)>;
        if constexpr (std::is_same_v<Op, MoveOp>) {
          if (auto ok = points(op.dx, at("objects", i, "op.dx")); !ok) return ok;
          return points(op.dy, at("objects", i, "op.dy"));
        } else if constexpr (std::is_same_v<Op, SetTextOp>) {
          return whole_text(op.text, at("objects", i, "op.text"));
        } else if constexpr (std::is_same_v<Op, SetStrokeOp>) {
          // The stroke's colour and alpha are bytes, so only its width can be out of range.
          return points(op.width, at("objects", i, "op.width"));
        } else if constexpr (std::is_same_v<Op, ResizeOp>) {
          if (auto ok = points(op.width, at("objects", i, "op.width")); !ok) return ok;
          return points(op.height, at("objects", i, "op.height"));
        } else {
          return {};
        }
      },
      edit.op);
}

}  // namespace

// The order of the loops decides which error is shown: a plan with a bad stamp and a bad markup
// reports the stamp.
Result check_plan_values(const EditPlan& plan) {
  // A page turns only by quarter turns: any other angle would be saved as upright.
  for (std::size_t i = 0; i < plan.pages.size(); ++i) {
    const std::uint16_t turn = plan.pages[i].rotation_deg;
    // rotation_deg is unsigned 16-bit, so 360 and 450 pass as quarter turns while 65535 fails
    // (65535 % 90 = 15).
    if (turn % 90 != 0) {
      return std::unexpected(number_error(at("pages", i, "rotationDeg"), turn));
    }
  }
  for (std::size_t i = 0; i < plan.stamps.size(); ++i) {
    const Stamp& stamp = plan.stamps[i];
    if (auto ok = fraction(stamp.x, at("stamps", i, "x")); !ok) return ok;
    if (auto ok = fraction(stamp.y, at("stamps", i, "y")); !ok) return ok;
    if (auto ok = fraction(stamp.width, at("stamps", i, "width")); !ok) return ok;
    // The stamp's angle is in degrees but bounded by the points limit, so any finite turn up to a
    // million degrees either way passes.
    if (auto ok = within(stamp.rotation_deg, kLargestPlanPoints, at("stamps", i, "rotationDeg")); !ok)
      return ok;
  }
  for (std::size_t i = 0; i < plan.markups.size(); ++i) {
    if (auto ok = rectangle(plan.markups[i], "markups", i); !ok) return ok;
  }
  for (std::size_t i = 0; i < plan.objects.size(); ++i) {
    if (auto ok = object_edit(plan.objects[i], i); !ok) return ok;
  }
  for (std::size_t i = 0; i < plan.annotations.size(); ++i) {
    // A note's width and height are checked like any other annotation's, although its box is fixed
    // at 20 points.
    if (auto ok = rectangle(plan.annotations[i], "annotations", i); !ok) return ok;
    if (auto ok = whole_text(plan.annotations[i].contents, at("annotations", i, "contents")); !ok) return ok;
  }
  for (std::size_t i = 0; i < plan.fills.size(); ++i) {
    if (auto ok = whole_text(plan.fills[i].value, at("fills", i, "value")); !ok) return ok;
  }
  for (std::size_t i = 0; i < plan.inks.size(); ++i) {
    const Ink& ink = plan.inks[i];
    if (auto ok = points(ink.width, at("inks", i, "width")); !ok) return ok;
    for (std::size_t s = 0; s < ink.strokes.size(); ++s) {
      for (std::size_t p = 0; p < ink.strokes[s].size(); ++p) {
        const PlanPoint& point = ink.strokes[s][p];
        // A point's x and y share one path with no ".x" or ".y", so a bad y at stroke 0, point 1
        // is reported as "inks[0].strokes[0][1]".
        const std::string where = at("inks", i, fmt::format("strokes[{}][{}]", s, p));
        if (auto ok = fraction(point.x, where); !ok) return ok;
        if (auto ok = fraction(point.y, where); !ok) return ok;
      }
    }
  }
  for (std::size_t i = 0; i < plan.callouts.size(); ++i) {
    const Callout& callout = plan.callouts[i];
    if (auto ok = rectangle(callout, "callouts", i); !ok) return ok;
    // The tip is optional and is checked only when present. Its x and y share the path
    // "callouts[i].tip".
    if (callout.tip) {
      if (auto ok = fraction(callout.tip->x, at("callouts", i, "tip")); !ok) return ok;
      if (auto ok = fraction(callout.tip->y, at("callouts", i, "tip")); !ok) return ok;
    }
    if (auto ok = whole_text(callout.contents, at("callouts", i, "contents")); !ok) return ok;
  }
  // The numbering's start, from and to are integers and are not checked here.
  if (plan.numbering) {
    if (auto ok = points(plan.numbering->size_pt, "numbering.sizePt"); !ok) return ok;
    if (auto ok = points(plan.numbering->margin_pt, "numbering.marginPt"); !ok) return ok;
    if (auto ok = whole_text(plan.numbering->format, "numbering.format"); !ok) return ok;
  }
  if (plan.crop) {
    if (auto ok = fraction(plan.crop->left, "crop.left"); !ok) return ok;
    if (auto ok = fraction(plan.crop->right, "crop.right"); !ok) return ok;
    if (auto ok = fraction(plan.crop->top, "crop.top"); !ok) return ok;
    if (auto ok = fraction(plan.crop->bottom, "crop.bottom"); !ok) return ok;
  }
  return {};
}

// Unlike within, this lets NaN and infinities through and refuses only finite values past the
// bound. Exactly 1e6 passes and 2e6 fails.
Result check_live_points(float value, std::string_view where) {
  if (!std::isfinite(value) || std::fabs(value) <= kLargestPlanPoints) return {};
  return std::unexpected(CoreError::unsupported(fmt::format("недопустимое число: {} = {}", where, value)));
}

}  // namespace tavorin::pdf
