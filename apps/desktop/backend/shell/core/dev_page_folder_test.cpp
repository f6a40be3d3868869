/*
 * Checks dev_page_file against a real folder tree in a temporary directory: each request path
 * either answers the resolved file inside the page build's folder or nothing, including paths that
 * pass through symbolic links.
 */
#include "core/dev_page_folder.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/test_support.h"

namespace tavorin::shell {
namespace {

namespace fs = std::filesystem;

// A page build's folder beside a secret, with links in and out of it.
struct BuiltPage {
  tavorin::testing::TempDir temp;
  // Built from temp, so temp must stay declared first, since members are initialized in
  // declaration order.
  fs::path dist = temp / "dist";

  BuiltPage() {
    fs::create_directories(dist / "assets");
    tavorin::testing::write_file(dist / "index.html", "<!doctype html>");
    tavorin::testing::write_file(dist / "assets" / "index-1.js", "1");
    tavorin::testing::write_file(temp / "secret.txt", "secret");
    fs::create_symlink(dist / "assets" / "index-1.js", dist / "inside-link.js");
    fs::create_symlink(temp / "secret.txt", dist / "outside-link.js");
    // A folder link to the parent, so "/up/secret.txt" leaves the folder while
    // "/up/dist/index.html" comes back into it.
    fs::create_directory_symlink(temp.path(), dist / "up");
  }
};

TEST(DevPageFolder, ServesOnlyRegularFilesInsideTheFolder) {
  const BuiltPage page;
  // Answers are resolved paths, so expectations are built from the canonical folder;
  // "/inside-link.js" answers the link's target, not the link.
  const fs::path root = fs::canonical(page.dist);
  // The NUL case gives its length, 15, so the view keeps the NUL and the ".js" after it instead of
  // ending there.
  const struct {
    std::string_view request;
    std::optional<fs::path> file;
  } cases[] = {
      {"/", root / "index.html"},
      {"", root / "index.html"},
      {"/index.html", root / "index.html"},
      {"/assets/index-1.js", root / "assets" / "index-1.js"},
      {"/inside-link.js", root / "assets" / "index-1.js"},
      {"/assets", std::nullopt},
      {"/missing.js", std::nullopt},
      {"/../secret.txt", std::nullopt},
      {"/assets/../index.html", std::nullopt},
      {"/./index.html", std::nullopt},
      {"//index.html", std::nullopt},
      {"/assets/", std::nullopt},
      {"/..\\secret.txt", std::nullopt},
      {"index.html", std::nullopt},
      {std::string_view("/index.html\0.js", 15), std::nullopt},
      {"/outside-link.js", std::nullopt},
      {"/up/secret.txt", std::nullopt},
      // Through a link out and back in: the file really is inside.
      {"/up/dist/index.html", root / "index.html"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dev_page_file(page.dist, c.request), c.file) << c.request;
  }
}

TEST(DevPageFolder, NothingWithoutTheFolder) {
  const tavorin::testing::TempDir temp;
  // The folder is never created, so even the entry page is refused.
  EXPECT_EQ(dev_page_file(temp / "dist", "/index.html"), std::nullopt);
}

}  // namespace
}  // namespace tavorin::shell
