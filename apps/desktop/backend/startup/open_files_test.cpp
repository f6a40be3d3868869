#include "startup/open_files.h"

#include <gtest/gtest.h>

#include "testing/invoke.h"

namespace tavorin::backend {
namespace {

using Urls = std::vector<std::string>;
using Paths = std::vector<std::string>;

TEST(HandOverFiles, QueuesPathsInOrderAndAnnouncesThemOnce) {
  testing::TestBackend backend;
  hand_over_files(&backend.queue, backend.app,
                  Urls{"file:///home/u/a.pdf", "mailto:x@y", "file:///home/u/b%20c.pdf", "file:///home/u/a.pdf"});
  EXPECT_EQ(*backend.queue.paths.lock(), (Paths{"/home/u/a.pdf", "/home/u/b c.pdf", "/home/u/a.pdf"}));
  EXPECT_EQ(backend.app.events, Paths{"tavorin://open-files null"});
}

TEST(HandOverFiles, NothingConvertibleMeansNoEvent) {
  testing::TestBackend backend;
  hand_over_files(&backend.queue, backend.app, Urls{"mailto:x@y", "https://example.com/a.pdf"});
  hand_over_files(&backend.queue, backend.app, Urls{});
  EXPECT_TRUE(backend.queue.paths.lock()->empty());
  EXPECT_TRUE(backend.app.events.empty());
}

TEST(HandOverFiles, BeforeSetupThePathsAreDroppedButTheEventGoes) {
  testing::TestBackend backend;
  hand_over_files(nullptr, backend.app, Urls{"file:///a.pdf"});
  EXPECT_EQ(backend.app.events, Paths{"tavorin://open-files null"});
}

TEST(HandOverFiles, TwoHandOversBeforeTheFirstTakeAreTakenTogether) {
  testing::TestBackend backend;
  hand_over_files(&backend.queue, backend.app, Urls{"file:///one.pdf"});
  hand_over_files(&backend.queue, backend.app, Urls{"file:///two.pdf", "file:///three.pdf"});
  EXPECT_EQ(backend.app.events.size(), 2u);
  EXPECT_EQ(backend.run("take_pending_files"), R"(ok: ["/one.pdf","/two.pdf","/three.pdf"])");
  EXPECT_EQ(backend.run("take_pending_files"), "ok: []");
}

}  // namespace
}  // namespace tavorin::backend
