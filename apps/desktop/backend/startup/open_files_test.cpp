/*
 * Tests the hand-over and start-up queuing against TestBackend, which records emitted events and
 * runs commands such as take_pending_files. The fixture points XDG_DATA_HOME at a temporary folder
 * so the diagnostic log can be read back afterwards.
 */
#include "startup/open_files.h"
#include "startup/startup_files.h"

#include <gtest/gtest.h>

#include "testing/invoke.h"
#include "testing/scoped_env.h"
#include "testing/test_support.h"

namespace tavorin::backend {
namespace {

using Urls = std::vector<std::string>;
using Paths = std::vector<std::string>;

TEST(HandOverFiles, QueuesPathsInOrderAndAnnouncesThemOnce) {
  testing::TestBackend backend;
  hand_over_files(
      &backend.queue, backend.app,
      Urls{"file:///home/u/a.pdf", "mailto:x@y", "file:///home/u/b%20c.pdf", "file:///home/u/a.pdf"});
  EXPECT_EQ(*backend.queue.paths.lock(), (Paths{"/home/u/a.pdf", "/home/u/b c.pdf", "/home/u/a.pdf"}));
  // Each event is recorded as its name and payload joined by a space; three paths still give one
  // event.
  EXPECT_EQ(backend.app.events, Paths{"tavorin://open-files null"});
}

TEST(HandOverFiles, NothingConvertibleMeansNoEvent) {
  testing::TestBackend backend;
  hand_over_files(&backend.queue, backend.app, Urls{"mailto:x@y", "https://example.com/a.pdf"});
  // An empty list also sends no event.
  hand_over_files(&backend.queue, backend.app, Urls{});
  EXPECT_TRUE(backend.queue.paths.lock()->empty());
  EXPECT_TRUE(backend.app.events.empty());
}

TEST(HandOverFiles, BeforeSetupThePathsAreDroppedButTheEventGoes) {
  testing::TestBackend backend;
  // With a null queue the path is lost, but the page is still told.
  hand_over_files(nullptr, backend.app, Urls{"file:///a.pdf"});
  EXPECT_EQ(backend.app.events, Paths{"tavorin://open-files null"});
}

TEST(HandOverFiles, TwoHandOversBeforeTheFirstTakeAreTakenTogether) {
  testing::TestBackend backend;
  hand_over_files(&backend.queue, backend.app, Urls{"file:///one.pdf"});
  hand_over_files(&backend.queue, backend.app, Urls{"file:///two.pdf", "file:///three.pdf"});
  EXPECT_EQ(backend.app.events.size(), 2u);
  // Both hand-overs collect in the queue, so the first take returns all three paths in order and
  // the second returns none.
  EXPECT_EQ(backend.run("take_pending_files"), R"(ok: ["/one.pdf","/two.pdf","/three.pdf"])");
  EXPECT_EQ(backend.run("take_pending_files"), "ok: []");
}

// A name that is not UTF-8 does not vanish: the page gets it with U+FFFD in
// place of the bad bytes (its open fails and names the file) and the
// diagnostic log records the name as it is.
class NamesThatAreNotUtf8 : public ::testing::Test {
 protected:
  tavorin::testing::TempDir dir;
  // This sends the application-data folder, and with it diagnostic.log, into the temporary folder
  // that log() reads.
  testing::ScopedEnv data{"XDG_DATA_HOME", dir.path().string()};
  testing::TestBackend backend;
  std::string log() const {
    return tavorin::testing::read_file(dir / "app.tavorin.desktop" / "diagnostic.log");
  }
};

TEST_F(NamesThatAreNotUtf8, AHandedOverFileIsToldToThePageAndLogged) {
  hand_over_files(&backend.queue, backend.app,
                  Urls{"file:///home/u/%D0%BE%FF%FE.pdf", "file:///home/u/ok.pdf"});
  EXPECT_EQ(backend.run("take_pending_files"), "ok: [\"/home/u/о\uFFFD\uFFFD.pdf\",\"/home/u/ok.pdf\"]");
  EXPECT_EQ(backend.app.events, Paths{"tavorin://open-files null"});
  // Only the bad name is logged; ok.pdf adds no line.
  EXPECT_EQ(log(), "файл не открыт: в имени есть байты не в кодировке UTF-8: /home/u/о\\xFF\\xFE.pdf\n");
}

TEST_F(NamesThatAreNotUtf8, AFileNamedOnTheCommandLineIsToldToThePageAndLogged) {
  const std::string bad = (dir / "plan\xE9.pdf").string();
  tavorin::testing::write_file(bad, "%PDF-1.7");
  const std::vector<std::string> arguments = {bad, (dir / "missing\xE9.pdf").string()};
  // The missing file is not kept, so only the existing one is queued.
  const std::vector<std::string> files = startup_file_args(arguments);
  EXPECT_EQ(files, std::vector<std::string>{bad});
  queue_startup_files(backend.queue, backend.app, files);
  EXPECT_EQ(backend.run("take_pending_files"), "ok: [\"" + (dir / "plan\uFFFD.pdf").string() + "\"]");
  // The command-line path takes the same logging route as a handed-over one.
  EXPECT_EQ(log(), "файл не открыт: в имени есть байты не в кодировке UTF-8: " +
                       (dir / "plan\\xE9.pdf").string() + "\n");
}

}  // namespace
}  // namespace tavorin::backend
