/*
 * Tests save_edit_plan end to end. Small source PDFs are built whose pages differ only in width,
 * opened as numbered sources in a SourceMap, and saved from plans of (source, page, turn) entries.
 * Each result is read back after qpdf and poppler check it, and each page's width is mapped back
 * to the source page it came from. The fixture owns every opened document, so the raw pointers in
 * sources_ stay valid, and a source id must be opened before any plan names it. Failure cases
 * check the error kind and message, that the target keeps its old bytes, and that no
 * ".tavorin-tmp" file is left behind; several cases use fifos, devices, symlinks and a tiny
 * mounted filesystem.
 */
#include "compose/save_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fmt/format.h>
#include <functional>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "document/open_file.h"
#include "files/replacing_file.h"
#include "testing/document_probe.h"
#include "testing/form_pdf.h"
#include "testing/peer_readers.h"
#include "testing/test_support.h"
#include "testing/tiny_file_system.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;
using testing::make_pdf;
using testing::read_file;
using testing::TempDir;
using testing::TestPage;
using testing::TinyFileSystem;
using testing::write_file;

// Pages told apart by their width: page i is 100 + i points wide.
std::string numbered_pdf(int pages) {
  // Page i gets a media box 100 + i points wide and 500 high, so numbered_pdf(3) gives widths 100,
  // 101 and 102, and page_ids maps them back to 0, 1 and 2.
  std::vector<TestPage> list;
  for (int i = 0; i < pages; ++i) list.push_back(TestPage{.media_box = fmt::format("0 0 {} 500", 100 + i)});
  return make_pdf(list);
}

// The widths-minus-100 of a saved file's pages, i.e. which source pages it holds.
std::vector<int> page_ids(const fs::path& path) {
  // Every read-back also requires qpdf to find no problems and poppler to render the first page,
  // so a wrong page order cannot pass in a broken file.
  EXPECT_EQ(testing::qpdf_problems(path), "") << path;
  EXPECT_TRUE(testing::render_with_poppler(path, 0).has_value()) << path;
  auto opened = open_document_file(path.string(), std::nullopt);
  EXPECT_TRUE(opened.has_value()) << (opened ? "" : opened.error().display());
  std::vector<int> ids;
  // A file that fails to reopen yields an empty list, which never equals an expected list with
  // pages in it.
  if (!opened) return ids;
  const std::vector<std::uint32_t> turns = testing::all_page_rotations(*opened->document);
  for (const auto& page : opened->summary.pages) {
    // For pages turned by 90 or 270 (turns % 180 non-zero), the height is read instead of the
    // width: a page 102 wide turned 90 has a height of 102 in the summary, as the rotation test
    // below expects, so it still yields 2.
    ids.push_back(static_cast<int>(turns[page.index] % 180 ? page.height_pt : page.width_pt) - 100);
  }
  return ids;
}

// Returns an empty vector when the file cannot be reopened, so a comparison with the expected
// turns fails instead of crashing.
std::vector<std::uint32_t> rotations(const fs::path& path) {
  auto opened = open_document_file(path.string(), std::nullopt);
  if (!opened) return {};
  return testing::all_page_rotations(*opened->document);
}

class SavePlan : public ::testing::Test {
 protected:
  // Opens `path` as source `id` of the plan.
  OwnedDocument& open_source(std::uint32_t id, const fs::path& path) {
    auto opened = open_document_file(path.string(), std::nullopt);
    // Thrown, not expected: the test cannot go on without its source (gtest reports it).
    if (!opened) throw std::runtime_error(opened.error().display());
    // owned_ keeps the document alive for the whole test; sources_ only borrows it, so reusing an
    // id replaces the map entry while the old document stays owned.
    owned_.push_back(std::move(opened->document));
    sources_[id] = owned_.back().get();
    return *owned_.back();
  }

  // Every entry gets the same turn, which is 0 unless the caller gives one.
  static EditPlan pages_plan(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> pages,
                             std::uint16_t turn = 0) {
    EditPlan plan;
    for (auto [source, index] : pages) plan.pages.push_back({source, index, turn});
    return plan;
  }

  std::expected<SavedPlan, CoreError> save(const EditPlan& plan, const fs::path& target) {
    return save_edit_plan(plan, sources_, {}, target.string());
  }

