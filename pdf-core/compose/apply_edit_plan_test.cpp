/*
 * Tests apply_edit_plan end to end through its file-descriptor overload: each test writes a
 * generated PDF, opens it, applies a plan under a PdfiumLock into a freshly truncated output file,
 * and checks what was saved. One test traces planned turns added to each page's own rotation; the
 * other checks that a stamp whose signature id is not in the map fails with that error and leaves
 * the output empty.
 */
#include "compose/apply_edit_plan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "document/open_file.h"
#include "testing/document_probe.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;
using testing::make_pdf;
using testing::TempDir;
using testing::TestPage;
using testing::write_file;

// Applies `plan` to the document at `input` (as the single-source output)
// and writes the result to `output`.
std::expected<void, CoreError> apply_to_file(const fs::path& input, const EditPlan& plan,
                                             const fs::path& output,
                                             const StampSignatureMap& signatures = {}) {
  auto opened = open_document_file(input.string(), std::nullopt);
  if (!opened) return std::unexpected(opened.error());
  // O_TRUNC makes the output exist and be empty before the call, so a failed apply leaves a
  // zero-byte file that the stamp test can measure.
  const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::expected<void, CoreError> result;
  {
    // The lock is scoped to the apply call alone, so it is released before the descriptor is
    // closed and the result is returned.
    PdfiumLock lock;
    result = apply_edit_plan(lock, plan, opened->document->loaded_mut(), signatures, fd);
  }
  ::close(fd);
  return result;
}

std::vector<std::uint32_t> rotations_of(const fs::path& path) {
  auto opened = open_document_file(path.string(), std::nullopt);
  EXPECT_TRUE(opened.has_value());
  if (!opened) return {};
  return testing::all_page_rotations(*opened->document);
}

// Every planned page comes from source 1, page i, with turns[i] as its rotation_deg, which makes
// the plan match the single-source document page for page.
std::vector<PlannedPage> pages_of(std::vector<std::uint16_t> turns) {
  std::vector<PlannedPage> pages;
  for (std::size_t i = 0; i < turns.size(); ++i)
    pages.push_back({1, static_cast<std::uint32_t>(i), turns[i]});
  return pages;
}

TEST(ApplyEditPlan, PlannedTurnsAddToThePagesOwnRotation) {
  TempDir dir;
  write_file(dir / "in.pdf", make_pdf({TestPage{.rotate = 270}, TestPage{}, TestPage{},
                                       TestPage{.rotate = 90}, TestPage{.rotate = 180}}));
  EditPlan plan;
  // 270+90 -> 0; 45 -> upright; 450 -> 90; 90+0 stays; 180+180 -> 0
  plan.pages = pages_of({90, 45, 450, 0, 180});
  ASSERT_TRUE(apply_to_file(dir / "in.pdf", plan, dir / "out.pdf"));
  EXPECT_EQ(rotations_of(dir / "out.pdf"), (std::vector<std::uint32_t>{0, 0, 90, 90, 0}));
}

TEST(ApplyEditPlan, AStampWithoutItsSignatureFailsAndNothingIsSaved) {
  TempDir dir;
  write_file(dir / "in.pdf", make_pdf({TestPage{}}));
  EditPlan plan;
  plan.pages = pages_of({0});
  // apply_to_file is called with its default empty signature map, so id 7 cannot be found and the
  // stamp step fails.
  plan.stamps.push_back(Stamp{.signature = 7, .page = 0, .x = 0.1f, .y = 0.1f, .width = 0.2f});
  auto result = apply_to_file(dir / "in.pdf", plan, dir / "out.pdf");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().display(), "в наборе нет подписи 7");
  // The size stays 0 because a failing step ends the call before anything is saved.
  EXPECT_EQ(fs::file_size(dir / "out.pdf"), 0u);
}

}  // namespace
}  // namespace tavorin::pdf
