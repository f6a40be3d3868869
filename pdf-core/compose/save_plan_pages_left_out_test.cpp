// A saved selection carries only its own pages: a page left out is reached
// neither through the named destinations, links and bookmarks that led to
// it nor through the page tree it hung in, so a user who saves a selection
// to withhold pages does not hand them over. Links and bookmarks between
// pages that stay keep working.
#include "compose/save_plan.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <stdexcept>

#include "document/open_file.h"
#include "navigation/outline.h"
#include "navigation/page_links.h"
#include "testing/peer_readers.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;
using testing::fixture_pdf;

// Nine pages of the gnuplot manual (title page, two pages of contents, six
// pages of text) whose page dictionaries sit in object streams; the
// contents and the bookmarks lead to the text by named destinations.
constexpr const char* kManual = "gnuplot-manual-pages.pdf";

// The page dictionaries among every object qpdf finds in the file.
int page_objects(const fs::path& path) {
  const auto read = nlohmann::json::parse(testing::qpdf_json(path, "qpdf"));
  int pages = 0;
  for (const auto& [key, object] : read["qpdf"][1].items()) {
    if (!object.contains("value") || !object["value"].is_object()) continue;
    if (object["value"].value("/Type", "") == "/Page") ++pages;
  }
  return pages;
}

std::uint64_t qpdf_selection_size(const fs::path& source, const std::vector<std::uint32_t>& pages,
                                  const fs::path& target) {
  std::string list;
  for (std::uint32_t page : pages) list += (list.empty() ? "" : ",") + std::to_string(page + 1);
  const std::string command =
      "qpdf --empty --pages '" + source.string() + "' " + list + " -- '" + target.string() + "'";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("qpdf failed: " + command);
  return fs::file_size(target);
}

// The structure elements qpdf finds in the file.
int structure_elements(const fs::path& path) {
  const auto read = nlohmann::json::parse(testing::qpdf_json(path, "qpdf"));
  int elements = 0;
  for (const auto& [key, object] : read["qpdf"][1].items()) {
    const auto& value = object.contains("value") ? object["value"] : nlohmann::json();
    if (value.is_object() && value.value("/Type", "") == "/StructElem") ++elements;
  }
  return elements;
}

// The dictionaries qpdf finds that hold a bead of an article thread.
int bead_objects(const fs::path& path) {
  const auto read = nlohmann::json::parse(testing::qpdf_json(path, "qpdf"));
  int beads = 0;
  for (const auto& [key, object] : read["qpdf"][1].items()) {
    const auto& value = object.contains("value") ? object["value"] : nlohmann::json();
    if (value.is_object() && value.contains("/R") && value.contains("/N") && value.contains("/P")) ++beads;
  }
  return beads;
}

class SavePlanPagesLeftOut : public ::testing::Test {
 protected:
  void SetUp() override { open(kManual); }

  void open(const char* name) {
    auto opened = open_document_file(fixture_pdf(name).string(), std::nullopt);
    if (!opened) throw std::runtime_error(opened.error().display());
    source_ = std::move(opened->document);
    sources_[1] = source_.get();
  }

  fs::path save(const std::vector<std::uint32_t>& pages, const std::string& name) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> planned;
    for (std::uint32_t index : pages) planned.emplace_back(1, index);
    return save_merged(planned, name);
  }

  fs::path save_merged(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& pages,
                       const std::string& name) {
    EditPlan plan;
    for (auto [source, index] : pages) plan.pages.push_back({source, index, 0});
    const fs::path target = dir_ / name;
    auto saved = save_edit_plan(plan, sources_, {}, target.string());
    EXPECT_TRUE(saved) << saved.error().display();
    EXPECT_EQ(testing::qpdf_problems(target), "") << name;
    EXPECT_EQ(testing::poppler_complaints(target), "") << name;
    return target;
  }

  void open_second(const char* name) {
    auto opened = open_document_file(fixture_pdf(name).string(), std::nullopt);
    if (!opened) throw std::runtime_error(opened.error().display());
    second_ = std::move(opened->document);
    sources_[2] = second_.get();
  }

  testing::TempDir dir_;
  std::unique_ptr<OwnedDocument> source_, second_;
  SourceMap sources_;
};

TEST_F(SavePlanPagesLeftOut, NothingLeadsToAPageLeftOut) {
  ASSERT_EQ(page_objects(fixture_pdf(kManual)), 9);
  struct Case {
    std::vector<std::uint32_t> pages;
    const char* route;
  };
  for (const Case& selection : {Case{{4, 2}, "reordered"}, Case{{2, 4, 7}, "in order"},
                                Case{{4, 2, 4}, "a page used twice"}, Case{{0}, "the title page alone"}}) {
    SCOPED_TRACE(selection.route);
    const fs::path saved = save(selection.pages, "selection.pdf");
    const std::set<std::uint32_t> distinct(selection.pages.begin(), selection.pages.end());
    EXPECT_EQ(page_objects(saved), static_cast<int>(selection.pages.size()));
    // Every named destination left leads to a page of the file (poppler
    // numbers one that leads nowhere 0).
    std::istringstream dests(testing::pdfinfo(saved, "-dests"));
    std::string line;
    std::getline(dests, line);
    while (std::getline(dests, line)) {
      const int page = std::atoi(line.c_str());
      EXPECT_TRUE(page >= 1 && page <= static_cast<int>(distinct.size())) << line;
    }
    EXPECT_EQ(testing::qpdf_dangling_bookmarks(saved), 0);
    // About as small as qpdf's own selection of those pages into an empty file.
    const auto peer = qpdf_selection_size(fixture_pdf(kManual), selection.pages, dir_ / "peer.pdf");
    EXPECT_LT(fs::file_size(saved), peer + peer / 4) << peer;
  }
}