  // Looks only at the folder's direct entries and matches any name ending in ".tavorin-tmp",
  // including ones the test left there itself.
  static bool no_temporary_left(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().filename().string().ends_with(".tavorin-tmp")) return false;
    }
    return true;
  }

  TempDir dir_;
  std::vector<std::unique_ptr<OwnedDocument>> owned_;
  SourceMap sources_;
};

TEST_F(SavePlan, KeepsTheChosenPagesOfOneSource) {
  write_file(dir_ / "five.pdf", numbered_pdf(5));
  open_source(2, dir_ / "five.pdf");
  auto saved = save(pages_plan({{2, 0}, {2, 1}, {2, 3}}), dir_ / "out.pdf");
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ(saved->page_count, 3u);
  // byte_len has to match the file actually on disk, not a size counted before writing.
  EXPECT_EQ(saved->byte_len, fs::file_size(dir_ / "out.pdf"));
  EXPECT_EQ(page_ids(dir_ / "out.pdf"), (std::vector<int>{0, 1, 3}));
  EXPECT_TRUE(no_temporary_left(dir_.path()));
}

TEST_F(SavePlan, ReordersRepeatsAndInterleavesSources) {
  write_file(dir_ / "a.pdf", numbered_pdf(3));
  write_file(dir_ / "b.pdf",
             make_pdf({TestPage{.media_box = "0 0 150 500"}, TestPage{.media_box = "0 0 151 500"}}));
  open_source(1, dir_ / "a.pdf");
  open_source(2, dir_ / "b.pdf");
  ASSERT_TRUE(save(pages_plan({{1, 2}, {1, 0}}), dir_ / "swapped.pdf"));
  EXPECT_EQ(page_ids(dir_ / "swapped.pdf"), (std::vector<int>{2, 0}));
  ASSERT_TRUE(save(pages_plan({{1, 0}, {1, 0}}), dir_ / "twice.pdf"));
  EXPECT_EQ(page_ids(dir_ / "twice.pdf"), (std::vector<int>{0, 0}));
  // b.pdf's pages are 150 and 151 wide, so they read back as 50 and 51 between a's pages.
  ASSERT_TRUE(save(pages_plan({{1, 0}, {1, 1}, {2, 0}, {2, 1}, {1, 2}}), dir_ / "mixed.pdf"));
  EXPECT_EQ(page_ids(dir_ / "mixed.pdf"), (std::vector<int>{0, 1, 50, 51, 2}));
}

// 20 pages that all draw one 60 KB form object.
std::string shared_object_pdf() {
  // The stream is built from 28-byte drawing lines until it reaches at least 60000 bytes, so
  // twenty separate copies of it would exceed 1.2 MB.
  std::string drawing;
  while (drawing.size() < 60000) drawing += "0 0 1 rg 10 10 100 100 re f\n";
  // References assume objects[n - 1] becomes object n: the catalog is object 1, the page tree 2,
  // the content stream 3, the form 4 and the pages 5 to 24; slots 1 and 2 start empty because the
  // kids list and content are filled in only after the loop.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "", "",
      fmt::format("<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] /Length {} "
                  ">>\nstream\n{}\nendstream",
                  drawing.size(), drawing)};
  std::string kids;
  for (int i = 0; i < 20; ++i) {
    kids += fmt::format("{} 0 R ", 5 + i);
    objects.push_back(
        fmt::format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {} 500] "
                    "/Resources << /XObject << /Shared 4 0 R >> >> /Contents 3 0 R >>",
                    100 + i));
  }
  objects[1] = fmt::format("<< /Type /Pages /Kids [{}] /Count 20 >>", kids);
  objects[2] = "<< /Length 12 >>\nstream\n/Shared Do\n\nendstream";
  return testing::assemble_pdf(objects);
}

