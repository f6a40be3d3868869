// Saving keeps what a document holds beyond its pages (outline, named
// destinations, form, password security) when its pages are reordered,
// repeated, dropped or mixed with another document's.
#include "compose/save_plan.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "document/open_file.h"
#include "forms/form_field_listing.h"
#include "navigation/outline.h"
#include "testing/peer_readers.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;
using testing::fixture_pdf;

// The fixture owns the opened documents in `owned_` and lends raw pointers to them through
// `sources_`, the map that `save_edit_plan` reads. Each test writes into its own temporary folder
// `dir_`.
class SavePlanKeepsDocument : public ::testing::Test {
 protected:
  // Registers the fixture under `id`. Reusing an id overwrites the map entry, but the earlier
  // document stays alive in `owned_`.
  void open_source(std::uint32_t id, const std::string& fixture,
                   const std::optional<std::string>& password = std::nullopt) {
    auto opened = open_document_file(fixture_pdf(fixture).string(), password);
    // Thrown, not expected: the test cannot go on without its source (gtest reports it).
    if (!opened) throw std::runtime_error(opened.error().display());
    owned_.push_back(std::move(opened->document));
    // The pointer stays valid when `owned_` grows, because only the `unique_ptr` moves and the
    // document itself stays where it is.
    sources_[id] = owned_.back().get();
  }

  // Every call writes the same `out.pdf`, so a later save overwrites an earlier one. A failure is
  // recorded with EXPECT rather than ASSERT, so the path is still returned and the checks that
  // follow report what they find.
  fs::path save(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> pages,
                std::vector<FieldFill> fills = {}) {
    EditPlan plan;
    for (auto [source, index] : pages) plan.pages.push_back({source, index, 0});
    plan.fills = std::move(fills);
    const fs::path target = dir_ / "out.pdf";
    // No stamps are planned, so an empty signature map is enough.
    auto saved = save_edit_plan(plan, sources_, {}, target.string());
    EXPECT_TRUE(saved) << saved.error().display();
    return target;
  }

  static std::vector<OutlineEntry> outline_of(const fs::path& path,
                                              const std::optional<std::string>& password = std::nullopt) {
    auto opened = open_document_file(path.string(), password);
    // A file that fails to open yields an empty outline, so the failure shows up as an outline
    // mismatch rather than a crash.
    if (!opened) return {};
    return read_document_outline(*opened->document);
  }

  // The source's bookmarks whose page is planned, each sent to its place in
  // the output (`places[source page]`, -1 for a dropped page), in order.
  static std::vector<OutlineEntry> expected_outline(const std::vector<OutlineEntry>& source,
                                                    const std::vector<int>& places) {
    std::vector<OutlineEntry> kept;
    for (OutlineEntry entry : source) {
      // Bookmarks without a page are dropped as well. `at` throws if a bookmark names a page past
      // `places`. For example, with places {1,-1,0,-1} a bookmark on source page 2 becomes page 0
      // and one on page 1 is skipped.
      if (!entry.page || places.at(*entry.page) < 0) continue;
      entry.page = static_cast<std::uint32_t>(places.at(*entry.page));
      kept.push_back(entry);
    }
    return kept;
  }

  static std::vector<FormFieldInfo> fields_of(const fs::path& path) {
    auto opened = open_document_file(path.string(), std::nullopt);
    if (!opened) return {};
    // The engine listing takes the PDFium lock as its first argument, so the lock is held for the
    // whole call.
    PdfiumLock lock;
    return list_form_fields_by_engine(lock, opened->document->loaded());
  }

  testing::TempDir dir_;
  std::vector<std::unique_ptr<OwnedDocument>> owned_;
  SourceMap sources_;
};

// Lines of `pdfinfo -dests` naming a destination on a page of the file.
std::size_t named_destinations(const fs::path& path) {
  const std::string listed = testing::pdfinfo(path, "-dests");
  std::size_t count = 0;
  // Counts the occurrences of "[ XYZ" by searching again from one past each hit.
  for (std::size_t at = listed.find("[ XYZ"); at != std::string::npos; at = listed.find("[ XYZ", at + 1))
    ++count;
  return count;
}

TEST_F(SavePlanKeepsDocument, ReorderedPagesKeepTheOutlineAndNamedDestinations) {
  open_source(1, "pdflatex-outline.pdf");
  const auto source_outline = outline_of(fixture_pdf("pdflatex-outline.pdf"));
  ASSERT_FALSE(source_outline.empty());
  // Reversing four pages sends source page i to output page 3 - i, hence places {3,2,1,0}.
  const fs::path out = save({{1, 3}, {1, 2}, {1, 1}, {1, 0}});
  EXPECT_EQ(testing::qpdf_problems(out), "");
  EXPECT_EQ(testing::qpdf_dangling_bookmarks(out), 0);
  EXPECT_EQ(outline_of(out), expected_outline(source_outline, {3, 2, 1, 0}));
  // Only the count of page-bound destinations is compared, not their targets.
  EXPECT_EQ(named_destinations(out), named_destinations(fixture_pdf("pdflatex-outline.pdf")));
}