TEST_F(SavePlanPagesLeftOut, LinksAndBookmarksBetweenKeptPagesStillLead) {
  // The second contents page links to the second page of text; both stay,
  // in swapped order.
  auto before = list_page_links(*source_, 2);
  ASSERT_TRUE(before);
  ASSERT_NE(std::find_if(before->begin(), before->end(),
                         [](const PageLink& link) { return link.target == LinkTarget{PageTarget{4}}; }),
            before->end());
  const fs::path saved = save({4, 2}, "swapped.pdf");
  auto opened = open_document_file(saved.string(), std::nullopt);
  ASSERT_TRUE(opened);
  auto links = list_page_links(*opened->document, 1);
  ASSERT_TRUE(links);
  EXPECT_NE(std::find_if(links->begin(), links->end(),
                         [](const PageLink& link) { return link.target == LinkTarget{PageTarget{0}}; }),
            links->end());
  // Links to pages left out lead nowhere rather than to another page.
  for (const PageLink& link : *links) {
    if (const auto* page = std::get_if<PageTarget>(&link.target)) {
      EXPECT_LT(page->page, 2u);
    }
  }
  // The bookmarks that stay are those of the kept pages, each leading
  // there, and the headings above them.
  const std::vector<OutlineEntry> entries = read_document_outline(*opened->document);
  const auto leading = std::count_if(entries.begin(), entries.end(),
                                     [](const OutlineEntry& entry) { return entry.page.has_value(); });
  EXPECT_GT(leading, 0);
  for (const OutlineEntry& entry : entries) {
    if (entry.page) {
      EXPECT_EQ(*entry.page, 0u) << entry.title;
    }
  }
  EXPECT_LT(entries.size(), read_document_outline(*source_).size());
}

TEST_F(SavePlanPagesLeftOut, AThreadKeepsOnlyTheBeadsOfKeptPages) {
  // One article thread with a bead on each of three pages.
  open("pdflatex-thread.pdf");
  ASSERT_EQ(bead_objects(fixture_pdf("pdflatex-thread.pdf")), 3);
  const fs::path saved = save({2, 0}, "thread.pdf");
  EXPECT_EQ(page_objects(saved), 2);
  EXPECT_EQ(bead_objects(saved), 2);
  EXPECT_EQ(testing::qpdf_readable(saved).find("Bravo"), std::string::npos);
  const fs::path alone = save({1}, "alone.pdf");
  EXPECT_EQ(page_objects(alone), 1);
  EXPECT_EQ(bead_objects(alone), 1);
}

TEST_F(SavePlanPagesLeftOut, TheStructureKeepsOnlyTheElementsOfKeptPages) {
  // Three tagged pages, each a heading and a paragraph (the first two with a
  // link), under one document element that names the first page as its own.
  open("libreoffice-tagged.pdf");
  ASSERT_EQ(structure_elements(fixture_pdf("libreoffice-tagged.pdf")), 9);
  const fs::path saved = save({2, 0}, "tagged.pdf");
  EXPECT_EQ(page_objects(saved), 2);
  // The document element, two headings, two paragraphs and the first link.
  EXPECT_EQ(structure_elements(saved), 6);
  const std::string written = testing::qpdf_readable(saved);
  EXPECT_EQ(written.find("bravo"), std::string::npos);
  EXPECT_NE(written.find("alpha"), std::string::npos);
}

TEST_F(SavePlanPagesLeftOut, LinksOfALaterSourceLeadToItsPagesInTheOutput) {
  // The manual after another file: its contents page links by name to its
  // text, which is copied after the contents page.
  open_second(kManual);
  open("pdflatex-4-pages.pdf");
  const fs::path merged = save_merged({{1, 0}, {2, 2}, {2, 4}}, "merged.pdf");
  auto opened = open_document_file(merged.string(), std::nullopt);
  ASSERT_TRUE(opened);
  auto links = list_page_links(*opened->document, 1);
  ASSERT_TRUE(links);
  int leading = 0;
  for (const PageLink& link : *links) {
    if (const auto* page = std::get_if<PageTarget>(&link.target)) {
      EXPECT_EQ(page->page, 2u);
      ++leading;
    }
  }
  EXPECT_GT(leading, 0);
}

}  // namespace
}  // namespace tavorin::pdf
