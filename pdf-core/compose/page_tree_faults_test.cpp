// Real files whose page tree or outline is damaged (tests/fixtures/README.md
// says how each was made): a save holds exactly the pages the engine shows,
// never crashes, writes a file qpdf finds sound, and refuses, naming the
// page, only a save that holds a page the engine cannot read.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>
#include <sstream>

#include "compose/output_assembly.h"
#include "compose/page_assembly.h"
#include "compose/save_plan.h"
#include "document/open_file.h"
#include "document/page_access.h"
#include "testing/peer_readers.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;
using testing::fixture_pdf;

// The footer of every page of pdflatex-4-pages.pdf is its number: the
// numbers poppler reads on each page of `pdf`, "" for a page without one.
std::vector<std::string> page_numbers(const fs::path& pdf) {
  std::vector<std::string> numbers;
  std::istringstream pages(testing::text_with_poppler(pdf));
  std::string page;
  while (std::getline(pages, page, '\f')) {
    std::string number, line;
    std::istringstream lines(page);
    while (std::getline(lines, line)) {
      if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) number = line;
    }
    numbers.push_back(number);
  }
  return numbers;
}

struct Save {
  std::vector<std::pair<std::uint32_t, std::uint16_t>> pages;  // (index, turn)
  std::vector<std::string> numbers;                            // what poppler reads, or
  std::string refusal;                                         // the refusal
};

struct Fault {
  const char* file;
  std::uint32_t engine_pages;
  std::vector<Save> saves;  // with no change, with a turn, of a subset
};

std::string unreadable(int page) {
  return "файл повреждён или не является PDF: страница " + std::to_string(page) +
         " повреждена, её не удаётся прочитать";
}