TEST_F(SavePlanKeepsDocument, BookmarksOfDroppedPagesGoAndTheOthersFollowTheirPages) {
  open_source(1, "pdflatex-outline.pdf");
  const auto source_outline = outline_of(fixture_pdf("pdflatex-outline.pdf"));
  for (const auto& [pages, places] :
       std::vector<std::pair<std::vector<std::pair<std::uint32_t, std::uint32_t>>, std::vector<int>>>{
           {{{1, 2}, {1, 0}}, {1, -1, 0, -1}},   // reordered, two dropped
           {{{1, 0}, {1, 2}}, {0, -1, 1, -1}},   // in order, two dropped
           {{{1, 3}, {1, 3}}, {-1, -1, -1, 0}},  // a repeat: the bookmarks go with the first copy
       }) {
    EditPlan plan;
    for (auto [source, index] : pages) plan.pages.push_back({source, index, 0});
    const fs::path out = dir_ / "out.pdf";
    ASSERT_TRUE(save_edit_plan(plan, sources_, {}, out.string()));
    EXPECT_EQ(testing::qpdf_problems(out), "");
    EXPECT_EQ(testing::qpdf_dangling_bookmarks(out), 0);
    EXPECT_EQ(testing::poppler_complaints(out), "");
    const auto expected = expected_outline(source_outline, places);
    // Guards against a case whose expected outline is empty, which would pass without testing
    // anything.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(outline_of(out), expected);
  }
}

// Two pages (100 and 101 points wide) and a nested outline: "Chapter" (page
// 1, open) holding "A" (page 0) and "B" (page 1, through a go-to action),
// then "End" (page 1).
std::string nested_outline_pdf() {
  // Objects are listed in the order that their references assume: catalog 1, page tree 2, pages 3
  // and 4, outline root 5, bookmarks 6 to 9.
  return testing::assemble_pdf({
      "<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 500] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 101 500] >>",
      "<< /Type /Outlines /First 6 0 R /Last 9 0 R /Count 4 >>",
      "<< /Title (Chapter) /Parent 5 0 R /Next 9 0 R /First 7 0 R /Last 8 0 R /Count 2 /Dest [4 0 R /Fit] >>",
      "<< /Title (A) /Parent 6 0 R /Next 8 0 R /Dest [3 0 R /Fit] >>",
      "<< /Title (B) /Parent 6 0 R /Prev 7 0 R /A << /S /GoTo /D [4 0 R /Fit] >> >>",
      "<< /Title (End) /Parent 5 0 R /Prev 6 0 R /Dest [4 0 R /XYZ 0 0 0] >>",
  });
}

TEST_F(SavePlanKeepsDocument, ANestedOutlineIsLinkedAnewAroundTheBookmarksThatGo) {
  testing::write_file(dir_ / "nested.pdf", nested_outline_pdf());
  auto opened = open_document_file((dir_ / "nested.pdf").string(), std::nullopt);
  ASSERT_TRUE(opened);
  owned_.push_back(std::move(opened->document));
  sources_[1] = owned_.back().get();

  const fs::path swapped = save({{1, 1}, {1, 0}});
  // Each entry is a title, its output page and its level (children at 1). Swapping the pages moves
  // "A" from page 0 to page 1, and the page-1 bookmarks to page 0.
  EXPECT_EQ(outline_of(swapped),
            (std::vector<OutlineEntry>{{"Chapter", 0, 0}, {"A", 1, 1}, {"B", 0, 1}, {"End", 0, 0}}));

  // Page 1 goes: "B" and "End" go with it; "Chapter" stays for "A", without a destination.
  const fs::path kept = save({{1, 0}});
  EXPECT_EQ(testing::qpdf_problems(kept), "");
  EXPECT_EQ(testing::qpdf_dangling_bookmarks(kept), 0);
  // "Chapter" pointed at the dropped page, so it comes back with no page but keeps its child.
  EXPECT_EQ(outline_of(kept), (std::vector<OutlineEntry>{{"Chapter", std::nullopt, 0}, {"A", 0, 1}}));
  const std::string readable = testing::qpdf_readable(kept);
  // The dictionary qpdf writes around `marker`.
  auto dictionary_with = [&](std::string_view marker) {
    const std::size_t at = readable.find(marker);
    if (at == std::string::npos) return std::string();
    const std::size_t open = readable.rfind("<<", at);
    return readable.substr(open, readable.find(">>", at) - open);
  };
  // The root shows the open "Chapter" plus its one remaining child, 2 in all. The positive count
  // under "Chapter" says it is still open.
  EXPECT_NE(dictionary_with("/Type /Outlines").find("/Count 2"), std::string::npos) << "two bookmarks shown";
  EXPECT_NE(dictionary_with("/Title (Chapter)").find("/Count 1"), std::string::npos)
      << "one under the chapter";
  // "B" was A's only next sibling, so the relinking must leave "A" without /Next.
  EXPECT_EQ(dictionary_with("/Title (A)").find("/Next"), std::string::npos);
  EXPECT_EQ(readable.find("/Title (End)"), std::string::npos) << readable;
}

