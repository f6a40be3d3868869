/*
 * Tests that check_plan_values passes a plan holding one sound item of each kind. It must refuse
 * each single spoiled value in a table with the exact Unsupported message. Saving such a plan must
 * fail with that same message and leave no output file. Each case starts from a fresh sound_plan
 * and applies its spoil lambda, and both tests run every case, so a new case needs only a table
 * row. The sound plan is also saved, and the saved file is checked with qpdf.
 */
#include "plan/plan_values_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "testing/peer_readers.h"
#include "testing/plan_saving.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;
using testing::make_pdf;
using testing::save_plan_of;
using testing::TempDir;
using testing::TestPage;
using testing::whole_document_plan;
using testing::write_file;

// kHuge is close to the largest float, and fmt prints it as "3.4e+38" in the expected messages.
constexpr float kHuge = 3.4e38f;
const float kInf = INFINITY;
const float kNaN = NAN;

// The explicit length of 3 keeps the NUL inside the string. Built from the literal alone, the
// string would stop at "A".
const std::string kNul = std::string("A\0B", 3);

// A plan with one item of every kind, every value sound.
EditPlan sound_plan() {
  // The pages list this gives has an entry at index 0, which the page-turn cases change. Stamps
  // stay empty, so the stamp case adds its own.
  EditPlan plan = whole_document_plan(1);
  plan.markups = {Markup{MarkupKind::Highlight, 0, 0.1f, 0.1f, 0.2f, 0.05f, {255, 255, 0}, 0.5f}};
  plan.objects = {ObjectEdit{0, 0, MoveOp{10, -10}}};
  // A note with zero width and height passes, since zero is a sound fraction.
  plan.annotations = {Annotation{AnnotationKind::Note, 0, 0.5f, 0.5f, 0, 0, {0, 0, 255}, 1, "заметка", {}}};
  plan.inks = {Ink{.page = 0, .strokes = {{{0.1f, 0.1f}, {0.2f, 0.3f}}}, .color = {0, 0, 0}, .width = 2}};
  plan.callouts = {Callout{0, 0.6f, 0.6f, 0.2f, 0.1f, PlanPoint{0.9f, 0.9f}, {255, 0, 0}, "выноска"}};
  plan.numbering = Numbering{.format = "{n} / {всего}", .from = 0, .to = 0};
  plan.crop = Crop{.left = 0.01f, .right = 0.01f, .top = 0.01f, .bottom = 0.01f};
  return plan;
}

// what names the case in failure output, spoil changes one value of a sound plan, and message is
// the full expected error text.
struct Case {
  const char* what;
  std::function<void(EditPlan&)> spoil;
  std::string message;
};