// Interleaves the shared file's pages, reversed, with the other file's pages in order. A single 60
// KB form keeps the output under twice the source size only if the form is written once for all
// twenty pages that use it.
TEST_F(SavePlan, ObjectsPagesShareAreWrittenOnce) {
  write_file(dir_ / "shared.pdf", shared_object_pdf());
  write_file(dir_ / "other.pdf", numbered_pdf(20));
  open_source(1, dir_ / "shared.pdf");
  open_source(2, dir_ / "other.pdf");
  EditPlan plan;
  for (std::uint32_t i = 0; i < 20; ++i) {
    plan.pages.push_back({1, 19 - i, 0});
    plan.pages.push_back({2, i, 0});
  }
  ASSERT_TRUE(save(plan, dir_ / "out.pdf"));
  EXPECT_LT(fs::file_size(dir_ / "out.pdf"), 2 * fs::file_size(dir_ / "shared.pdf"));
  EXPECT_EQ(testing::qpdf_problems(dir_ / "out.pdf"), "");
  const auto ids = page_ids(dir_ / "out.pdf");
  ASSERT_EQ(ids.size(), 40u);
  // Even positions come from the reversed shared file (19 down to 0) and odd positions from the
  // other file (0 up to 19), hence 19, 0, ..., 0, 19.
  EXPECT_EQ(ids[0], 19);
  EXPECT_EQ(ids[1], 0);
  EXPECT_EQ(ids[38], 0);
  EXPECT_EQ(ids[39], 19);
}

TEST_F(SavePlan, ARepeatedPageIsACopyOfItsOwn) {
  write_file(dir_ / "five.pdf", numbered_pdf(5));
  open_source(1, dir_ / "five.pdf");
  EditPlan plan = pages_plan({{1, 2}, {1, 2}});
  // A red cover is placed on the first planned page only; the second entry names the same source
  // page.
  plan.markups.push_back(Markup{MarkupKind::Cover, 0, 0, 0, 1, 1, {255, 0, 0}, 1});
  ASSERT_TRUE(save(plan, dir_ / "out.pdf"));
  auto first = testing::render_with_engine(dir_ / "out.pdf", 0);
  auto second = testing::render_with_engine(dir_ / "out.pdf", 1);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->at_fraction(0.5, 0.5), (std::array<std::uint8_t, 3>{255, 0, 0}));
  // Rendering the second page white at its centre shows that the cover on the first copy did not
  // reach the shared source page.
  EXPECT_EQ(second->at_fraction(0.5, 0.5), (std::array<std::uint8_t, 3>{255, 255, 255}))
      << "the copy stays clean";
}

TEST_F(SavePlan, AnEditedSourceIsCopiedFromTheOpenDocument) {
  write_file(dir_ / "five.pdf", numbered_pdf(5));
  OwnedDocument& source = open_source(2, dir_ / "five.pdf");
  // Marking the source edited sends the save down the route that copies from the open document,
  // and the same pages must still come out.
  source.mark_edited();
  ASSERT_TRUE(save(pages_plan({{2, 0}, {2, 1}, {2, 3}}), dir_ / "out.pdf"));
  EXPECT_EQ(page_ids(dir_ / "out.pdf"), (std::vector<int>{0, 1, 3}));
}

TEST_F(SavePlan, SavingOverTheSourceTwiceWritesThePlannedPagesOnce) {
  const fs::path path = dir_ / "doc.pdf";
  write_file(path, numbered_pdf(5));
  open_source(1, path);
  // Both saves turn the pages by 90; the result must show 90 and not 180, so the second save did
  // not stack the turn on the file the first save wrote.
  const EditPlan plan = pages_plan({{1, 0}, {1, 2}}, 90);
  ASSERT_TRUE(save(plan, path));
  ASSERT_TRUE(save(plan, path));
  // The second save reads the content the document was opened with, not the file now on disk.
  EXPECT_EQ(page_ids(path), (std::vector<int>{0, 2}));
  EXPECT_EQ(rotations(path), (std::vector<std::uint32_t>{90, 90}));
}

TEST_F(SavePlan, ASourceChangedInPlaceOnDiskIsRefused) {
  const fs::path path = dir_ / "doc.pdf";
  write_file(path, numbered_pdf(5));
  open_source(1, path);
  write_file(dir_ / "out.pdf", "old");
  // Rewriting the same path in place keeps the file the source was opened from but changes its
  // bytes, which the save must detect before it touches out.pdf.
  write_file(path, numbered_pdf(2));  // rewritten in place, not replaced
  auto saved = save(pages_plan({{1, 0}}), dir_ / "out.pdf");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().kind(), CoreErrorKind::Io);
  EXPECT_NE(saved.error().display().find("изменился на диске"), std::string::npos);
  EXPECT_EQ(read_file(dir_ / "out.pdf"), "old");
}

