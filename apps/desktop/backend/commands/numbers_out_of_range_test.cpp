// Numbers a page cannot hold, and page turns that are not quarter turns,
// are refused by every command that would write them, before anything is
// changed or saved; numbers at the edge of what is allowed still save into
// a file that qpdf reads.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "testing/invoke.h"
#include "testing/test_support.h"

namespace tavorin::backend {
namespace {

namespace fs = std::filesystem;

// A number an edit or a plan cannot take is no fault of the file: its message alone.
const std::string kRefused = R"(error: {"code":"unsupported","message":")";
// Plan refusals use the same "unsupported" prefix as refused edits.
const std::string kPlanRefused = kRefused;

// Builds the font record that add_text takes: the family name plus every byte of the installed
// DejaVu Sans file.
std::string font_json() {
  const auto bytes = tavorin::testing::read_bytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  std::string out = R"({"name":"DejaVu Sans","bytes":[)";
  for (std::size_t i = 0; i < bytes.size(); ++i) out += (i ? "," : "") + std::to_string(bytes[i]);
  return out + "]}";
}

// Each test starts from a blank document with id 1 and one text object, index 0, at (72, 700).
class NumbersOutOfRange : public ::testing::Test {
 protected:
  void SetUp() override {
    // The helpers below hard-code docId 1, so the blank document must be the first one opened.
    ASSERT_TRUE(backend.run("open_blank").starts_with(R"(ok: {"docId":1,)"));
    ASSERT_EQ(add_text("72", "700"), "ok: 0");
  }
  std::string add_text(std::string_view x, std::string_view y) {
    return backend.run("add_text",
                       fmt::format(R"({{"docId":1,"pageIndex":0,"text":"a","font":{},"sizePt":12,)"
                                   R"("x":{},"y":{},"color":[0,0,0]}})",
                                   font, x, y));
  }
  std::string add_image(std::string_view x, std::string_view y) {
    return backend.run("add_image",
                       fmt::format(R"({{"docId":1,"pageIndex":0,"image":{{"width":1,"height":1,)"
                                   R"("rgba":[255,0,0,255]}},"x":{},"y":{},"width":10,"height":10}})",
                                   x, y));
  }
  // Every edit targets object 0 on page 0, the text added in SetUp.
  std::string edit(std::string_view op) {
    return backend.run("edit_object", fmt::format(R"({{"docId":1,"page":0,"object":0,"op":{}}})", op));
  }
  // Each page entry is an array whose third number is the turn in degrees; refusal messages call
  // it rotationDeg.
  std::string save(std::string_view pages, const fs::path& out) {
    return backend.run("apply_plan",
                       fmt::format(R"({{"plan": {{"pages": {}}}, "path": "{}"}})", pages, out.string()));
  }

  const std::string font = font_json();
  testing::TestBackend backend;
  tavorin::testing::TempDir dir;
};

TEST_F(NumbersOutOfRange, LiveEditsAndNewObjectsRefuseThem) {
  struct Case {
    std::function<std::string()> run;
    std::string message;
  };
  // The limit is a magnitude of 1000000: 1000001 and -2e6 are refused here, while ±1000000 is
  // accepted in the next test.
  const std::vector<Case> cases = {
      {[&] { return add_text("1e38", "700"); }, "недопустимое число: x = 1e+38"},
      {[&] { return add_text("72", "-3e37"); }, "недопустимое число: y = -3e+37"},
      {[&] { return add_text("1000001", "700"); }, "недопустимое число: x = 1000001"},
      {[&] { return add_image("1e38", "20"); }, "недопустимое число: x = 1e+38"},
      {[&] { return add_image("10", "-1e20"); }, "недопустимое число: y = -1e+20"},
      {[&] { return edit(R"({"kind":"move","dx":1e38,"dy":0})"); }, "недопустимое число: dx = 1e+38"},
      {[&] { return edit(R"({"kind":"move","dx":0,"dy":-2e6})"); }, "недопустимое число: dy = -2000000"},
      {[&] { return edit(R"({"kind":"resize","width":1e30,"height":10})"); },
       "недопустимое число: width = 1e+30"},
      {[&] { return edit(R"({"kind":"setStroke","color":[0,0,0],"alpha":255,"width":1e30})"); },
       "недопустимое число: width = 1e+30"},
      // Not finite: the edits' own messages, as before.
      {[&] { return add_text("1e39", "700"); }, "положение должно быть конечным числом"},
      {[&] { return edit(R"({"kind":"move","dx":1e39,"dy":0})"); }, "сдвиг должен быть конечным числом"},
  };
  // After each refusal list_objects still shows no index 1, so no refused call added an object.
  for (const Case& c : cases) {
    EXPECT_EQ(c.run(), kRefused + c.message + "\"}");
    // Nothing was added or moved.
    EXPECT_EQ(backend.run("list_objects", R"({"docId":1,"page":0})").find(R"("index":1)"), std::string::npos);
  }
  const std::string objects = backend.run("list_objects", R"({"docId":1,"page":0})");
  // The text is still at x 72, so no refused move changed it.
  EXPECT_NE(objects.find(R"("x":72.0,)"), std::string::npos) << objects;
}

TEST_F(NumbersOutOfRange, NumbersAtTheEdgeSaveIntoAReadableFile) {
  // New objects take the next indexes, 1 and then 2.
  ASSERT_EQ(add_text("1000000", "-1000000"), "ok: 1");
  ASSERT_EQ(add_image("-1000000", "1000000"), "ok: 2");
  ASSERT_EQ(edit(R"({"kind":"move","dx":1000000,"dy":-1000000})"), "ok: null");
  const fs::path out = dir / "edge.pdf";
  ASSERT_TRUE(save("[[1, 0, 0]]", out).starts_with("ok: "));
  // Exit status 0 from qpdf --check means qpdf read the saved file without errors; this needs qpdf
  // on the PATH.
  EXPECT_EQ(std::system(fmt::format("qpdf --check '{}' >/dev/null 2>&1", out.string()).c_str()), 0);
}

TEST_F(NumbersOutOfRange, PlanPageTurnsAreQuarterTurns) {
  const fs::path out = dir / "turned.pdf";
  // A turn that is not a multiple of 90 is refused, and no file is written.
  for (const char* turn : {"45", "65535", "1", "91", "359"}) {
    EXPECT_EQ(save(fmt::format("[[1, 0, {}]]", turn), out),
              kPlanRefused + fmt::format("недопустимое число в плане: pages[0].rotationDeg = {}\"}}", turn));
    EXPECT_FALSE(fs::exists(out)) << turn;
  }
  // One bad turn on any page refuses the whole plan, and the message names the index of that
  // entry.
  EXPECT_EQ(save("[[1, 0, 0], [1, 0, 30]]", out),
            kPlanRefused + "недопустимое число в плане: pages[1].rotationDeg = 30\"}");
  // Any multiple of 90 is accepted, including those past 360, up to 65520.
  for (const char* turn : {"0", "90", "180", "270", "360", "450", "65520"}) {
    EXPECT_TRUE(save(fmt::format("[[1, 0, {}]]", turn), out).starts_with("ok: ")) << turn;
  }
  // The saved file opens as the second document, with id 2.
  ASSERT_TRUE(backend.run("open_document", fmt::format(R"({{"path":"{}"}})", out.string()))
                  .starts_with(R"(ok: {"docId":2,)"));
  // 65520 is 182 full turns.
  EXPECT_EQ(backend.run("page_rotations", R"({"docId":2,"pages":[0]})"), "ok: [0]");
}

}  // namespace
}  // namespace tavorin::backend
