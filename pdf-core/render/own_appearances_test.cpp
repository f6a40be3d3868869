// A large form's pages are drawn from their own appearance streams until the
// engine's form is needed, with the picture the form layer gives, and its
// fields can still be filled; a small form is drawn with the form layer.
#include "render/own_appearances.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "document/open_file.h"
#include "forms/form_field_listing.h"
#include "forms/form_fills.h"
#include "render/page_render.h"
#include "testing/form_pdf.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

std::unique_ptr<OwnedDocument> open_form(const testing::TempDir& dir, const std::string& pdf) {
  testing::write_file(dir / "form.pdf", pdf);
  auto opened = open_document_file((dir / "form.pdf").string(), std::nullopt);
  EXPECT_TRUE(opened.has_value());
  return opened ? std::move(opened->document) : nullptr;
}

// How many channel values of two pictures of one size differ by more than a step.
std::size_t differing(const RenderedBitmap& a, const RenderedBitmap& b) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) count += std::abs(a.pixels[i] - b.pixels[i]) > 8;
  return count;
}

TEST(OwnAppearances, ALargeFormIsDrawnWithoutBuildingItsFormAndStillFills) {
  // 100 pages of 66 widgets: far above the size where the form is built only when needed.
  const int fields = 6000;
  ASSERT_GE(66u * 100u, kLargeFormWidgets);
  testing::TempDir dir;
  const std::string pdf = testing::make_large_form_pdf(fields);
  auto drawn_alone = open_form(dir, pdf);
  auto with_form = open_form(dir, pdf);
  ASSERT_TRUE(drawn_alone && with_form);

  for (const std::uint32_t page : {0u, 57u, 99u}) {
    auto own = render_page_bitmap(*drawn_alone, page, WidthRequest{612});
    ASSERT_TRUE(own.has_value());
    EXPECT_FALSE(drawn_alone->loaded().form_built()) << "page " << page;
    // The same page through the engine's form layer, the form built first.
    {
      PdfiumLock lock;
      ASSERT_NE(with_form->loaded().form(), nullptr);
    }
    auto layered = render_page_bitmap(*with_form, page, WidthRequest{612});
    ASSERT_TRUE(layered.has_value());
    ASSERT_EQ(own->pixels.size(), layered->pixels.size());
    EXPECT_EQ(differing(*own, *layered), 0u) << "page " << page;
    // Fields are there to see: text, ticks and combo boxes make dark pixels.
    std::size_t dark = 0;
    for (std::size_t i = 0; i < own->pixels.size(); i += 4) dark += own->pixels[i] < 128;
    EXPECT_GT(dark, 1000u) << "page " << page;
  }

  // Filling builds the form, and the fill lands; pages are drawn with the form layer from then on.
  PdfiumLock lock;
  LoadedDocument& document = drawn_alone->loaded_mut();
  const std::vector<FieldFill> fills{{"f1", "filled later"}, {"f5991", "on the last page"}};
  ASSERT_TRUE(apply_form_fills(lock, document, fills).has_value());
  EXPECT_TRUE(document.form_built());
  const auto listed = list_form_fields_by_engine(lock, document, 3);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[1].name, "f1");
  EXPECT_EQ(listed[1].value, "filled later");
}

TEST(OwnAppearances, ALargeFormWithoutAppearancesIsDrawnFromItsPageAlone) {
  // 100 pages of 60 text fields without appearances in a form that asks readers to draw them.
  testing::TempDir dir;
  const std::string pdf = testing::make_bare_form_pdf(6000);
  auto drawn_alone = open_form(dir, pdf);
  auto with_form = open_form(dir, pdf);
  ASSERT_TRUE(drawn_alone && with_form);
  {
    PdfiumLock lock;
    ASSERT_NE(with_form->loaded().form(), nullptr);
  }
  for (const std::uint32_t page : {0u, 99u}) {
    auto own = render_page_bitmap(*drawn_alone, page, WidthRequest{612});
    ASSERT_TRUE(own.has_value());
    EXPECT_FALSE(drawn_alone->loaded().form_built()) << "page " << page;
    auto layered = render_page_bitmap(*with_form, page, WidthRequest{612});
    ASSERT_TRUE(layered.has_value());
    ASSERT_EQ(own->pixels.size(), layered->pixels.size());
    EXPECT_EQ(differing(*own, *layered), 0u) << "page " << page;
    // The answers of even fields are drawn: dark text in the light boxes.
    std::size_t dark = 0;
    for (std::size_t i = 0; i < own->pixels.size(); i += 4) dark += own->pixels[i] < 128;
    EXPECT_GT(dark, 500u) << "page " << page;
  }
}

TEST(OwnAppearances, ASmallFormIsDrawnWithTheFormLayer) {
  testing::TempDir dir;
  auto document = open_form(dir, testing::make_form_pdf());
  ASSERT_TRUE(document);
  ASSERT_FALSE(document->loaded().form_built());
  ASSERT_TRUE(render_page_bitmap(*document, 0, WidthRequest{300}).has_value());
  EXPECT_TRUE(document->loaded().form_built());
}

}  // namespace
}  // namespace tavorin::pdf