// A file changed on disk while it is open must never be saved as if it were
// the document: the engine and the assembly read it on demand, so a save
// would put other bytes (or none) where the opened ones were.
TEST_F(SavePlan, ASourceWrittenOverOrCutShortOnDiskFailsTheSaveAndLeavesTheTargetAlone) {
  const fs::path path = dir_ / "manual.pdf";
  const std::string manual = read_file(testing::fixture_pdf("gnuplot-manual-pages.pdf"));
  // Overwritten in place over 16 KB in its middle: same size, other bytes.
  const auto write_over_middle = [&] {
    std::string changed = manual;
    // Blanking 16 KB of the middle keeps the file size unchanged, so the change cannot be told
    // from the length alone.
    std::fill_n(changed.begin() + static_cast<std::ptrdiff_t>(changed.size() / 2), 16 * 1024, ' ');
    write_file(path, changed);
  };
  const auto cut_to_nothing = [&] { fs::resize_file(path, 0); };
  struct Case {
    const char* name;
    EditPlan plan;
    std::function<void()> change;
    std::optional<SaveStep> during;  // changed as this step begins, else before the save
  };
  // Plan page 2 gets a black cover band so that the cover-writing step has work to do.
  EditPlan covered = pages_plan({{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}});
  covered.markups.push_back(Markup{MarkupKind::Cover, 2, 0.1, 0.5, 0.4, 0.1, {0, 0, 0}, 1});
  EditPlan all = pages_plan({{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}});
  const std::vector<Case> cases = {
      {"written over, then every page kept", all, write_over_middle, std::nullopt},
      {"written over, then one page turned", pages_plan({{1, 7}}, 90), write_over_middle, std::nullopt},
      {"written over, then covered", covered, write_over_middle, std::nullopt},
      {"written over while the pages are put together", all, write_over_middle, SaveStep::Assembling},
      {"cut to nothing while the pages are put together", all, cut_to_nothing, SaveStep::Assembling},
      {"cut to nothing while a cover is written", covered, cut_to_nothing, SaveStep::Writing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case restores the intact bytes and reopens the source, so the document always starts
    // from an unchanged file before the change is applied.
    write_file(path, manual);
    // sources_ is cleared before owned_ so that no map entry is left pointing at a document that
    // has just been destroyed.
    sources_.clear();
    owned_.clear();
    open_source(1, path);
    write_file(dir_ / "out.pdf", "old");
    SaveProgress progress;
    bool changed = false;
    if (c.during) {
      progress.every = {};
      progress.tell = [&](const SaveCount& count) {
        // The changed flag makes the change happen once, at the first report of the chosen step,
        // however often that step is reported.
        if (count.step == *c.during && !changed) {
          c.change();
          changed = true;
        }
      };
    } else {
      c.change();
      changed = true;
    }
    auto saved = save_edit_plan(c.plan, sources_, {}, (dir_ / "out.pdf").string(), &progress);
    ASSERT_TRUE(changed);
    // saved->byte_len is streamed only when the assertion fails, that is when saved holds a value,
    // so the dereference is valid there.
    ASSERT_FALSE(saved) << "saved " << saved->byte_len << " bytes";
    EXPECT_EQ(saved.error().kind(), CoreErrorKind::Io);
    EXPECT_TRUE(saved.error().display().ends_with(
        "файл «manual.pdf» изменился на диске после открытия; откройте его заново"))
        << saved.error().display();
    EXPECT_EQ(read_file(dir_ / "out.pdf"), "old");
  }
}

TEST_F(SavePlan, BadPlansAnswerTheirErrorAndLeaveTheTargetAlone) {
  write_file(dir_ / "five.pdf", numbered_pdf(5));
  open_source(1, dir_ / "five.pdf");
  write_file(dir_ / "out.pdf", "old");

  struct Case {
    const char* name;
    EditPlan plan;
    std::string error;
  };
  EditPlan stamp_past_end = pages_plan({{1, 0}});
  stamp_past_end.stamps.push_back(Stamp{.signature = 0, .page = 1});
  EditPlan markup_past_end = pages_plan({{1, 0}, {1, 1}});
  markup_past_end.markups.push_back(Markup{.page = 2});
  // Messages number pages from one: index 5 in a five-page source shows as page 6 of 5. For stamps
  // and markups, the page counts against the plan's own length, so page 1 of a one-page plan shows
  // as 2 of 1.
  const std::vector<Case> cases = {
      {"empty plan", EditPlan{}, "план пустой: в документе не осталось ни одной страницы"},
      {"page past the source's end", pages_plan({{1, 0}, {1, 5}}),
       "страница 6 не существует (в документе 5)"},
      {"page past the end, import route", pages_plan({{1, 9}, {1, 0}}),
       "страница 10 не существует (в документе 5)"},
      {"closed document", pages_plan({{3, 0}}), "документ 3 уже закрыт"},
      {"stamp page", stamp_past_end, "страница 2 не существует (в документе 1)"},
      {"markup page", markup_past_end, "страница 3 не существует (в документе 2)"},
  };
  // Every case saves over the same "old" file, so each refusal must leave it and the folder
  // untouched before the next case runs.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto saved = save(c.plan, dir_ / "out.pdf");
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().display(), c.error);
    EXPECT_EQ(read_file(dir_ / "out.pdf"), "old");
    EXPECT_TRUE(no_temporary_left(dir_.path()));
  }
}