// The ink-point case spoils y and expects a path with no ".y". The resize case keeps a sound
// width, so its error names height.
const Case kCases[] = {
    {"huge markup width", [](EditPlan& p) { p.markups[0].width = kHuge; },
     "недопустимое число в плане: markups[0].width = 3.4e+38"},
    {"infinite markup x", [](EditPlan& p) { p.markups[0].x = -kInf; },
     "недопустимое число в плане: markups[0].x = -inf"},
    {"move by NaN",
     [](EditPlan& p) {
       // Replacing the whole op switches the variant to a new MoveOp whose dx is NaN.
       p.objects[0].op = MoveOp{kNaN, 0};
     },
     "недопустимое число в плане: objects[0].op.dx = nan"},
    {"huge resize",
     [](EditPlan& p) {
       // The width of 100 points passes, so the first value refused is the height.
       p.objects[0].op = ResizeOp{100, kHuge};
     },
     "недопустимое число в плане: objects[0].op.height = 3.4e+38"},
    {"huge stroke width",
     [](EditPlan& p) {
       p.objects[0].op = SetStrokeOp{{0, 0, 0}, 255, kHuge};
     },
     "недопустимое число в плане: objects[0].op.width = 3.4e+38"},
    {"huge annotation height", [](EditPlan& p) { p.annotations[0].height = 1e30f; },
     "недопустимое число в плане: annotations[0].height = 1e+30"},
    {"huge ink width", [](EditPlan& p) { p.inks[0].width = kHuge; },
     "недопустимое число в плане: inks[0].width = 3.4e+38"},
    {"ink point far off", [](EditPlan& p) { p.inks[0].strokes[0][1].y = 1e6f; },
     "недопустимое число в плане: inks[0].strokes[0][1] = 1000000"},
    {"callout tip not a number", [](EditPlan& p) { p.callouts[0].tip->x = kNaN; },
     "недопустимое число в плане: callouts[0].tip = nan"},
    {"huge number size", [](EditPlan& p) { p.numbering->size_pt = kHuge; },
     "недопустимое число в плане: numbering.sizePt = 3.4e+38"},
    {"infinite number margin", [](EditPlan& p) { p.numbering->margin_pt = kInf; },
     "недопустимое число в плане: numbering.marginPt = inf"},
    {"huge negative crop margin", [](EditPlan& p) { p.crop->left = -kHuge; },
     "недопустимое число в плане: crop.left = -3.4e+38"},
    {"stamp turned by infinity", [](EditPlan& p) { p.stamps = {Stamp{.rotation_deg = kInf}}; },
     "недопустимое число в плане: stamps[0].rotationDeg = inf"},
    {"note text with U+0000", [](EditPlan& p) { p.annotations[0].contents = kNul; },
     "annotations[0].contents: в тексте есть знак U+0000, его нельзя записать в документ"},
    {"callout text with U+0000", [](EditPlan& p) { p.callouts[0].contents = kNul; },
     "callouts[0].contents: в тексте есть знак U+0000, его нельзя записать в документ"},
    {"field value with U+0000",
     [](EditPlan& p) {
       // The fill's source stays unset, since only its value is checked.
       p.fills = {FieldFill{"Name", kNul}};
     },
     "fills[0].value: в тексте есть знак U+0000, его нельзя записать в документ"},
    {"new text with U+0000", [](EditPlan& p) { p.objects[0].op = SetTextOp{kNul}; },
     "objects[0].op.text: в тексте есть знак U+0000, его нельзя записать в документ"},
    {"page turned by 45 degrees", [](EditPlan& p) { p.pages[0].rotation_deg = 45; },
     "недопустимое число в плане: pages[0].rotationDeg = 45"},
    {"page turned by 65535 degrees", [](EditPlan& p) { p.pages[0].rotation_deg = 65535; },
     "недопустимое число в плане: pages[0].rotationDeg = 65535"},
    {"numbering template with U+0000", [](EditPlan& p) { p.numbering->format = std::string("A\0B {n}", 7); },
     "numbering.format: в тексте есть знак U+0000, его нельзя записать в документ"},
};

TEST(PlanValues, SoundValuesPassAndEachAbsurdOneIsNamed) {
  // The sound plan must pass first. Otherwise a refusal below could come from the base plan rather
  // than from the spoiled value.
  EXPECT_TRUE(check_plan_values(sound_plan()).has_value());
  for (const Case& c : kCases) {
    EditPlan plan = sound_plan();
    c.spoil(plan);
    const auto checked = check_plan_values(plan);
    ASSERT_FALSE(checked.has_value()) << c.what;
    // No fault of the file: shown as the message alone, not behind the damaged-file words.
    EXPECT_EQ(checked.error().kind(), CoreErrorKind::Unsupported) << c.what;
    EXPECT_EQ(checked.error().message(), c.message) << c.what;
  }
}

// Saving refuses such a plan and writes nothing, where it used to answer
// success with a file that qpdf rejects or a text cut short.
TEST(PlanValues, SavingRefusesThePlanAndLeavesNoFile) {
  TempDir dir;
  // A one-page file with a single stroked line, so the one-page sound plan applies to it.
  write_file(dir / "in.pdf", make_pdf({TestPage{.content = "10 10 m 100 100 l S"}}));
  for (const Case& c : kCases) {
    EditPlan plan = sound_plan();
    c.spoil(plan);
    // Cases the checker passes are skipped here, because the first test already fails on them.
    if (!check_plan_values(plan)) {
      const auto saved = save_plan_of(dir / "in.pdf", plan, dir / "out.pdf");
      ASSERT_FALSE(saved.has_value()) << c.what;
      EXPECT_EQ(saved.error().message(), c.message) << c.what;
      // display() must equal message(), so the error reaches the user as the bare message.
      EXPECT_EQ(saved.error().display(), c.message) << c.what;
      // Nothing writes out.pdf before the sound plan is saved below, so its absence shows that
      // this case wrote nothing.
      EXPECT_FALSE(fs::exists(dir / "out.pdf")) << c.what;
    }
  }
  // The sound plan saves, and the saved file passes qpdf's check.
  const EditPlan plan = sound_plan();
  ASSERT_TRUE(save_plan_of(dir / "in.pdf", plan, dir / "out.pdf").has_value());
  // An empty string from qpdf_problems means qpdf reported no problem.
  EXPECT_EQ(testing::qpdf_problems(dir / "out.pdf"), "");
}

}  // namespace
}  // namespace tavorin::pdf