TEST(PageTreeFaults, SavesHoldThePagesTheEngineShows) {
  const std::vector<Fault> faults = {
      // The catalog leads straight to page 1: the one page.
      {"pages-is-the-page.pdf", 1, {{{{0, 0}}, {"1"}}, {{{0, 90}}, {"1"}}, {{{0, 0}, {0, 0}}, {"1", "1"}}}},
      // The catalog leads to the information dictionary: one empty page.
      {"pages-is-info.pdf", 1, {{{{0, 0}}, {""}}, {{{0, 90}}, {""}}}},
      // Page dictionaries written in place inside /Kids.
      {"kids-in-place.pdf",
       4,
       {{{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {"1", "2", "3", "4"}},
        {{{0, 90}, {1, 0}, {2, 0}, {3, 0}}, {"1", "2", "3", "4"}},
        {{{3, 0}, {1, 0}}, {"4", "2"}}}},
      // Page 2's place holds a node listing itself: the engine passes it
      // over and shows page 4 as one it cannot read.
      {"page-tree-loop.pdf",
       4,
       {{{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {}, unreadable(4)},
        {{{0, 90}, {1, 0}, {2, 0}}, {"1", "3", "4"}},
        {{{2, 0}, {0, 0}}, {"4", "1"}}}},
      // An empty /Pages node without /Kids first: the engine takes it for
      // page 1, which it cannot read, and shows the real pages after it.
      {"empty-pages-node.pdf",
       4,
       {{{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {}, unreadable(1)},
        {{{1, 90}, {2, 0}, {3, 0}}, {"1", "2", "3"}},
        {{{3, 0}, {1, 0}}, {"3", "1"}}}},
  };
  testing::TempDir dir;
  for (const Fault& fault : faults) {
    auto opened = open_document_file(fixture_pdf(fault.file).string(), std::nullopt);
    ASSERT_TRUE(opened) << fault.file << ": " << opened.error().display();
    EXPECT_EQ(opened->summary.page_count, fault.engine_pages) << fault.file;
    const SourceMap sources{{1, opened->document.get()}};
    int n = 0;
    for (const Save& save : fault.saves) {
      EditPlan plan;
      for (auto [index, turn] : save.pages) plan.pages.push_back({1, index, turn});
      const fs::path out = dir / (std::to_string(++n) + "-" + fault.file);
      auto saved = save_edit_plan(plan, sources, {}, out.string());
      const std::string name = std::string(fault.file) + " save " + std::to_string(n);
      if (!save.refusal.empty()) {
        ASSERT_FALSE(saved) << name;
        EXPECT_EQ(saved.error().display(), save.refusal) << name;
        EXPECT_FALSE(fs::exists(out)) << name;
        continue;
      }
      ASSERT_TRUE(saved) << name << ": " << saved.error().display();
      EXPECT_EQ(saved->page_count, save.pages.size()) << name;
      EXPECT_EQ(testing::qpdf_problems(out), "") << name;
      EXPECT_EQ(page_numbers(out), save.numbers) << name;
      if (save.pages.front().second == 90) {
        EXPECT_NE(testing::pdfinfo(out, "-f 1 -l 1").find("rot:   90"), std::string::npos) << name;
      }
    }
  }
}

// Where the slots read from the tree fall short of the engine's pages (or
// a planned slot cannot be read), the assembly refuses in the user's words
// instead of writing past its lists.
TEST(PageTreeFaults, ADisagreementIsRefusedNeverWrittenPast) {
  const std::vector<std::uint8_t> bytes = testing::read_bytes(fixture_pdf("pdflatex-4-pages.pdf"));
  const struct {
    std::uint32_t engine_pages;
    std::uint32_t planned;
    std::string refusal;
  } cases[] = {
      {1, 3,
       "файл повреждён или не является PDF: в «4.pdf» нет страницы 4: её список страниц прочитан не так, как "
       "его показывает программа"},
      {6, 5, "файл повреждён или не является PDF: страница 6 в «4.pdf» повреждена, её не удаётся прочитать"},
  };
  for (const auto& [engine_pages, planned, refusal] : cases) {
    std::map<std::uint32_t, AssemblySource> sources;
    sources[1] = AssemblySource{.bytes = bytes, .label = "4.pdf", .page_count = engine_pages};
    const std::vector<PlannedPage> pages = {{1, 0, 0}, {1, planned, 0}};
    auto assembled = assemble_pages(pages, sources);
    ASSERT_FALSE(assembled) << planned;
    EXPECT_EQ(assembled.error().display(), refusal);
  }
}

// A source whose trailer lost its /Size (here a LibreOffice file's, its
// name changed by one letter) still gives a file with one, which readers
// need not mend.
TEST(PageTreeFaults, TheAssembledFileHasASizeWhenTheSourceLostIt) {
  std::vector<std::uint8_t> bytes = testing::read_bytes(fixture_pdf("libreoffice-form.pdf"));
  const std::string text(bytes.begin(), bytes.end());
  const std::size_t size = text.rfind("/Size");
  ASSERT_NE(size, std::string::npos);
  bytes[size + 2] = 'x';
  std::map<std::uint32_t, AssemblySource> sources;
  sources[1] = AssemblySource{.bytes = bytes, .label = "form.pdf", .page_count = 1};
  const std::vector<PlannedPage> pages = {{1, 0, 0}};
  auto assembled = assemble_pages(pages, sources);
  ASSERT_TRUE(assembled) << assembled.error().display();
  testing::TempDir dir;
  testing::write_file(dir / "out.pdf",
                      std::string_view(reinterpret_cast<const char*>(assembled->data()), assembled->size()));
  EXPECT_EQ(testing::qpdf_problems(dir / "out.pdf"), "");
}

// The engine's own import takes the planned pages of a document it cannot
// move or remove pages of, touching no other page.
TEST(PageTreeFaults, TheEngineImportTakesOnlyThePlannedPages) {
  auto opened = open_document_file(fixture_pdf("damaged-page-dictionary.pdf").string(), std::nullopt);
  ASSERT_TRUE(opened) << opened.error().display();
  const SourceMap sources{{1, opened->document.get()}};
  const std::vector<PlannedPage> pages = {{1, 3, 0}, {1, 0, 0}, {1, 2, 0}, {1, 0, 0}};
  testing::TempDir dir;
  {
    PdfiumLock lock;
    EXPECT_EQ(first_unreadable_page(lock, opened->document->loaded()), 1u);
    auto output = import_output_document(lock, pages, sources, opened->document->loaded());
    ASSERT_TRUE(output) << output.error().display();
    EXPECT_EQ(page_count(lock, *output), 4u);
  }
  EditPlan plan;
  plan.pages = pages;
  auto saved = save_edit_plan(plan, sources, {}, (dir / "out.pdf").string());
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ(testing::qpdf_problems(dir / "out.pdf"), "");
}

// The bookmarks of `pdf` going down /First and along /Next: their number,
// or -1 when one is reached twice.
int bookmarks_reached_once(const fs::path& pdf) {
  const auto json = nlohmann::json::parse(testing::qpdf_json(pdf, "qpdf"));
  const auto& objects = json["qpdf"][1];
  auto object = [&](const nlohmann::json& ref) -> nlohmann::json {
    if (!ref.is_string()) return nullptr;
    const std::string key = "obj:" + ref.get<std::string>();
    return objects.contains(key) ? objects[key]["value"] : nlohmann::json(nullptr);
  };
  const nlohmann::json root = object(objects["trailer"]["value"]["/Root"]);
  const nlohmann::json outlines = object(root.value("/Outlines", nlohmann::json()));
  if (!outlines.is_object()) return 0;
  std::set<std::string> seen;
  std::vector<nlohmann::json> firsts{outlines.value("/First", nlohmann::json())};
  while (!firsts.empty()) {
    nlohmann::json ref = firsts.back();
    firsts.pop_back();
    while (ref.is_string()) {
      if (!seen.insert(ref.get<std::string>()).second) return -1;
      const nlohmann::json item = object(ref);
      if (!item.is_object()) break;
      firsts.push_back(item.value("/First", nlohmann::json()));
      ref = item.value("/Next", nlohmann::json());
    }
  }
  return static_cast<int>(seen.size());
}

// An outline whose last bookmark leads back to the first is written with
// every bookmark once, whatever the save keeps.
TEST(PageTreeFaults, ALoopingOutlineIsWrittenWithEveryBookmarkOnce) {
  const fs::path source = fixture_pdf("outline-loop.pdf");
  ASSERT_EQ(bookmarks_reached_once(source), -1) << "the fixture loops";
  const int bookmarks = bookmarks_reached_once(fixture_pdf("pdflatex-outline.pdf"));
  ASSERT_GT(bookmarks, 0);
  auto opened = open_document_file(source.string(), std::nullopt);
  ASSERT_TRUE(opened) << opened.error().display();
  auto other = open_document_file(fixture_pdf("pdflatex-outline.pdf").string(), std::nullopt);
  ASSERT_TRUE(other) << other.error().display();
  const SourceMap sources{{1, opened->document.get()}, {2, other->document.get()}};
  testing::TempDir dir;
  const struct {
    std::vector<PlannedPage> pages;
    int bookmarks;
  } saves[] = {
      {{{1, 0, 0}, {1, 1, 0}, {1, 2, 0}, {1, 3, 0}}, bookmarks},   // no change
      {{{1, 0, 90}, {1, 1, 0}, {1, 2, 0}, {1, 3, 0}}, bookmarks},  // a turn
      {{{2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {2, 3, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0}, {1, 3, 0}},
       2 * bookmarks},  // after another source's pages
  };
  int n = 0;
  for (const auto& [pages, expected] : saves) {
    EditPlan plan;
    plan.pages = pages;
    const fs::path out = dir / (std::to_string(++n) + ".pdf");
    auto saved = save_edit_plan(plan, sources, {}, out.string());
    ASSERT_TRUE(saved) << n << ": " << saved.error().display();
    EXPECT_EQ(testing::qpdf_problems(out), "") << n;
    EXPECT_EQ(bookmarks_reached_once(out), expected) << n;
  }
}

}  // namespace
}  // namespace tavorin::pdf
