#include "compose/cover_rewrites.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "compose/save_document.h"
#include "document/page_access.h"
#include "files/saved_pdf_streams.h"
#include "testing/open_documents.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

using testing::extra_object_id;
using testing::make_pdf;
using testing::make_stream;
using testing::TestPage;

// Pictures, forms, a PostScript form, a shading and named marked-content
// properties, for the content of a one-page document.
std::vector<std::string> resource_objects() {
  return {make_stream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                      "/BitsPerComponent 8 /Filter /ASCIIHexDecode",
                      "FF000000FF000000FF0000FF>"),
          make_stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Matrix [2 0 0 2 7 7]",
                      "0 0 1 rg 0 0 10 10 re f BT /F1 5 Tf (in form) Tj ET"),
          make_stream("/Type /XObject /Subtype /PS", ""),
          "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] "
          "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>"};
}

std::string resources() {
  const auto id = [](std::size_t k) { return extra_object_id(1, k); };
  return fmt::format(
      "/XObject << /Im1 {0} 0 R /Fm1 {1} 0 R /PS1 {2} 0 R /Im#32 {0} 0 R >> /Shading << /Sh1 {3} 0 R >> "
      "/Properties << /MC0 << /ActualText (named) >> >>",
      id(0), id(1), id(2), id(3));
}

// The first page of a saved file and its resources.
struct SavedFirstPage {
  std::vector<std::uint8_t> bytes;
  std::optional<SavedPdf> file;
  PdfValue page;
};

bool read_first_page(SavedFirstPage& saved) {
  saved.file = SavedPdf::read(saved.bytes);
  if (!saved.file) return false;
  const auto catalog = saved.file->object(saved.file->trailer().find("Root")->object);
  const auto tree = saved.file->object(catalog->value.find("Pages")->object);
  const auto page = saved.file->object(tree->value.find("Kids")->items.at(0).object);
  if (!page) return false;
  saved.page = page->value;
  return true;
}

// Records the page's objects as the engine holds them and reads its saved
// content back with nothing covered: the content written back, or nothing
// when it was not read as the engine reads it.
std::optional<std::string> read_back(const std::string& pdf) {
  auto document = testing::open_built_pdf(pdf);
  PdfiumLock lock;
  CoverRewrites covers;
  {
    auto page = open_page(lock, document->loaded(), 0);
    covers.begin_page(document->loaded().api(), page->get(), 0);
  }
  SavedFirstPage saved;
  BufferWriter buffer;
  if (!save_document_to_writer(lock, document->loaded_mut(), buffer)) return std::nullopt;
  saved.bytes = std::move(buffer.bytes());
  if (!read_first_page(saved)) return std::nullopt;
  std::uint32_t next = 1'000'000;
  auto covered = covers.covered_content_of(0, *saved.file, saved.page, saved.page.find("Resources"),
                                           [&](std::string) { return next++; });
  if (!covered) return std::nullopt;
  return covered->content;
}

