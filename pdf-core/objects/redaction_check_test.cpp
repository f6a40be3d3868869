#include "objects/redaction_check.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <utility>

#include "document/page_access.h"
#include "files/deflated.h"
#include "testing/open_documents.h"
#include "testing/test_pages.h"

namespace tavorin::pdf {
namespace {

using testing::extra_object_id;

std::string form_xobject(std::string_view content, std::string_view resources = "",
                         std::string_view matrix = "1 0 0 1 0 0") {
  return testing::make_stream(
      fmt::format("/Type /XObject /Subtype /Form /BBox [-1000 -1000 2000 2000] /Matrix [{}] "
                  "/Resources << /Font << /F1 3 0 R >> {} >>",
                  matrix, resources),
      content);
}

// A one-page document whose content draws the extra objects given.
bool blocked(const testing::TestPage& page, const std::vector<std::string>& objects, DisplayedArea area) {
  auto document = testing::open_built_pdf(testing::make_pdf({page}, objects));
  auto answer = redaction_blocked(*document, 0, area);
  EXPECT_TRUE(answer.has_value());
  return answer.value_or(false);
}

// Fractions of a 612 x 792 page for a rectangle in points.
DisplayedArea area_pt(float left, float bottom, float right, float top) {
  return {left / 612, bottom / 792, (right - left) / 612, (top - bottom) / 792};
}

// A form placed at (100, 100) holding `inner` and a far mark that makes its
// box reach beyond any rectangle near the text.
testing::TestPage page_with_form(const char* placement = "1 0 0 1 100 100") {
  return {.content = fmt::format("BT /F1 12 Tf 300 600 Td (Page text) Tj ET\nq {} cm /Fm0 Do Q\n", placement),
          .resources = fmt::format("/XObject << /Fm0 {} 0 R >>", extra_object_id(1, 0))};
}

const std::string kFarMark = "0 0 0 rg 400 400 5 5 re f\n";
const std::string kText = "BT /F1 12 Tf 10 10 Td (Secret) Tj ET\n";  // about 10..45, 7..19 in the form

// The cover takes the text out of the form when the plan is saved.
TEST(RedactionBlocked, TextInAStraddlingFormDoesNotBlock) {
  EXPECT_FALSE(blocked(page_with_form(), {form_xobject(kText + kFarMark)}, area_pt(100, 100, 200, 150)));
}

// In run-length code, which the save does not read: a picture it leaves whole.
const std::string kImage = testing::make_stream(
    "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 "
    "/Filter /RunLengthDecode",
    std::string("\x00\x00\x80", 3));

// A picture stays whole under a cover, so a picture in a straddling form
// blocks; paths there are drawn over and carry nothing further.
TEST(RedactionBlocked, PicturesInAFormBlockAndPathsDoNot) {
  const std::string picture = "q 30 0 0 10 10 10 cm /Im0 Do Q\n";
  const std::string path = "0 0 1 rg 10 10 20 5 re f\n";
  const std::string resources = fmt::format("/XObject << /Im0 {} 0 R >>", extra_object_id(1, 1));
  EXPECT_TRUE(blocked(page_with_form(), {form_xobject(picture + kFarMark, resources), kImage},
                      area_pt(100, 100, 200, 150)));
  EXPECT_FALSE(blocked(page_with_form(), {form_xobject(path + kFarMark, resources), kImage},
                       area_pt(100, 100, 200, 150)));
}

struct StoredPicture {
  const char* what;
  std::string entries;  // beside /Type /XObject /Subtype /Image /Width 2 /Height 2
  std::string data;
  bool blocks;
};

class PictureUnderACover : public ::testing::TestWithParam<StoredPicture> {};

// Whether a picture reaching past the cover warns: the save paints out the
// covered pixels of the pictures it reads, and leaves the others whole.
TEST_P(PictureUnderACover, WarnsOnlyOfWhatTheSaveLeavesWhole) {
  const StoredPicture& c = GetParam();
  const std::string image =
      testing::make_stream("/Type /XObject /Subtype /Image /Width 2 /Height 2 " + c.entries, c.data);
  const testing::TestPage page{.content = "q 100 0 0 50 100 100 cm /Im0 Do Q\n",
                               .resources = fmt::format("/XObject << /Im0 {} 0 R >>", extra_object_id(1, 0))};
  EXPECT_EQ(blocked(page, {image}, area_pt(50, 50, 150, 120)), c.blocks) << "on the page";
  const std::string resources = fmt::format("/XObject << /Im0 {} 0 R >>", extra_object_id(1, 1));
  EXPECT_EQ(blocked(page_with_form(),
                    {form_xobject("q 30 0 0 10 10 10 cm /Im0 Do Q\n" + kFarMark, resources), image},
                    area_pt(100, 100, 120, 150)),
            c.blocks)
      << "in a form";
}

// Deflated rows of a 2 x 2 picture.
std::string deflated_rows(std::string_view rows) { return deflated(rows).value_or(""); }

INSTANTIATE_TEST_SUITE_P(
    Stored, PictureUnderACover,
    ::testing::Values(
        StoredPicture{"grey", "/ColorSpace /DeviceGray /BitsPerComponent 8", "\x10\x20\x30\x40", false},
        StoredPicture{"CMYK", "/ColorSpace /DeviceCMYK /BitsPerComponent 8", std::string(16, '\x40'), false},
        StoredPicture{"16 bits", "/ColorSpace /DeviceGray /BitsPerComponent 16", std::string(8, '\x40'),
                      false},
        StoredPicture{"1 bit", "/ColorSpace /DeviceGray /BitsPerComponent 1", "\x40\x80", false},
        StoredPicture{"4 bits of RGB", "/ColorSpace /DeviceRGB /BitsPerComponent 4",
                      "\x12\x34\x56\x78\x9a\xbc", false},
        StoredPicture{"a palette", "/ColorSpace [/Indexed /DeviceRGB 1 <000000ffffff>] /BitsPerComponent 8",
                      std::string("\x00\x01\x01\x00", 4), false},
        StoredPicture{"the TIFF predictor",
                      "/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode "
                      "/DecodeParms << /Predictor 2 /Columns 2 >>",
                      deflated_rows("\x10\x10\x30\x10"), false},
        StoredPicture{"a stencil", "/ImageMask true /BitsPerComponent 1", "\x40\x80", false},
        StoredPicture{"a stencil without its depth, inverted", "/ImageMask true /Decode [1 0]", "\x40\x80",
                      false},
        StoredPicture{"a deflated stencil", "/ImageMask true /Filter /FlateDecode", deflated_rows("\x40\x80"),
                      false},
        StoredPicture{"a stencil in fax", "/ImageMask true /Filter /CCITTFaxDecode", "\x00\x00", true},
        StoredPicture{"a stencil of 8 bits", "/ImageMask true /BitsPerComponent 8", "\x10\x20\x30\x40", true},
        StoredPicture{"3 bits", "/ColorSpace /DeviceGray /BitsPerComponent 3", "\x10\x20\x30\x40", true},
        // The engine's decoded size fits a 2 x 2 grey picture, but the
        // predictor's last row is cut short: the save does not read it.
        StoredPicture{"predicted rows short of the picture",
                      "/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode "
                      "/DecodeParms << /Predictor 12 /Columns 3 >>",
                      deflated_rows(std::string("\x00\x10\x20\x30\x00\x40", 6)), true},
        StoredPicture{"a Pattern space", "/ColorSpace /Pattern /BitsPerComponent 8", "\x10\x20\x30\x40",
                      true},
        StoredPicture{"fax", "/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /CCITTFaxDecode",
                      "\x00\x00", true},
        StoredPicture{"hexadecimal", "/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /ASCIIHexDecode",
                      "10203040>", false},
        StoredPicture{"ASCII85 over Flate",
                      "/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter [/ASCII85Decode /FlateDecode]",
                      "GaoFD0Q7!l!CQp]~>", false},
        StoredPicture{"run-length", "/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /RunLengthDecode",
                      std::string("\x03\x10\x20\x30\x40\x80", 6), true}),
    [](const auto& param) { return std::to_string(param.index); });

// Real files, half covered: a JPEG photo (pdfTeX), an inline picture and
// stencil masks (Ghostscript) are cut; a stencil mask Ghostscript writes
// inline in fax code is not, and is warned of.
TEST(RedactionBlocked, RealPicturesAreWarnedOfOnlyWhenLeftWhole) {
  for (const auto& [name, blocks] :
       {std::pair{"pdflatex-image.pdf", false}, std::pair{"ghostscript-inline-image.pdf", false},
        std::pair{"ghostscript-stencil.pdf", false}, std::pair{"ghostscript-stencil-inline.pdf", false},
        std::pair{"ghostscript-masked-picture.pdf", false}, std::pair{"ghostscript-stencil-fax.pdf", true}}) {
    SCOPED_TRACE(name);
    auto document = testing::open_fixture(name);
    ASSERT_TRUE(document);
    PdfRect picture{};
    float width = 0, height = 0;
    {
      PdfiumLock lock;
      const LoadedDocument& loaded = document->loaded();
      const PdfiumApi& api = loaded.api();
      auto page = open_page_or_no_such_page(lock, loaded, 0);
      ASSERT_TRUE(page);
      width = api.FPDF_GetPageWidthF(page->get());
      height = api.FPDF_GetPageHeightF(page->get());
      for (int i = 0; i < api.FPDFPage_CountObjects(page->get()); ++i) {
        FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page->get(), i);
        if (api.FPDFPageObj_GetType(object) != engine_const::kPageObjImage) continue;
        ASSERT_TRUE(
            api.FPDFPageObj_GetBounds(object, &picture.left, &picture.bottom, &picture.right, &picture.top));
      }
    }
    ASSERT_GT(picture.width(), 50);
    const DisplayedArea half{(picture.left - 5) / width, (picture.bottom - 5) / height,
                             (picture.width() / 2 + 5) / width, (picture.height() + 10) / height};
    auto blocked = redaction_blocked(*document, 0, half);
    ASSERT_TRUE(blocked) << blocked.error().display();
    EXPECT_EQ(*blocked, blocks);
  }
}

// A picture on the page drawn at 100..200 x 100..150.
TEST(RedactionBlocked, APictureReachingPastTheAreaBlocks) {
  const testing::TestPage page{.content = "q 100 0 0 50 100 100 cm /Im0 Do Q\n",
                               .resources = fmt::format("/XObject << /Im0 {} 0 R >>", extra_object_id(1, 0))};
  EXPECT_TRUE(blocked(page, {kImage}, area_pt(120, 110, 160, 140))) << "inside the picture";
  EXPECT_TRUE(blocked(page, {kImage}, area_pt(50, 50, 150, 120))) << "over a corner";
  EXPECT_FALSE(blocked(page, {kImage}, area_pt(90, 90, 210, 160))) << "the cover removes it whole";
  EXPECT_FALSE(blocked(page, {kImage}, area_pt(300, 300, 400, 400))) << "elsewhere";
}

// The engine cannot write a page with a shading again, so no cover takes one away.
TEST(RedactionBlocked, AShadingUnderTheAreaBlocks) {
  const testing::TestPage page{
      .content = "q 100 100 100 50 re W n /Sh0 sh Q\n",
      .resources =
          "/Shading << /Sh0 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [100 0 200 0] "
          "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >>"};
  EXPECT_TRUE(blocked(page, {}, area_pt(120, 110, 160, 140)));
  EXPECT_TRUE(blocked(page, {}, area_pt(50, 50, 300, 300)));
  EXPECT_FALSE(blocked(page, {}, area_pt(300, 300, 400, 400)));
}

TEST(RedactionBlocked, FormsWhollyInsideOrOutsideAreDecidedByTheirBox) {
  // Wholly inside: the cover removes the form with its text.
  EXPECT_FALSE(blocked(page_with_form(), {form_xobject(kText)}, area_pt(50, 50, 300, 300)));
  // Wholly outside.
  EXPECT_FALSE(blocked(page_with_form(), {form_xobject(kText + kFarMark)}, area_pt(0, 0, 90, 90)));
  // Straddling, but the text lies elsewhere.
  EXPECT_FALSE(blocked(page_with_form(), {form_xobject(kText + kFarMark)}, area_pt(300, 300, 520, 520)));
}

TEST(RedactionBlocked, TouchingAnEdgeIsNoOverlap) {
  const std::string resources = fmt::format("/XObject << /Im0 {} 0 R >>", extra_object_id(1, 1));
  auto document = testing::open_built_pdf(testing::make_pdf(
      {page_with_form()}, {form_xobject("q 30 0 0 10 10 10 cm /Im0 Do Q\n" + kFarMark, resources), kImage}));
  // Find the picture's right edge in page space, then put the rectangle's left edge on it.
  PdfiumLock lock;
  auto page = open_page(lock, document->loaded(), 0);
  const PdfiumApi& api = document->loaded().api();
  FPDF_PAGEOBJECT form = api.FPDFPage_GetObject(page->get(), 1);
  const auto text_box = page_object_bounds(api, api.FPDFFormObj_GetObject(form, 0));
  ASSERT_TRUE(text_box.has_value());
  const float right = text_box->right + 100;  // the form sits at (100, 100)
  const PdfRect touching{right, 0, right + 50, 792};
  EXPECT_FALSE(form_has_object_in_rect(api, form, touching, EngineMatrix{}, 0));
  const PdfRect overlapping{right - 1, 0, right + 50, 792};
  EXPECT_TRUE(form_has_object_in_rect(api, form, overlapping, EngineMatrix{}, 0));
}

// The children of a form report boxes in the form's own space; compared
// unmapped, a scaled form would be checked in the wrong place: the answer
// would miss text the cover leaves in the file, and warn where there is none.
TEST(RedactionBlocked, ScaledFormsAreCheckedWhereTheyAreDrawn) {
  for (const char* placement : {"3 0 0 3 100 100", "1 0 0 1 100 100"}) {
    const bool scaled_by_page = placement[0] == '3';
    const char* matrix = scaled_by_page ? "1 0 0 1 0 0" : "3 0 0 3 0 0";
    SCOPED_TRACE(placement);
    const testing::TestPage page = page_with_form(placement);
    const std::string resources = fmt::format("/XObject << /Im0 {} 0 R >>", extra_object_id(1, 1));
    const std::vector<std::string> objects{
        form_xobject("q 30 0 0 10 10 10 cm /Im0 Do Q\n0 0 0 rg 150 150 5 5 re f\n", resources, matrix),
        kImage};
    // Drawn at about (130..235, 121..157) on the page.
    EXPECT_TRUE(blocked(page, objects, area_pt(150, 120, 250, 140)));
    // Where the text would be without the scale: nothing there.
    EXPECT_FALSE(blocked(page, objects, area_pt(105, 105, 150, 120)));
  }
}

// Forms nested `depth` levels below the page's form, the last holding text.
std::vector<std::string> nested_forms(int levels) {
  std::vector<std::string> objects;
  for (int k = 0; k < levels; ++k) {
    const bool last = k == levels - 1;
    const std::string content = last ? kText : fmt::format("/Fm{} Do\n", k + 1) + (k == 0 ? kFarMark : "");
    const std::string resources =
        last ? "" : fmt::format("/XObject << /Fm{} {} 0 R >>", k + 1, extra_object_id(1, k + 1));
    objects.push_back(form_xobject(content, resources));
  }
  return objects;
}

// A cover takes text out of forms eight levels deep; deeper text stays.
TEST(RedactionBlocked, TextDeeperThanCoversReachBlocks) {
  const DisplayedArea area = area_pt(100, 100, 200, 150);
  EXPECT_FALSE(blocked(page_with_form(), nested_forms(3), area));
  EXPECT_FALSE(blocked(page_with_form(), nested_forms(8), area));
  EXPECT_TRUE(blocked(page_with_form(), nested_forms(9), area));
}

TEST(RedactionBlocked, PageTextAloneNeverBlocks) {
  auto document = testing::open_test_page({.content = "BT /F1 12 Tf 100 100 Td (Page text) Tj ET"});
  auto answer = redaction_blocked(*document, 0, {0, 0, 1, 1});
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(*answer);
  auto missing = redaction_blocked(*document, 1, {0, 0, 1, 1});
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().display(), "страница 2 не существует (в документе 1)");
}

