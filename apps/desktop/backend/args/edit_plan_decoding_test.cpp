/*
 * Tests the plan decoder through JSON text. decode parses and decodes with non-fatal checks, and
 * plan_error turns a result into "ok" or the exact error text. with_pages wraps extra members in a
 * plan that already has its one required member. The fault table pins every message word for word,
 * so any change in a decoder's wording must change the table too.
 */
#include "args/edit_plan_decoding.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>

#include "json/json_reader.h"

namespace tavorin::args {
namespace {

using namespace pdf;

// "ok" when `text` decodes as a plan, else the decoder's message.
std::string plan_error(std::string_view text) {
  auto value = json::read_json(text);
  // A malformed case text shows up with this prefix in the failed comparison, so it is not
  // mistaken for a decoder error.
  if (!value) return "bad JSON: " + std::string(text);
  auto plan = decode_edit_plan(*value);
  return plan ? "ok" : plan.error();
}

EditPlan decode(std::string_view text) {
  auto value = json::read_json(text);
  EXPECT_TRUE(value.has_value()) << text;
  auto plan = decode_edit_plan(*value);
  EXPECT_TRUE(plan.has_value()) << (plan ? "" : plan.error());
  // A failed decode still returns an empty plan, so the test goes on. The .at calls below then
  // throw, and gtest reports that as a failure.
  return plan ? *plan : EditPlan{};
}

// This object-form page starts every with_pages plan and decodes to PlannedPage{1, 0, 0}.
constexpr const char* kPage = R"({"source": 1, "pageIndex": 0, "rotationDeg": 0})";

std::string with_pages(std::string_view rest) {
  // The doubled braces are fmt escapes. with_pages("") gives {"pages": [kPage]}, and a rest of
  // "x": 1 is appended as , "x": 1 before the closing brace.
  return fmt::format(R"({{"pages": [{}]{}{}}})", kPage, rest.empty() ? "" : ", ", rest);
}

TEST(EditPlanDecoding, AbsentMembersTakeTheirDefaults) {
  // The unknown key is ignored and a null numbering gives none, so only pages is filled.
  const EditPlan plan = decode(with_pages(R"("numbering": null, "unknown": [1])"));
  ASSERT_EQ(plan.pages.size(), 1u);
  EXPECT_EQ(plan.pages[0], (PlannedPage{1, 0, 0}));
  EXPECT_TRUE(plan.stamps.empty() && plan.markups.empty() && plan.objects.empty() &&
              plan.annotations.empty() && plan.fills.empty() && plan.inks.empty() && plan.callouts.empty());
  EXPECT_FALSE(plan.numbering.has_value());
  EXPECT_FALSE(plan.crop.has_value());
  // An empty pages list is valid; the required key only needs to be present.
  EXPECT_TRUE(decode(R"({"pages": []})").pages.empty());
}

// Mixes object and array forms, key orders and ignored keys. markups and annotations come
// positionally, with annotations giving only eight of their ten elements.
TEST(EditPlanDecoding, EveryMemberInObjectAndArrayForm) {
  const EditPlan plan = decode(with_pages(R"(
    "stamps": [{"signature": 3, "page": 0, "x": 0.1, "y": 0.2, "width": 0.3, "rotationDeg": 45, "opacity": 0.5, "text": "typed"}],
    "markups": [["cover", 0, 0, 0, 1, 1, [255, 255, 255], 1]],
    "objects": [{"page": 0, "object": 4, "op": {"kind": "delete", "hidden": true}},
                {"page": 0, "object": 5, "op": ["setStroke", [1, 2, 3], 200, 1.5]},
                {"page": 0, "object": 6, "op": {"dy": 2, "kind": "move", "dx": 1}}],
    "annotations": [["note", 18446744073709551615, 0.5, 0.5, 0, 0, [0, 0, 255], 1]],
    "fills": [{"name": "a.b", "value": "да"}],
    "inks": [{"page": 0, "strokes": [[[0, 0], [1, 1]], []], "color": [0, 0, 0], "width": 2}],
    "callouts": [{"page": 0, "x": 0, "y": 0, "width": 0.3, "height": 0.1, "tip": [0.5, 0.5], "color": [1, 1, 1], "contents": "see"}],
    "numbering": {"place": {"bottomCenter": null}, "format": "{n}", "start": 1, "from": 0, "to": 9, "sizePt": 10, "marginPt": 24, "color": [0, 0, 0]},
    "crop": [0.1, 0.1, 0.2, 0.2, true, 0, 3])"));
  EXPECT_EQ(plan.stamps.at(0), (Stamp{3, 0, 0.1f, 0.2f, 0.3f, 45.0f, 0.5f}));
  EXPECT_EQ(plan.markups.at(0), (Markup{MarkupKind::Cover, 0, 0, 0, 1, 1, {255, 255, 255}, 1}));
  // The extra hidden key on delete is ignored, and the move op lists dy before kind and dx.
  EXPECT_EQ(plan.objects.at(0).op, ObjectOp(DeleteOp{}));
  EXPECT_EQ(plan.objects.at(1).op, ObjectOp(SetStrokeOp{{1, 2, 3}, 200, 1.5f}));
  EXPECT_EQ(plan.objects.at(2).op, ObjectOp(MoveOp{1, 2}));
  // 18446744073709551615 is 2^64 - 1, the largest u64, and the page accepts it.
  EXPECT_EQ(plan.annotations.at(0).page, UINT64_MAX);
  // The two trailing annotation members were omitted, so contents is empty and author is none.
  EXPECT_EQ(plan.annotations.at(0).contents, "");
  EXPECT_FALSE(plan.annotations.at(0).author.has_value());
  EXPECT_EQ(plan.fills.at(0), (FieldFill{"a.b", "да"}));
  // An absent opacity takes the decoder's default of 1.
  EXPECT_EQ(plan.inks.at(0).opacity, 1.0f);
  EXPECT_EQ(plan.inks.at(0).strokes.size(), 2u);
  EXPECT_TRUE(plan.inks.at(0).strokes[1].empty());
  EXPECT_EQ(plan.callouts.at(0).tip, (std::optional<PlanPoint>(PlanPoint{0.5f, 0.5f})));
  ASSERT_TRUE(plan.numbering.has_value());
  EXPECT_EQ(plan.numbering->place, NumberPlace::BottomCenter);
  EXPECT_EQ(plan.numbering->to, 9u);
  ASSERT_TRUE(plan.crop.has_value());
  EXPECT_EQ(*plan.crop, (Crop{0.1f, 0.1f, 0.2f, 0.2f, true, 0, 3}));
  // A page in array form is [source, pageIndex, rotationDeg].
  EXPECT_EQ(decode(R"({"pages": [[1, 0, 90]]})").pages.at(0), (PlannedPage{1, 0, 90}));
  // 1e39 is beyond float's range, so the f32 decoder yields infinity instead of an error.
  EXPECT_TRUE(std::isinf(
      decode(with_pages(R"("markups": [["highlight", 0, 1e39, 0, 1, 1, [0, 0, 0], 1]])")).markups.at(0).x));
}

// Array-form op errors name the variant as ObjectOp::Move, while the tags use wire names such as
// "move".
TEST(EditPlanDecoding, FaultsAnswerTheirExactText) {
  // Keys are case sensitive, so "Pages" leaves pages missing. A positional plan of 0 or 11
  // elements is rejected, and the first message quotes the table size of 10. With stamps 1 and
  // annotations 2 the text names `2`, and a bad stamps value is reported ahead of the missing
  // pages; these cases pin that order.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"stamps": []})", "missing field `pages`"},
      {R"({"Pages": []})", "missing field `pages`"},
      {R"([])", "invalid length 0, expected struct EditPlan with 10 elements"},
      {R"([[], [], [], [], [], [], [], [], null, null, 1])",
       "invalid length 11, expected fewer elements in array"},
      {R"(3)", "invalid type: integer `3`, expected struct EditPlan"},
      {with_pages(R"("stamps": null)"), "invalid type: null, expected a sequence"},
      {R"({"stamps": 1, "annotations": 2, "pages": []})", "invalid type: integer `2`, expected a sequence"},
      {R"({"stamps": 1})", "invalid type: integer `1`, expected a sequence"},
      {R"({"pages": [{"source": 1, "pageIndex": 0, "rotationDeg": -90}]})",
       "invalid value: integer `-90`, expected u16"},
      {R"({"pages": [{"source": 1, "pageIndex": 0, "rotationDeg": 90.0}]})",
       "invalid type: floating point `90.0`, expected u16"},
      {R"({"pages": [{"source": 1.5, "pageIndex": 0, "rotationDeg": 0}]})",
       "invalid type: floating point `1.5`, expected u32"},
      {R"({"pages": [[1, 0]]})", "invalid length 2, expected struct PlannedPage with 3 elements"},
      {with_pages(R"("markups": [["cover", 0, 0, 0, 1, 1, [255, 0], 1]])"),
       "invalid length 2, expected an array of length 3"},
      {with_pages(R"("markups": [["cover", 0, 0, 0, 1, 1, [0, 0, 0, 0], 1]])"),
       "invalid length 4, expected fewer elements in array"},
      {with_pages(R"("markups": [["cover", 0, 0, 0, 1, 1, [256, 0, 0], 1]])"),
       "invalid value: integer `256`, expected u8"},
      {with_pages(R"("markups": [["cover", 0, 0, 0, 1, 1, [1.5, 0, 0], 1]])"),
       "invalid type: floating point `1.5`, expected u8"},
      {with_pages(R"("markups": [["erase", 0, 0, 0, 1, 1, [0, 0, 0], 1]])"),
       "unknown variant `erase`, expected one of `highlight`, `underline`, `strike`, `cover`"},
      {with_pages(R"("markups": [["cover", -1, 0, 0, 1, 1, [0, 0, 0], 1]])"),
       "invalid value: integer `-1`, expected u64"},
      {with_pages(R"("markups": [["cover", 0, "0.5", 0, 1, 1, [0, 0, 0], 1]])"),
       "invalid type: string \"0.5\", expected f32"},
      {with_pages(R"("annotations": [["note", 0, 0, 0, 0, 0, [0, 0, 0], 1, null]])"),
       "invalid type: null, expected a string"},
      {with_pages(R"("annotations": [["circle", 0, 0, 0, 0, 0, [0, 0, 0], 1]])"),
       "unknown variant `circle`, expected one of `highlight`, `underline`, `strikeout`, `squiggly`, `note`, "
       "`square`"},
      {with_pages(
           R"("callouts": [{"page": 0, "x": 0, "y": 0, "width": 0.3, "height": 0.1, "color": [0, 0, 0]}])"),
       "missing field `contents`"},
      {with_pages(R"("inks": [{"page": 0, "strokes": [5], "color": [0, 0, 0], "width": 1}])"),
       "invalid type: integer `5`, expected a sequence"},
      {with_pages(R"("inks": [{"page": 0, "strokes": [[5]], "color": [0, 0, 0], "width": 1}])"),
       "invalid type: integer `5`, expected an array of length 2"},
      {with_pages(R"("objects": [{"page": 0, "object": 1, "op": {"kind": "setHidden", "hidden": true}}])"),
       "unknown variant `setHidden`, expected one of `move`, `delete`, `setText`, `setFill`, `setStroke`, "
       "`resize`"},
      {with_pages(R"("objects": [{"page": 0, "object": 1, "op": {"dx": 1, "dy": 2}}])"),
       "missing field `kind`"},
      {with_pages(R"("objects": [{"page": 0, "object": 1, "op": {"kind": 3}}])"),
       "invalid type: integer `3`, expected variant identifier"},
      {with_pages(R"("objects": [{"page": 0, "object": 1, "op": ["move", 1]}])"),
       "invalid length 1, expected struct variant ObjectOp::Move with 2 elements"},
      {with_pages(R"("objects": [{"page": 0, "object": 1, "op": ["setText", "a", "b"]}])"),
       "invalid length 2, expected 1 element in sequence"},
      {with_pages(R"("objects": [{"page": 0, "object": 1, "op": 7}])"),
       "invalid type: integer `7`, expected internally tagged enum ObjectOp"},
      {with_pages(R"("numbering": {"place": {"bottomCenter": 1}})"),
       "invalid type: integer `1`, expected unit"},
      {with_pages(R"("numbering": {"place": {}})"), "invalid value: map, expected map with a single key"},
      {with_pages(R"("numbering": {"place": 3})"), "invalid type: integer `3`, expected string or map"},
      {with_pages(R"("crop": [0, 0, 0, 0, 1, 0, 0])"), "invalid type: integer `1`, expected a boolean"},
      {with_pages(R"("fills": [{"name": "a"}])"), "missing field `value`"},
  };
  // Each failure prints its case text, so the failing input is visible.
  for (const auto& [text, error] : cases) EXPECT_EQ(plan_error(text), error) << text;
}

}  // namespace
}  // namespace tavorin::args
