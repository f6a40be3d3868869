// Covers on every page of a longer document, whose pages are written again
// on worker threads while the pages that draw a covered form get copies
// numbered in page order: every covered word goes, every other word stays
// on its own page, and two saves give the same bytes.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <regex>

#include "testing/cover_checks.h"
#include "testing/peer_readers.h"
#include "testing/plan_saving.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;

constexpr int kPages = 40;

// Every page shows "Hidden{n}" under the cover and "Shown{n}" above it;
// every fifth page also draws a form whose "Formword" lies under it.
std::string make_document() {
  const std::string form = testing::make_stream(
      "/Type /XObject /Subtype /Form /BBox [0 0 300 100] /Resources << /Font << /F1 3 0 R >> >>",
      "BT /F1 12 Tf 10 40 Td (Formword) Tj ET\n");
  std::vector<testing::TestPage> pages;
  for (int n = 0; n < kPages; ++n) {
    testing::TestPage page;
    page.content =
        fmt::format("BT /F1 12 Tf 72 300 Td (Hidden{0}) Tj ET BT /F1 12 Tf 72 600 Td (Shown{0}) Tj ET\n", n);
    if (n % 5 == 0) {
      page.content += "q 1 0 0 1 60 250 cm /Fm0 Do Q\n";
      page.resources = fmt::format("/XObject << /Fm0 {} 0 R >>", testing::extra_object_id(kPages, 0));
    }
    pages.push_back(std::move(page));
  }
  return testing::make_pdf(pages, {form});
}

std::string without_ids(const fs::path& pdf) {
  return std::regex_replace(testing::read_file(pdf),
                            std::regex(R"(/ID\s*\[\s*<[0-9A-Fa-f]*>\s*<[0-9A-Fa-f]*>\s*\])"), "/ID[]");
}

TEST(CoversAhead, TakeEveryCoveredWordAndGiveTheSameBytesEachTime) {
  testing::TempDir dir;
  testing::write_file(dir / "in.pdf", make_document());
  EditPlan plan = testing::whole_document_plan(kPages);
  for (int n = 0; n < kPages; ++n)
    plan.markups.push_back(
        testing::white_cover({50, 240, 400, 360}, {612, 792}, static_cast<std::uint64_t>(n)));
  for (const char* name : {"first.pdf", "second.pdf"}) {
    auto saved = testing::save_plan_of(dir / "in.pdf", plan, dir / name);
    ASSERT_TRUE(saved) << saved.error().display();
    EXPECT_EQ(testing::qpdf_problems(dir / name), "");
  }
  EXPECT_EQ(without_ids(dir / "first.pdf"), without_ids(dir / "second.pdf"));
  for (int n = 0; n < kPages; ++n) {
    SCOPED_TRACE(n);
    const std::map<std::string, int> expected{{fmt::format("Shown{}", n), 1}};
    EXPECT_EQ(testing::page_words(dir / "first.pdf", n), expected);
  }
}

}  // namespace
}  // namespace tavorin::pdf
