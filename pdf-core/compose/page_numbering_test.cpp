/*
 * Tests page numbering from end to end: it builds small PDFs, numbers or saves them, then reads
 * back page text, font names, boxes, matrices and colours. Helpers make a default bottom-centre
 * numbering, save a plan and extract each page's text, or read the page's last object, where
 * number_pages puts the number. The cases cover template filling over ranges, size checks, font
 * choice by printed label, placement on plain and rotated pages, colour and size, and file growth
 * when many pages share one picture.
 */
#include "compose/page_numbering.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>

#include "document/open_file.h"
#include "document/page_access.h"
#include "objects/object_bounds.h"
#include "testing/document_probe.h"
#include "testing/open_documents.h"
#include "testing/plan_saving.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;
using testing::make_pdf;
using testing::TestPage;

// Defaults are bottom centre, 10 pt, a 24 pt margin and black; tests change single fields
// afterwards.
Numbering numbering_of(std::string format, std::uint32_t start, std::uint64_t from, std::uint64_t to) {
  return Numbering{.place = NumberPlace::BottomCenter,
                   .format = std::move(format),
                   .start = start,
                   .from = from,
                   .to = to,
                   .size_pt = 10,
                   .margin_pt = 24,
                   .color = {0, 0, 0}};
}

// Saves a plan of `pages` pages with `numbering` and answers every page's extracted text.
std::vector<std::string> numbered_texts(std::vector<TestPage> pages, const Numbering& numbering) {
  testing::TempDir dir;
  testing::write_file(dir / "in.pdf", make_pdf(pages));
  EditPlan plan = testing::whole_document_plan(static_cast<std::uint32_t>(pages.size()));
  plan.numbering = numbering;
  auto saved = testing::save_plan_of(dir / "in.pdf", plan, dir / "out.pdf");
  // Throws so that a failed save surfaces the error's message in the calling test.
  if (!saved) throw std::runtime_error(saved.error().display());
  auto opened = open_document_file((dir / "out.pdf").string(), std::nullopt);
  std::vector<std::string> texts;
  for (std::uint32_t i = 0; i < pages.size(); ++i) texts.push_back(testing::page_text(*opened->document, i));
  return texts;
}

// Occurrences of the name /Image (not /ImageB and the like) in `bytes`.
std::size_t image_names(const std::string& bytes) {
  std::size_t count = 0;
  for (auto at = bytes.find("/Image"); at != std::string::npos; at = bytes.find("/Image", at + 1)) {
    // A name at the very end of the bytes counts, as if a space followed it.
    const char next = at + 6 < bytes.size() ? bytes[at + 6] : ' ';
    if (!std::isalnum(static_cast<unsigned char>(next))) ++count;
  }
  return count;
}

TEST(PageNumbering, EveryPageNumberedKeepsSharedPicturesAndFontsOnce) {
  constexpr std::size_t kPages = 40;
  std::string pixels(64 * 64, '\0');
  // Fills the 64 x 64 grey image with bytes that vary from pixel to pixel.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<char>((i * 7919) % 251);
  const std::string picture = testing::make_stream(
      "/Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceGray /BitsPerComponent 8",
      pixels);
  std::vector<TestPage> pages(kPages);
  for (std::size_t i = 0; i < kPages; ++i) {
    pages[i].content = "BT /F1 12 Tf 72 700 Td (Body " + std::to_string(i + 1) +
                       ") Tj ET q 100 0 0 100 300 300 cm /Im1 Do Q";
    // Every page's resources point at the same extra object, so all 40 pages share one picture.
    pages[i].resources =
        "/XObject << /Im1 " + std::to_string(testing::extra_object_id(kPages, 0)) + " 0 R >>";
  }
  testing::TempDir dir;
  testing::write_file(dir / "in.pdf", make_pdf(pages, {picture}));
  EditPlan plan = testing::whole_document_plan(kPages);
  ASSERT_TRUE(testing::save_plan_of(dir / "in.pdf", plan, dir / "plain.pdf"));
  plan.numbering = numbering_of("{n}", 1, 0, kPages - 1);
  ASSERT_TRUE(testing::save_plan_of(dir / "in.pdf", plan, dir / "numbered.pdf"));

  const std::string plain = testing::read_file(dir / "plain.pdf");
  const std::string numbered = testing::read_file(dir / "numbered.pdf");
  // The picture is stored once, and the page grows by its number alone:
  // no shared picture or font is copied page by page.
  EXPECT_EQ(image_names(plain), 1u);
  EXPECT_EQ(image_names(numbered), 1u);
  // Allows 10% over the unnumbered file plus 600 bytes per page, which is 24000 bytes for 40
  // pages.
  EXPECT_LT(numbered.size(), plain.size() * 1.1 + kPages * 600) << plain.size();

  auto opened = open_document_file((dir / "numbered.pdf").string(), std::nullopt);
  ASSERT_TRUE(opened);
  for (std::uint32_t i = 0; i < kPages; ++i) {
    const std::string text = testing::page_text(*opened->document, i);
    EXPECT_NE(text.find("Body " + std::to_string(i + 1)), std::string::npos) << i << ": " << text;
    // The number is there besides the body's own.
    const std::string number = std::to_string(i + 1);
    // rfind finds the last occurrence of the page's number; requiring it past the digits of "Body
    // N" shows a separate number was printed, as in "Body 3 ... 3".
    EXPECT_GT(text.rfind(number), text.find("Body " + number) + 5) << i << ": " << text;
  }
}