TEST(CoverRewrites, ContentIsReadAsTheEngineReadsIt) {
  const std::string cases[] = {
      "BT /F1 12 Tf 100 700 Td (Hello) Tj ET",
      // No font yet, empty shows, a font size of 0 and below, a font the page lacks.
      "(early) Tj BT (no font) Tj /F1 0 Tf (zero) Tj /F1 -3 Tf (negative) Tj /Missing 9 Tf (stock) Tj ET",
      "BT /F1 12 Tf 2 0 0 3 10 20 Tm () Tj [] TJ [5] TJ [() 3] TJ [(B) -100 (C)] TJ 4 Ts (D) Tj 150 Tz (E) "
      "Tj "
      "<> Tj < > Tj (\\\n) Tj ET",
      "BT /F1 9 Tf 12 TL 1 2 (D) \" 2 (E) \" (F) ' [(G)] TJ T* (H) Tj 0 -14 TD (I) Tj ET",
      "BT /F1 10 Tf 0.7 0.7 -0.7 0.7 200 300 Tm (turned) Tj ET",
      "BT /F1 10 Tf 3 Tr (invisible) Tj 7 Tr (clip) Tj 0 Tr ET 0 0 1 rg 0 0 50 50 re f",
      "q 2 0 0 2 5 5 cm BT /F1 10 Tf 100 100 Td (F) Tj 1 0 0 1 3 3 cm (G) Tj ET Q Q Q 1 0 0 1 50 50 cm 0 0 "
      "10 "
      "10 re f",
      // Paths of one point, moves that merge, closes, clips, every painting operator.
      "10 10 m f 10 10 m 20 20 m f 10 10 m h f 10 10 m 20 20 l f 0 0 0 0 re f n 1 1 m 5 5 l n 20 20 l S "
      "10 10 m 20 20 l 10 10 m s 10 10 m 10 10 l h f 5 5 m 10 10 20 20 30 30 c 40 40 50 50 v 60 60 70 70 y "
      "B* "
      "1 1 m 2 2 l b W n 0 0 100 100 re W* n 3 3 m 4 4 l b* 7 7 m 8 8 l F 9 9 m 9 10 l B 10 10 20 20 30 30 c "
      "f 10 10 l f h f",
      "q 50 0 0 50 10 10 cm /Im1 Do Q /Fm1 Do /PS1 Do /Nope Do /Im#32 Do",
      "q 40 0 0 30 300 500 cm BI /W 2 /H 2 /CS /RGB /BPC 8 /F /AHx ID FF000000FF000000FF0000FF> EI Q",
      // Unfiltered data of a known length that holds the letters EI.
      "q 40 0 0 30 300 500 cm BI /W 4 /H 1 /CS /G /BPC 8 ID EI x EI Q 0 0 5 5 re f",
      "q 0 0 100 100 re W n /Sh1 sh Q /NoShading sh",
      "/Span << /ActualText (a) /Nested << /K [1 2] >> >> BDC BT /F1 9 Tf (A) Tj ET EMC /P /MC0 BDC /Tag BMC "
      "0 0 5 5 re f EMC EMC EMC EMC",
      "% a comment (not a string\nBT/F1 12 Tf 100 700 Td(nested (paren) \\) and \\\\ )Tj<48 65 6c 6C 6f>Tj"
      "[(x)-5(y)]TJ ET",
      "1 2 3 foo BX 4 5 bar EX /F1 9 Tf BT (after unknown) Tj ET",
  };
  for (const std::string& content : cases) {
    SCOPED_TRACE(content);
    const auto back =
        read_back(make_pdf({TestPage{.content = content, .resources = resources()}}, resource_objects()));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, content);  // nothing covered: written back byte for byte
  }
}

TEST(CoverRewrites, ContentInSeveralStreamsIsReadJoined) {
  // Page 4 draws streams 5 and 6; a token may not run across them.
  const std::string pdf = testing::assemble_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
       "/Contents [5 0 R 6 0 R] >>",
       make_stream("", "BT /F1 12 Tf 100 700 Td (one) Tj"), make_stream("", "(two) Tj ET 0 0 9 9 re f")});
  const auto back = read_back(pdf);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, "BT /F1 12 Tf 100 700 Td (one) Tj\n(two) Tj ET 0 0 9 9 re f");
}

// A content stream in a filter the reader here does not undo is left to the engine.
TEST(CoverRewrites, ContentInOtherFiltersIsNotWritten) {
  auto document = testing::open_built_pdf(
      testing::assemble_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
                             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R >>",
                             make_stream("/Filter /ASCIIHexDecode", "30203020352035207265206620>")}));
  PdfiumLock lock;
  CoverRewrites covers;
  {
    auto page = open_page(lock, document->loaded(), 0);
    ASSERT_EQ(document->loaded().api().FPDFPage_CountObjects(page->get()), 1);
    covers.begin_page(document->loaded().api(), page->get(), 0);
  }
  SavedFirstPage saved;
  BufferWriter buffer;
  ASSERT_TRUE(save_document_to_writer(lock, document->loaded_mut(), buffer));
  saved.bytes = std::move(buffer.bytes());
  ASSERT_TRUE(read_first_page(saved));
  EXPECT_FALSE(covers.covered_content_of(0, *saved.file, saved.page, nullptr, [](std::string) { return 1u; })
                   .has_value());
}

}  // namespace
}  // namespace tavorin::pdf
