// What a cover took out of a form or a picture does not stay reachable
// through the covered page, nor in the file when no page draws the
// original any more: an inspector reading the page's objects (qpdf, a
// picture extractor) finds only the copies, and the file's bytes no longer
// hold the original.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

#include "files/saved_pdf_objects.h"
#include "testing/cover_checks.h"
#include "testing/peer_readers.h"
#include "testing/plan_saving.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;

std::size_t count_of(const std::string& text, std::string_view what) {
  std::size_t count = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// Page `page` of `pdf` alone, with what it reaches, as qpdf writes it
// uncompressed: what an inspector of that page finds.
std::string page_objects(const fs::path& pdf, int page, const fs::path& dir) {
  const fs::path one = dir / "one.pdf", readable = dir / "one-qdf.pdf";
  const std::string command = fmt::format(
      "qpdf --empty --remove-unreferenced-resources=no --pages '{0}' {1} -- '{2}' && qpdf --qdf "
      "--object-streams=disable '{2}' '{3}'",
      pdf.string(), page + 1, one.string(), readable.string());
  if (std::system(command.c_str()) != 0) return "";
  return testing::read_file(readable);
}

// The stored bytes of the first picture of `pdf`.
std::string first_picture_bytes(const fs::path& pdf) {
  const auto bytes = testing::read_bytes(pdf);
  const auto file = SavedPdf::read(bytes, CrossReferences::TablesAndStreams);
  if (!file) return "";
  for (std::uint32_t number = 1; number < 10000; ++number) {
    const auto object = file->object(number);
    if (!object || !object->is_stream) continue;
    const PdfValue* subtype = object->value.find("Subtype");
    if (!subtype || subtype->text != "Image") continue;
    const auto data = file->stream_data(*object);
    if (data) return {data->begin(), data->end()};
  }
  return "";
}

// A word of the header form every page shares and half the picture only
// the first page draws, covered on the first page.
TEST(CoveredOriginals, AreNotReachedFromTheCoveredPageNorKeptWhenNoPageDrawsThem) {
  const fs::path source = testing::fixture_pdf("pdflatex-shared-forms.pdf");
  testing::TempDir dir;
  const auto [word, frame] = testing::word_box(source, 0, "bravo", 0);
  ASSERT_LT(word.left, word.right);
  PdfRect picture{};
  testing::inspect_page(source, 0, [&](const PdfiumApi& api, const LoadedDocument&, FPDF_PAGE handle) {
    for (int i = 0; i < api.FPDFPage_CountObjects(handle); ++i) {
      FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(handle, i);
      if (api.FPDFPageObj_GetType(object) != engine_const::kPageObjImage) continue;
      ASSERT_TRUE(
          api.FPDFPageObj_GetBounds(object, &picture.left, &picture.bottom, &picture.right, &picture.top));
    }
  });
  ASSERT_GT(picture.width(), 100);
  EditPlan plan = testing::whole_document_plan(3);
  plan.markups = {
      testing::white_cover({word.left - 1, word.bottom - 1, word.right + 1, word.top + 1}, frame, 0),
      testing::white_cover(
          {picture.left - 5, picture.bottom - 5, picture.left + picture.width() / 2, picture.top + 5}, frame,
          0)};
  const fs::path out = dir / "out.pdf";
  auto saved = testing::save_plan_of(source, plan, out);
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ(testing::qpdf_problems(out), "");

  // pdfTeX kerns the word inside it: "(bra)28(v)28(o)".
  const std::string before = page_objects(source, 0, dir.path());
  ASSERT_EQ(count_of(before, "(bra)"), 1u);
  ASSERT_EQ(count_of(before, "/Subtype /Image"), 1u);
  const std::string after = page_objects(out, 0, dir.path());
  ASSERT_NE(after, "");
  EXPECT_EQ(count_of(after, "(bra)"), 0u) << "the covered page reaches the original header";
  EXPECT_EQ(count_of(after, "627261"), 0u) << "the copy spells \"bra\" in hexadecimal";
  EXPECT_EQ(count_of(after, "<616C706861>"), 1u) << "the copy keeps the rest of the header";
  EXPECT_EQ(count_of(after, "/Subtype /Image"), 1u) << "the covered page reaches the original picture";

  // The other pages keep drawing the original header.
  EXPECT_EQ(count_of(page_objects(out, 1, dir.path()), "(bra)"), 1u);
  EXPECT_EQ(testing::page_words(out, 2), testing::page_words(source, 2));

  // No page draws the original picture: its bytes are gone from the file.
  const std::string original = first_picture_bytes(source);
  ASSERT_GT(original.size(), 1000u);
  const std::string written = testing::read_file(out);
  EXPECT_EQ(written.find(original), std::string::npos);
}

// LibreOffice shares one resources dictionary between all pages: the
// picture only page 1 draws is named for page 2 too. Once covered, it is
// named by no page and its bytes leave the file.
TEST(CoveredOriginals, LeaveResourcesSharedWithPagesThatDoNotDrawThem) {
  const fs::path source = testing::fixture_pdf("libreoffice-shared-picture.pdf");
  testing::TempDir dir;
  PdfRect picture{};
  testing::PageFrame frame;
  testing::inspect_page(source, 0, [&](const PdfiumApi& api, const LoadedDocument&, FPDF_PAGE handle) {
    frame = {api.FPDF_GetPageWidthF(handle), api.FPDF_GetPageHeightF(handle)};
    for (int i = 0; i < api.FPDFPage_CountObjects(handle); ++i) {
      FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(handle, i);
      if (api.FPDFPageObj_GetType(object) != engine_const::kPageObjImage) continue;
      ASSERT_TRUE(
          api.FPDFPageObj_GetBounds(object, &picture.left, &picture.bottom, &picture.right, &picture.top));
    }
  });
  ASSERT_GT(picture.width(), 100);
  EditPlan plan = testing::whole_document_plan(2);
  plan.markups = {testing::white_cover(
      {picture.left - 5, picture.bottom - 5, picture.left + picture.width() / 2, picture.top + 5}, frame, 0)};
  const fs::path out = dir / "out.pdf";
  auto saved = testing::save_plan_of(source, plan, out);
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ(testing::qpdf_problems(out), "");
  ASSERT_EQ(count_of(page_objects(source, 1, dir.path()), "/Subtype /Image"), 1u);
  EXPECT_EQ(count_of(page_objects(out, 1, dir.path()), "/Subtype /Image"), 0u);
  EXPECT_EQ(count_of(page_objects(out, 0, dir.path()), "/Subtype /Image"), 1u);
  const std::string original = first_picture_bytes(source);
  ASSERT_GT(original.size(), 1000u);
  EXPECT_EQ(testing::read_file(out).find(original), std::string::npos);
  for (int page = 0; page < 2; ++page)
    EXPECT_EQ(testing::page_words(out, page), testing::page_words(source, page));
}

struct OnePageForm {
  const char* what;
  const char* form_resources;  // the form's own /Resources entry, or ""
  const char* page_resources;  // beside the form's name on the page
};

class CoveredFormOfOnePage : public ::testing::TestWithParam<OnePageForm> {};

// A form only the covered page draws: the covered word is nowhere in the
// saved file's bytes, and the rest still reads.
TEST_P(CoveredFormOfOnePage, LeavesNoCopyOfTheCoveredWordInTheFile) {
  const OnePageForm& c = GetParam();
  testing::TempDir dir;
  const std::string form = testing::make_stream(
      fmt::format("/Type /XObject /Subtype /Form /BBox [0 0 200 100] {}", c.form_resources),
      "BT /F1 10 Tf 5 20 Td (Secret) Tj ET BT /F1 10 Tf 5 60 Td (Kept) Tj ET\n");
  testing::write_file(
      dir / "in.pdf",
      testing::make_pdf(
          {testing::TestPage{
              .content = "q 1 0 0 1 100 300 cm /Fm0 Do Q BT /F1 12 Tf 100 600 Td (Body) Tj ET\n",
              .resources = fmt::format("/XObject << /Fm0 {} 0 R >> {}", testing::extra_object_id(1, 0),
                                       c.page_resources)}},
          {form}));
  EditPlan plan = testing::whole_document_plan(1);
  plan.markups = {testing::white_cover({100, 310, 200, 340}, {612, 792}, 0)};
  const fs::path out = dir / "out.pdf";
  auto saved = testing::save_plan_of(dir / "in.pdf", plan, out);
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ(testing::qpdf_problems(out), "");
  EXPECT_EQ(testing::read_file(out).find("Secret"), std::string::npos);
  const std::string text = testing::text_with_poppler(out);
  EXPECT_NE(text.find("Kept"), std::string::npos) << text;
  EXPECT_NE(text.find("Body"), std::string::npos) << text;
  const auto drawn_before = testing::render_with_poppler(dir / "in.pdf", 0, 72);
  const auto drawn_after = testing::render_with_poppler(out, 0, 72);
  ASSERT_TRUE(drawn_before && drawn_after);
  EXPECT_EQ(testing::differing_outside(*drawn_before, *drawn_after, {612, 792}, {100, 310, 200, 340}, 2), 0);
}

INSTANTIATE_TEST_SUITE_P(Forms, CoveredFormOfOnePage,
                         ::testing::Values(OnePageForm{"with resources of its own",
                                                       "/Resources << /Font << /F1 3 0 R >> >>", ""},
                                           OnePageForm{"drawing with the page's resources", "",
                                                       "/ExtGState << /Unused << /ca 0.5 >> >>"}),
                         [](const auto& param) { return std::to_string(param.index); });

}  // namespace
}  // namespace tavorin::pdf