TEST(PageNumbering, TemplatesFilledOnTheRunOfPages) {
  struct Case {
    std::size_t pages;
    Numbering numbering;
    std::vector<std::string> texts;
  };
  // Second case traced: the total is (4-2)+1 = 3, and page 2 gets 2+(1-2) = 1 through unsigned
  // wrap, so pages 2..4 read 1 / 3 to 3 / 3; fourth case: the total is (2-0)+5 = 7, and the pages
  // read 5, 6 and 7.
  const Case cases[] = {
      {4, numbering_of("{n}", 1, 0, 3), {"1", "2", "3", "4"}},
      {6, numbering_of("{n} / {всего}", 1, 2, 4), {"", "", "1 / 3", "2 / 3", "3 / 3", ""}},
      {3, numbering_of("{n}/{всего}", 1, 0, 99), {"1/100", "2/100", "3/100"}},  // the run goes past the end
      {3, numbering_of("{n}/{всего}", 5, 0, 2), {"5/7", "6/7", "7/7"}},
      {2, numbering_of("C. {n}", 1, 1, 1), {"", "C. 1"}},
      {2, numbering_of("Draft", 1, 0, 1), {"Draft", "Draft"}},
      {2, numbering_of("Стр. {n} из {всего}", 1, 0, 1), {"Стр. 1 из 2", "Стр. 2 из 2"}},
      {2, numbering_of("", 1, 0, 1), {"", ""}},
      {3, numbering_of("{n}", 1, 2, 1), {"", "", ""}},  // from after to numbers nothing
  };
  for (const auto& c : cases) {
    EXPECT_EQ(numbered_texts(std::vector<TestPage>(c.pages), c.numbering), c.texts) << c.numbering.format;
  }
}

TEST(PageNumbering, SizeMustBeAboveZero) {
  // Both a zero and a negative size must fail with the same unsupported message and leave the page
  // count at one.
  for (float size : {0.0f, -3.0f}) {
    auto document = testing::open_built_pdf(make_pdf({TestPage{}}));
    Numbering numbering = numbering_of("{n}", 1, 0, 0);
    numbering.size_pt = size;
    PdfiumLock lock;
    auto numbered = number_pages(lock, document->loaded_mut(), numbering, 1);
    ASSERT_FALSE(numbered);
    EXPECT_EQ(numbered.error().display(), "кегль номера должен быть больше нуля");
    EXPECT_EQ(document->loaded().api().FPDF_GetPageCount(document->loaded().handle()), 1);
  }
}

// The base name of the font the number of a one-page document is set in.
std::string number_font(const std::string& format) {
  // Numbers page 0 only, then reads the page's last object, which is where number_page inserted
  // the number.
  auto document = testing::open_built_pdf(make_pdf({TestPage{}}));
  PdfiumLock lock;
  const PdfiumApi& api = document->loaded().api();
  if (!number_pages(lock, document->loaded_mut(), numbering_of(format, 1, 0, 0), 1)) {
    throw std::runtime_error("numbering failed");
  }
  auto opened = open_page(lock, document->loaded(), 0);
  FPDF_PAGEOBJECT object =
      api.FPDFPage_GetObject(opened->get(), api.FPDFPage_CountObjects(opened->get()) - 1);
  char name[256] = {};
  // If the object has no font, the zeroed buffer stays empty, so the comparison fails instead of
  // reading past the name.
  api.FPDFTextObj_GetFont(object)
      ? api.FPDFFont_GetBaseFontName(api.FPDFTextObj_GetFont(object), name, sizeof name)
      : 0;
  return name;
}

// Helvetica prints Latin labels; the template's own words do not count,
// only what is printed ("{n} / {всего}" prints "1 / 1").
TEST(PageNumbering, TheFontIsChosenByThePrintedLabel) {
  EXPECT_EQ(number_font("{n} / {всего}"), "Helvetica");
  EXPECT_EQ(number_font("Page {n}"), "Helvetica");
  // Only checks that the font is not Helvetica; the embedded font's name depends on which
  // candidate fonts are installed.
  EXPECT_NE(number_font("Стр. {n}"), "Helvetica");
}

