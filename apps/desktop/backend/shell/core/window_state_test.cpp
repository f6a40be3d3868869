#include "core/window_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testing/test_support.h"

namespace tavorin::shell {
namespace {

using tavorin::testing::read_file;
using tavorin::testing::TempDir;
using tavorin::testing::write_file;

TEST(WindowStateFile, WrittenStatesReadBackTheSame) {
  TempDir dir;
  const auto path = dir / "data" / ".window-state.json";
  WindowStates states;
  states["main"] = WindowState{1300, 900, 40, -20, true};
  states["other"] = WindowState{800, 600, std::nullopt, std::nullopt, false};
  ASSERT_TRUE(write_window_state_file(path, states));
  EXPECT_EQ(read_window_state_file(path), states);
  EXPECT_EQ(read_file(path), R"({"main":{"width":1300,"height":900,"x":40,"y":-20,"maximized":true},)"
                             R"("other":{"width":800,"height":600,"maximized":false}})");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_FALSE(std::filesystem::exists(dir / "data" / ".window-state.json.tmp"));
}

TEST(WindowStateFile, BadRecordsAreSkippedAndBadFilesGiveNothing) {
  struct Case {
    std::string_view text;
    WindowStates expected;
  };
  const Case cases[] = {
      {"", {}},
      {"not json", {}},
      {"[1,2]", {}},
      {R"({"main":{"width":0,"height":500}})", {}},
      {R"({"main":{"width":-5,"height":500}})", {}},
      {R"({"main":{"width":1.5,"height":500}})", {}},
      {R"({"main":{"width":9999999999,"height":500}})", {}},
      {R"({"main":{"height":500}})", {}},
      {R"({"main":"big"})", {}},
      // A position needs both coordinates; unknown members are ignored.
      {R"({"main":{"width":900,"height":700,"x":5,"visible":false}})",
       {{"main", WindowState{900, 700, {}, {}, false}}}},
      {R"({"main":{"width":900,"height":700,"maximized":"yes"}})",
       {{"main", WindowState{900, 700, {}, {}, false}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_window_states(c.text), c.expected) << c.text;
}

TEST(WindowStateFile, AMissingFileGivesNothing) {
  TempDir dir;
  EXPECT_TRUE(read_window_state_file(dir / "none.json").empty());
}

TEST(WindowStateFile, WritingIntoAFileStandingForTheFolderFails) {
  TempDir dir;
  write_file(dir / "data", "a file");
  EXPECT_FALSE(
      write_window_state_file(dir / "data" / ".window-state.json", {{"main", WindowState{800, 600}}}));
}

TEST(WindowPosition, RestoredOnlyWhenItCanStillBeGrabbed) {
  const MonitorArea monitors[] = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    WindowState state;
    bool reachable;
  };
  const Case cases[] = {
      {{1240, 860, 100, 100, false}, true},
      {{1240, 860, 2500, 300, false}, true},    // on the second monitor
      {{1240, 860, 3300, 300, false}, false},   // right of every monitor
      {{1240, 860, 3100, 300, false}, true},    // 100 pixels still on the second one
      {{1240, 860, 3180, 300, false}, false},   // 20 pixels: too little to grab
      {{1240, 860, -1100, 100, false}, true},   // mostly off to the left, its right part visible
      {{1240, 860, -1200, 100, false}, false},  // only 40 pixels left on the screen
      {{1240, 860, 100, -16, false}, true},     // title bar partly above, still reachable
      {{1240, 860, 100, -20, false}, false},    // too little of the title bar left
      {{1240, 860, 100, -40, false}, false},    // title bar entirely above the screen
      {{1240, 860, 100, 1100, false}, false},   // below the first monitor, left of the second one's bottom
      {{1240, 860, std::nullopt, std::nullopt, false}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(position_reachable(c.state, monitors), c.reachable) << *c.state.x << "," << *c.state.y;
  }
  EXPECT_FALSE(position_reachable(WindowState{1240, 860, 0, 0, false}, {}));
}

TEST(WindowSize, NeverBelowTheMinimum) {
  EXPECT_EQ(restored_size(WindowState{1300, 900}, 720, 520), std::make_pair(1300, 900));
  EXPECT_EQ(restored_size(WindowState{400, 300}, 720, 520), std::make_pair(720, 520));
}

}  // namespace
}  // namespace tavorin::shell