TEST_F(SavePlan, BadTargetsAnswerIoErrors) {
  write_file(dir_ / "five.pdf", numbered_pdf(5));
  open_source(1, dir_ / "five.pdf");
  fs::create_directory(dir_ / "folder");
  // Each target fails in a different place: a folder, a missing parent, a NUL byte that cuts the
  // path short, and an empty path; all must be reported as Io errors.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"a folder", (dir_ / "folder").string()},
      {"missing folder", (dir_ / "missing" / "out.pdf").string()},
      {"NUL in the path", (dir_ / "out").string() + std::string(1, '\0') + ".pdf"},
      {"empty path", ""},
  };
  for (const auto& [name, target] : cases) {
    SCOPED_TRACE(name);
    auto saved = save_edit_plan(pages_plan({{1, 0}}), sources_, {}, target);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind(), CoreErrorKind::Io);
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
  // "out" is the name the path would have at its NUL byte, and it must not have been created.
  EXPECT_FALSE(fs::exists(dir_ / "out"));
  EXPECT_TRUE(no_temporary_left(dir_.path()));
}

TEST_F(SavePlan, ATargetThatIsNoRegularFileIsRefusedAndStaysWhatItWas) {
  write_file(dir_ / "five.pdf", numbered_pdf(5));
  open_source(1, dir_ / "five.pdf");
  ASSERT_EQ(::mkfifo((dir_ / "pipe.pdf").c_str(), 0600), 0);
  fs::create_symlink(dir_ / "pipe.pdf", dir_ / "link-to-pipe.pdf");
  std::vector<std::string> targets = {"pipe.pdf", "link-to-pipe.pdf"};
  // A character device with numbers 1, 3 can only be made as root; other users test just the fifo
  // and the link to it.
  if (::geteuid() == 0 && ::mknod((dir_ / "null.pdf").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    targets.push_back("null.pdf");  // a device like /dev/null
  }
  for (const std::string& name : targets) {
    SCOPED_TRACE(name);
    auto saved = save(pages_plan({{1, 0}}), dir_ / name);
    ASSERT_FALSE(saved);
    // The message names the target as given, so the link's own name appears and not the name of
    // the fifo it points at.
    EXPECT_EQ(
        saved.error().display(),
        fmt::format("не удалось сохранить «{}»: это не обычный файл (канал, устройство или сокет)", name));
  }
  EXPECT_TRUE(fs::is_fifo(dir_ / "pipe.pdf"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link-to-pipe.pdf"));
  if (targets.size() == 3) {
    EXPECT_TRUE(fs::is_character_file(dir_ / "null.pdf"));
  }
  EXPECT_TRUE(no_temporary_left(dir_.path()));
}

TEST_F(SavePlan, AFullDiskIsToldAsSuchAndTheTargetStaysAsItWas) {
  // A 64 KB filesystem is mounted, out.pdf is written, and filler takes the rest of the space; the
  // test is skipped where such a mount is not possible.
  TinyFileSystem disk(64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
  write_file(dir_ / "shared.pdf", shared_object_pdf());
  open_source(1, dir_ / "shared.pdf");
  write_file(disk / "out.pdf", "old");
  disk.fill("filler");
  // Both routes: a copy of the source, and a new document the pages go into.
  for (const EditPlan& plan : {pages_plan({{1, 0}, {1, 1}}), pages_plan({{1, 1}, {1, 0}})}) {
    auto saved = save(plan, disk / "out.pdf");
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().display(), "не удалось сохранить «out.pdf»: на диске не осталось места");
    EXPECT_EQ(read_file(disk / "out.pdf"), "old");
    EXPECT_TRUE(no_temporary_left(disk.path()));
  }
}

TEST_F(SavePlan, AReadOnlyDiskOrFolderIsToldInTheSystemsWordsWithTheFilesName) {
  write_file(dir_ / "five.pdf", numbered_pdf(5));
  open_source(1, dir_ / "five.pdf");
  TinyFileSystem disk(64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
  write_file(disk / "отчёт.pdf", "old");
  // The filesystem is remounted read-only after out.pdf is written, so the save fails when it
  // writes, not when it opens the source.
  ASSERT_TRUE(disk.make_read_only()) << "remounting read-only";
  auto saved = save(pages_plan({{1, 0}}), disk / "отчёт.pdf");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().kind(), CoreErrorKind::Io);
  EXPECT_EQ(saved.error().display(), "не удалось сохранить «отчёт.pdf»: диск открыт только для чтения");
  EXPECT_EQ(read_file(disk / "отчёт.pdf"), "old");
  if (::geteuid() == 0) return;  // permissions do not bind root
  fs::create_directory(dir_ / "locked");
  fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  saved = save(pages_plan({{1, 0}}), dir_ / "locked" / "out.pdf");
  // Write permission is restored before the assertions, so that TempDir can still remove the
  // folder if an assertion stops the test.
  fs::permissions(dir_ / "locked", fs::perms::owner_all);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().display(), "не удалось сохранить «out.pdf»: нет прав доступа");
}

TEST_F(SavePlan, SavingThroughALinkWritesTheFileItPointsAtAndKeepsTheLink) {
  write_file(dir_ / "five.pdf", numbered_pdf(5));
  open_source(1, dir_ / "five.pdf");
  fs::create_directory(dir_ / "real");
  write_file(dir_ / "real" / "doc.pdf", "old");
  ::chmod((dir_ / "real" / "doc.pdf").c_str(), 0640);
  fs::create_symlink("real/doc.pdf", dir_ / "relative.pdf");             // relative, as ln -s makes it
  fs::create_symlink(dir_ / "relative.pdf", dir_ / "chain.pdf");         // a link to a link
  fs::create_symlink(dir_ / "real" / "new.pdf", dir_ / "dangling.pdf");  // to a file not yet there
  // Each link saves a different page, so the page found in the pointed-at file shows which save
  // wrote it; the dangling link must create real/new.pdf.
  const std::vector<std::tuple<const char*, std::uint32_t, fs::path>> cases = {
      {"relative.pdf", 1, dir_ / "real" / "doc.pdf"},
      {"chain.pdf", 2, dir_ / "real" / "doc.pdf"},
      {"dangling.pdf", 3, dir_ / "real" / "new.pdf"},
  };
  for (const auto& [link, page, pointed] : cases) {
    SCOPED_TRACE(link);
    auto saved = save(pages_plan({{1, page}}), dir_ / link);
    ASSERT_TRUE(saved) << saved.error().display();
    EXPECT_TRUE(fs::is_symlink(dir_ / link));
    EXPECT_EQ(page_ids(pointed), (std::vector<int>{static_cast<int>(page)}));
    EXPECT_EQ(saved->byte_len, fs::file_size(pointed));
    EXPECT_TRUE(no_temporary_left(dir_.path()) && no_temporary_left(dir_ / "real"));
  }
  // The relative link keeps its text and stays a link after two saves through it, and the real
  // file keeps mode 0640.
  EXPECT_EQ(fs::read_symlink(dir_ / "relative.pdf"), "real/doc.pdf");
  struct stat info {};
  ASSERT_EQ(::stat((dir_ / "real" / "doc.pdf").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  // Two links pointing at each other never reach a file, and the save must refuse with the loop
  // message and leave loop-a a link.
  fs::create_symlink("loop-b.pdf", dir_ / "loop-a.pdf");
  fs::create_symlink("loop-a.pdf", dir_ / "loop-b.pdf");
  auto saved = save(pages_plan({{1, 0}}), dir_ / "loop-a.pdf");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().display(),
            "не удалось сохранить «loop-a.pdf»: символические ссылки на пути ведут по кругу");
  EXPECT_TRUE(fs::is_symlink(dir_ / "loop-a.pdf"));
}

TEST_F(SavePlan, AReplacedTargetKeepsItsPermissionBits) {
  write_file(dir_ / "five.pdf", numbered_pdf(5));
  open_source(1, dir_ / "five.pdf");
  write_file(dir_ / "out.pdf", "old");
  ::chmod((dir_ / "out.pdf").c_str(), 0640);
  ASSERT_TRUE(save(pages_plan({{1, 0}}), dir_ / "out.pdf"));
  struct stat info {};
  ASSERT_EQ(::stat((dir_ / "out.pdf").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(SavePlan, AnotherWritersTemporaryFileOrLinkIsLeftAloneAndNeverFollowed) {
  write_file(dir_ / "five.pdf", numbered_pdf(5));
  open_source(1, dir_ / "five.pdf");
  // A temporary-looking link and a stranger's temporary file are planted next to the target; the
  // save must neither write through the link nor remove either of them.
  write_file(dir_ / "precious.txt", "keep me");
  // What an older save, a crash or another user may have left in the folder.
  fs::create_symlink(dir_ / "precious.txt", dir_ / ".out.pdf.tavorin-tmp");
  write_file(dir_ / ".other.tavorin-tmp", "another save is writing this");
  ASSERT_TRUE(save(pages_plan({{1, 1}}), dir_ / "out.pdf"));
  ASSERT_TRUE(save(pages_plan({{1, 2}}), dir_ / "out.pdf"));
  EXPECT_EQ(page_ids(dir_ / "out.pdf"), (std::vector<int>{2}));
  EXPECT_EQ(read_file(dir_ / "precious.txt"), "keep me");
  EXPECT_TRUE(fs::is_symlink(dir_ / ".out.pdf.tavorin-tmp"));
  EXPECT_EQ(read_file(dir_ / ".other.tavorin-tmp"), "another save is writing this");
  std::size_t entries = 0;
  // Five entries are expected: five.pdf, precious.txt, the planted link, the other temporary file
  // and out.pdf.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_.path())) ++entries;
  EXPECT_EQ(entries, 5u) << "only the save's own temporary file is gone";
}

TEST_F(SavePlan, ANameOf250BytesSaves) {
  write_file(dir_ / "five.pdf", numbered_pdf(5));
  open_source(1, dir_ / "five.pdf");
  // 246 ASCII bytes plus ".pdf" make 250; below, 123 two-byte letters make the same 250 bytes.
  const std::string ascii = std::string(246, 'a') + ".pdf";
  std::string cyrillic;
  while (cyrillic.size() < 246) cyrillic += "я";  // two bytes each
  cyrillic += ".pdf";
  for (const std::string& name : {ascii, cyrillic}) {
    ASSERT_EQ(name.size(), 250u);
    // With the dot-prefixed .tavorin-tmp pattern seen above, a temporary file for this name would
    // reach 262 bytes, past the 255-byte limit that common Linux filesystems set on a single name.
    auto saved = save(pages_plan({{1, 3}}), dir_ / name);
    ASSERT_TRUE(saved) << saved.error().display();
    EXPECT_EQ(page_ids(dir_ / name), (std::vector<int>{3}));
  }
  EXPECT_TRUE(no_temporary_left(dir_.path()));
}

}  // namespace
}  // namespace tavorin::pdf