// The box of the number, the page's last object, in unrotated page space.
struct NumberBox {
  PdfRect box;
  FS_MATRIX matrix{};
};
NumberBox number_box(const TestPage& page, NumberPlace place) {
  auto document = testing::open_built_pdf(make_pdf({page}));
  // Start 7 prints a single digit on page 0, giving a small box to test edges against.
  Numbering numbering = numbering_of("{n}", 7, 0, 0);
  numbering.place = place;
  numbering.margin_pt = 20;
  PdfiumLock lock;
  const PdfiumApi& api = document->loaded().api();
  if (!number_pages(lock, document->loaded_mut(), numbering, 1)) throw std::runtime_error("numbering failed");
  auto opened = open_page(lock, document->loaded(), 0);
  FPDF_PAGEOBJECT object =
      api.FPDFPage_GetObject(opened->get(), api.FPDFPage_CountObjects(opened->get()) - 1);
  NumberBox out;
  out.box = page_object_bounds(api, object).value();
  api.FPDFPageObj_GetMatrix(object, &out.matrix);
  return out;
}

TEST(PageNumbering, PlacesSitMarginFromTheShownEdges) {
  const TestPage page{.media_box = "0 0 600 400"};
  struct Case {
    NumberPlace place;
    bool left, right, top;
  };
  // `left` and `right` pick which box edge is checked; if neither is set, the box's horizontal
  // centre is checked.
  for (const Case c :
       {Case{NumberPlace::TopLeft, true, false, true}, Case{NumberPlace::TopCenter, false, false, true},
        Case{NumberPlace::TopRight, false, true, true}, Case{NumberPlace::BottomLeft, true, false, false},
        Case{NumberPlace::BottomCenter, false, false, false},
        Case{NumberPlace::BottomRight, false, true, false}}) {
    const PdfRect box = number_box(page, c.place).box;
    const float x = c.left ? box.left : c.right ? box.right : (box.left + box.right) / 2;
    // On a 600 x 400 page with margin 20, the edges land at 20 and 580 and the centre at 300; the
    // top lands at 380 and the bottom at 20.
    EXPECT_NEAR(x, c.left ? 20 : c.right ? 580 : 300, 0.01);
    EXPECT_NEAR(c.top ? box.top : box.bottom, c.top ? 380 : 20, 0.01);
  }
}

TEST(PageNumbering, OnATurnedPageTheNumberReadsUprightAtTheShownBottom) {
  // Unrotated 400 x 600, shown as 600 x 400; the shown bottom edge is the unrotated right edge.
  const NumberBox number =
      number_box(TestPage{.media_box = "0 0 400 600", .rotate = 90}, NumberPlace::BottomCenter);
  // The shown bottom margin of 20 maps to unrotated x = 400 - 20 = 380, and the shown centre 300
  // of the 600 width maps to unrotated y = 300.
  EXPECT_NEAR(number.box.right, 380, 0.01);
  EXPECT_NEAR((number.box.bottom + number.box.top) / 2, 300, 0.01);
  // Turned a quarter counter-clockwise in page space, which the display turns back.
  EXPECT_NEAR(number.matrix.a, 0, 1e-4);
  EXPECT_GT(number.matrix.b, 0);
  EXPECT_LT(number.matrix.c, 0);
}

TEST(PageNumbering, ColourAndSizeAreThoseAsked) {
  auto document = testing::open_built_pdf(make_pdf({TestPage{}}));
  Numbering numbering = numbering_of("{n}", 1, 0, 0);
  numbering.color = {10, 200, 30};
  numbering.size_pt = 18;
  PdfiumLock lock;
  ASSERT_TRUE(number_pages(lock, document->loaded_mut(), numbering, 1));
  const PdfiumApi& api = document->loaded().api();
  auto page = open_page(lock, document->loaded(), 0);
  // The number is the page's last object, inserted after the existing content.
  FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page->get(), api.FPDFPage_CountObjects(page->get()) - 1);
  unsigned r = 0, g = 0, b = 0, a = 0;
  ASSERT_TRUE(api.FPDFPageObj_GetFillColor(object, &r, &g, &b, &a));
  // Alpha comes back as 255, the value number_page always sets.
  EXPECT_EQ((std::array<unsigned, 4>{r, g, b, a}), (std::array<unsigned, 4>{10, 200, 30, 255}));
  float size = 0;
  ASSERT_TRUE(api.FPDFTextObj_GetFontSize(object, &size));
  EXPECT_FLOAT_EQ(size, 18);
}

}  // namespace
}  // namespace tavorin::pdf
