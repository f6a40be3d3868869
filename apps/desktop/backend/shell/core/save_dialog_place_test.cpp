/*
 * Builds a fresh tree for each test (home with Documents, papers and last, and cache with
 * pictures) and checks the order in which save_dialog_place falls back. hints() names cache as the
 * application's own folder and leaves the last folder unset.
 */
#include "core/save_dialog_place.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tavorin::shell {
namespace {

namespace fs = std::filesystem;

struct Folders : ::testing::Test {
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "save-place-XXXXXX").string();
    // mkdtemp replaces the X's in place and creates the folder, so the pattern then names it.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    for (const char* name :
         {"home", "home/Documents", "home/papers", "home/last", "cache", "cache/pictures"}) {
      fs::create_directories(root / name);
    }
  }
  void TearDown() override { fs::remove_all(root); }
  SavePlaceHints hints() const {
    return {.last_folder = std::nullopt,
            .documents = root / "home/Documents",
            .home = root / "home",
            .own_folders = {root / "cache"}};
  }
  fs::path root;
};

TEST_F(Folders, ADocumentIsSavedBesideItself) {
  // papers exists and lies outside cache, so the document's own folder wins.
  const auto place = save_dialog_place((root / "home/papers/report-edited.pdf").string(), hints());
  EXPECT_EQ(place.folder, root / "home/papers");
  EXPECT_EQ(place.name, "report-edited.pdf");
}

TEST_F(Folders, ANameAloneOpensWhereTheLastSaveWentElseInTheDocumentsFolderElseAtHome) {
  SavePlaceHints given = hints();
  EXPECT_EQ(save_dialog_place("new-edited.pdf", given).folder, root / "home/Documents");
  EXPECT_EQ(save_dialog_place("new-edited.pdf", given).name, "new-edited.pdf");
  given.last_folder = root / "home/last";
  EXPECT_EQ(save_dialog_place("new-edited.pdf", given).folder, root / "home/last");
  // home/gone is never created, so the last folder is skipped, and with documents gone too, home
  // is chosen.
  given.last_folder = root / "home/gone";
  given.documents = std::nullopt;
  // An empty path gives an empty name and goes straight to the hints.
  EXPECT_EQ(save_dialog_place("", given).folder, root / "home");
  EXPECT_EQ(save_dialog_place("", given).name, "");
}

TEST_F(Folders, NeitherTheApplicationsOwnFoldersNorMissingOrRelativeOnesAreOffered) {
  const fs::path documents = root / "home/Documents";
  for (const fs::path& suggested :
       {root / "cache/pictures/photo-edited.pdf", root / "cache/../cache/pictures/x.pdf",
        root / "home/gone/x-edited.pdf", fs::path("relative/x-edited.pdf")}) {
    // Each falls to documents: an own folder, the same reached through "..", a missing folder, and
    // a relative path.
    EXPECT_EQ(save_dialog_place(suggested.string(), hints()).folder, documents) << suggested;
  }
  // No hint names an existing folder, so the folder stays empty.
  EXPECT_TRUE(save_dialog_place("x.pdf", {.home = root / "none"}).folder.empty());
}

}  // namespace
}  // namespace tavorin::shell
