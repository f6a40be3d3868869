#include "compose/save_progress.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <vector>

#include "compose/save_plan.h"
#include "document/open_file.h"
#include "testing/form_pdf.h"
#include "testing/peer_readers.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;
using std::chrono::hours;

// Every count told, by step, in the order told.
struct Told {
  std::vector<SaveStep> steps;  // each step once, as it began
  std::map<SaveStep, std::vector<SaveCount>> counts;
  std::size_t calls = 0;

  SaveProgress progress(std::chrono::steady_clock::duration every) {
    return SaveProgress{[this](const SaveCount& count) {
                          ++calls;
                          if (steps.empty() || steps.back() != count.step) steps.push_back(count.step);
                          counts[count.step].push_back(count);
                        },
                        every};
  }
};

// Whether the counts of a step start at 0, grow and end at their total `n`.
void expect_counted_up_to(const std::vector<SaveCount>& counts, std::uint32_t n, std::size_t at_least) {
  ASSERT_GE(counts.size(), at_least);
  EXPECT_EQ(counts.front().done, 0u);
  EXPECT_EQ(counts.back().done, n);
  for (std::size_t i = 0; i < counts.size(); ++i) {
    EXPECT_EQ(counts[i].total, n);
    if (i > 0) {
      EXPECT_GT(counts[i].done, counts[i - 1].done) << "count " << i;
    }
  }
}

TEST(SaveCounter, TellsABoundedShareOfALongLoopEndingAtItsLength) {
  struct Case {
    std::uint32_t total;
    std::chrono::steady_clock::duration every;
    std::size_t most;  // counts told at most, the first (0) and the last included
  };
  // 8192 is no multiple of its hundredth (81): the last look at the clock
  // must still fall on the last item.
  for (const Case& c : {Case{1'000'000, {}, 102}, Case{1'000'000, hours(1), 2}, Case{8192, hours(1), 2},
                        Case{8192, {}, 102}, Case{3, {}, 4}, Case{1, {}, 2}}) {
    Told told;
    const SaveProgress progress = told.progress(c.every);
    SaveCounter counter(&progress);
    counter.begin(SaveStep::Assembling, c.total);
    for (std::uint32_t done = 1; done <= c.total; ++done) counter.reach(done);
    counter.reach(c.total);  // told once only
    const auto& counts = told.counts[SaveStep::Assembling];
    EXPECT_LE(counts.size(), c.most) << c.total;
    expect_counted_up_to(counts, c.total, 2);
  }
  Told none;
  const SaveProgress progress = none.progress({});
  SaveCounter silent;
  silent.begin(SaveStep::Writing, 10);
  silent.reach(10);
  SaveCounter uncounted(&progress);
  uncounted.begin(SaveStep::Finishing);
  uncounted.reach(5);
  EXPECT_EQ(none.counts[SaveStep::Finishing], (std::vector<SaveCount>{{SaveStep::Finishing, 0, 0}}));
}

class SaveCounts : public ::testing::Test {
 protected:
  OwnedDocument& open(const std::string& pdf) {
    testing::write_file(dir_ / "source.pdf", pdf);
    auto opened = open_document_file((dir_ / "source.pdf").string(), std::nullopt);
    if (!opened) throw std::runtime_error(opened.error().display());
    document_ = std::move(opened->document);
    return *document_;
  }

  testing::TempDir dir_;
  std::unique_ptr<OwnedDocument> document_;
};

// 400 pages put together in reverse order and numbered: the pages are
// counted as they are put together and as their numbers are written.
TEST_F(SaveCounts, AManyPagePlanCountsItsPagesUpToTheirNumber) {
  constexpr std::uint32_t kPages = 400;
  std::vector<testing::TestPage> pages;
  for (std::uint32_t i = 0; i < kPages; ++i) {
    pages.push_back(testing::TestPage{.media_box = fmt::format("0 0 {} 500", 100 + i)});
  }
  OwnedDocument& source = open(testing::make_pdf(pages));
  EditPlan plan;
  for (std::uint32_t i = kPages; i-- > 0;) plan.pages.push_back({1, i, 0});
  plan.numbering = Numbering{.format = "{n}", .from = 0, .to = kPages - 1};

  Told told;
  const SaveProgress progress = told.progress({});
  const fs::path out = dir_ / "out.pdf";
  auto saved = save_edit_plan(plan, {{1, &source}}, {}, out.string(), &progress);
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ(testing::qpdf_problems(out), "");
  EXPECT_EQ(told.steps, (std::vector{SaveStep::Assembling, SaveStep::Writing, SaveStep::Finishing}));
  expect_counted_up_to(told.counts[SaveStep::Assembling], kPages, 10);
  expect_counted_up_to(told.counts[SaveStep::Writing], kPages, 10);
  EXPECT_LE(told.calls, 2u * 102 + 1);
}

// 600 answers in a form of 600 fields on 10 pages: the answers are counted
// as the pages holding them are filled.
TEST_F(SaveCounts, FillsCountTheAnswersPlaced) {
  constexpr std::uint32_t kFields = 600;
  OwnedDocument& source = open(testing::make_bare_form_pdf(kFields));
  EditPlan plan;
  for (std::uint32_t i = 0; i < 10; ++i) plan.pages.push_back({1, i, 0});
  for (std::uint32_t i = 0; i < kFields; ++i) plan.fills.push_back({fmt::format("f{}", i), "answer", {}});

  Told told;
  const SaveProgress progress = told.progress({});
  auto saved = save_edit_plan(plan, {{1, &source}}, {}, (dir_ / "filled.pdf").string(), &progress);
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ(told.steps,
            (std::vector{SaveStep::Filling, SaveStep::Assembling, SaveStep::Writing, SaveStep::Finishing}));
  expect_counted_up_to(told.counts[SaveStep::Filling], kFields, 10);
}

}  // namespace
}  // namespace tavorin::pdf