TEST(DisplayedAreaToPage, FollowsThePageRotation) {
  struct Case {
    int rotation;
    PdfRect expected;
  };
  // A 600 x 800 page with its visible area at (10, 20); the area x 0, y 0,
  // width 0.5, height 0.25 of the page as displayed.
  const Case cases[] = {
      {0, {10, 20, 310, 220}},
      {90, {10 + 600 - 150, 20, 10 + 600, 20 + 400}},
      {180, {10 + 600 - 300, 20 + 800 - 200, 10 + 600, 20 + 800}},
      {270, {10, 20 + 800 - 400, 10 + 150, 20 + 800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    const PageFrame frame{{10, 20}, 600, 800, c.rotation};
    const PdfRect rect = displayed_area_to_page(frame, {0, 0, 0.5f, 0.25f});
    EXPECT_FLOAT_EQ(rect.left, c.expected.left);
    EXPECT_FLOAT_EQ(rect.bottom, c.expected.bottom);
    EXPECT_FLOAT_EQ(rect.right, c.expected.right);
    EXPECT_FLOAT_EQ(rect.top, c.expected.top);
  }
  const PdfRect negative = displayed_area_to_page({{0, 0}, 600, 800, 0}, {0.5f, 0.5f, -0.1f, -0.1f});
  EXPECT_FLOAT_EQ(negative.left, negative.right);
  EXPECT_FLOAT_EQ(negative.bottom, negative.top);
}

}  // namespace
}  // namespace tavorin::pdf