// The bookmarks are taken out of an encrypted file too: the objects written
// anew keep their encrypted titles byte for byte.
TEST_F(SavePlanKeepsDocument, BookmarksOfDroppedPagesGoFromAnEncryptedFile) {
  const fs::path encrypted = dir_ / "encrypted.pdf";
  // qpdf encrypts the fixture with 128-bit AES, using "user" as the open password and "owner" as
  // the owner password. A nonzero exit status fails the test before anything is opened.
  ASSERT_EQ(std::system(("qpdf --encrypt user owner 128 --use-aes=y -- '" +
                         fixture_pdf("pdflatex-outline.pdf").string() + "' '" + encrypted.string() + "'")
                            .c_str()),
            0);
  auto opened = open_document_file(encrypted.string(), "user");
  ASSERT_TRUE(opened) << opened.error().display();
  owned_.push_back(std::move(opened->document));
  sources_[1] = owned_.back().get();
  // Source page 2 becomes output page 0 and source page 0 becomes output page 1, which gives
  // places {1,-1,0,-1} below.
  const fs::path out = save({{1, 2}, {1, 0}});
  EXPECT_EQ(testing::qpdf_problems(out, "user"), "");
  EXPECT_EQ(testing::qpdf_dangling_bookmarks(out, "user"), 0);
  EXPECT_EQ(outline_of(out, "user"),
            expected_outline(outline_of(fixture_pdf("pdflatex-outline.pdf")), {1, -1, 0, -1}));
}

TEST_F(SavePlanKeepsDocument, APasswordProtectedSourceStaysProtected) {
  const std::string password = "openpassword";
  open_source(1, "libreoffice-writer-password.pdf", password);
  // Repeating page 0 gives two output pages, which is checked below through the page count.
  const fs::path out = save({{1, 0}, {1, 0}});
  auto without = open_document_file(out.string(), std::nullopt);
  ASSERT_FALSE(without);
  // Opening without a password must fail specifically as PasswordRequired, not with some other
  // error.
  EXPECT_EQ(without.error().kind(), CoreErrorKind::PasswordRequired);
  auto with = open_document_file(out.string(), password);
  ASSERT_TRUE(with) << with.error().display();
  EXPECT_EQ(with->summary.page_count, 2u);
  EXPECT_EQ(testing::qpdf_problems(out, password), "");
  const std::string info = testing::pdfinfo(out, "", password);
  const std::size_t encrypted = info.find("Encrypted:");
  ASSERT_NE(encrypted, std::string::npos) << info;
  // Only the text of the "Encrypted:" line is searched, so a "yes" elsewhere in pdfinfo's output
  // cannot satisfy the check.
  EXPECT_NE(info.substr(encrypted, info.find('\n', encrypted) - encrypted).find("yes"), std::string::npos)
      << info;
}

TEST_F(SavePlanKeepsDocument, AFilledFormMixedWithOtherPagesStaysAFillableForm) {
  for (const auto& [fixture, field] :
       {std::pair{"libreoffice-form.pdf", "First Name"}, {"pdflatex-forms.pdf", "Name"}}) {
    SCOPED_TRACE(fixture);
    // Ids 1 and 2 are reopened straight after, so both map entries point at the new documents
    // before the save.
    owned_.clear();
    open_source(1, fixture);
    open_source(2, "pdflatex-4-pages.pdf");
    // The form's page comes first, which is why the filled field is expected on output page 0 with
    // the value that was filled.
    const fs::path out = save({{1, 0}, {2, 1}, {2, 0}}, {{field, "Tavorin"}});
    EXPECT_EQ(testing::qpdf_problems(out), "");
    EXPECT_NE(testing::pdfinfo(out).find("AcroForm"), std::string::npos) << testing::pdfinfo(out);
    bool found = false;
    for (const FormFieldInfo& info : fields_of(out)) {
      if (info.name != field) continue;
      found = true;
      EXPECT_EQ(info.page, 0u);
      EXPECT_EQ(info.value, "Tavorin");
    }
    EXPECT_TRUE(found);
  }
}

}  // namespace
}  // namespace tavorin::pdf
