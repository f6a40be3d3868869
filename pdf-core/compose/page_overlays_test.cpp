/*
 * Checks that overlays written into a saved file as an incremental update look like the same
 * overlays drawn by the engine, that append_to leaves a file it cannot follow unchanged, and how
 * helvetica_bytes encodes text. A five-page document with varied page layouts gets stamps, markups
 * and page numbers by both routes, and the renders are compared pixel by pixel with a tolerance
 * for anti-aliasing. The helpers build the document, the stamp picture and the plan, and count the
 * pixels that differ between two renders.
 */
#include "compose/page_overlays.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "compose/apply_edit_plan.h"
#include "compose/save_document.h"
#include "document/open_file.h"
#include "signature/extracted_signature.h"
#include "testing/open_documents.h"
#include "testing/pdf_builder.h"
#include "testing/peer_readers.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;
using testing::PdfBuilder;

// Pages laid out in the ways a saved file may hold them: resources of the
// page's own with a font dictionary given by reference, resources shared by
// reference, resources inherited from the page tree, content as an inline
// array, as an array object, missing, content leaving its state changed,
// a turned page with a shifted crop box, and a font already named as the
// overlays would name theirs.
std::string varied_document() {
  // The catalog and page tree are reserved first because each page names the tree as its parent
  // before the tree's own text, which needs the kids, can be set.
  PdfBuilder pdf;
  const int catalog = pdf.reserve();
  const int tree = pdf.reserve();
  const int helvetica =
      pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  const int courier =
      pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>");
  const int fonts = pdf.add(fmt::format("<< /F1 {} 0 R >>", helvetica));
  const int shared = pdf.add(fmt::format("<< /Font << /F1 {} 0 R >> >>", helvetica));
  const std::string text = "BT /F1 24 Tf 72 600 Td (Body text) Tj ET";
  std::vector<int> kids;
  // Each call appends to `kids`, so the order of these calls is the page order of the document.
  auto page = [&](std::string entries) {
    kids.push_back(
        pdf.add(fmt::format("<< /Type /Page /Parent {} 0 R /MediaBox [0 0 612 792] {} >>", tree, entries)));
  };
  // Page 0: resources of its own, with the font dictionary given by reference.
  page(fmt::format("/Resources << /Font {} 0 R >> /Contents {} 0 R", fonts, pdf.add_stream(text)));
  // Page 1: resources shared by reference; its first stream opens `q` and scales by 2 without
  // closing it, so the overlay is only drawn unscaled if the update closes that state before
  // drawing.
  page(fmt::format("/Resources {} 0 R /Contents [{} 0 R {} 0 R]", shared, pdf.add_stream("q 2 0 0 2 0 0 cm"),
                   pdf.add_stream(text)));
  // Page 2: content as an array object and no resources of its own, so it inherits the tree's /F1.
  page(fmt::format("/Contents {} 0 R", pdf.add(fmt::format("[{} 0 R]", pdf.add_stream(text)))));
  // Page 3: no content, turned 90 degrees, with a crop box that does not start at the origin; with
  // no page streams the overlay is written without a leading `Q`.
  page("/Rotate 90 /CropBox [40 30 600 780]");
  // Page 4 already uses the name TvHelv, so the added Helvetica must take another name (TvHelv1,
  // checked below).
  page(fmt::format("/Resources << /Font << /TvHelv {} 0 R >> >> /Contents {} 0 R", courier,
                   pdf.add_stream("BT /TvHelv 24 Tf 72 600 Td (Courier text) Tj ET")));
  std::string kid_list;
  for (const int kid : kids) kid_list += fmt::format("{} 0 R ", kid);
  pdf.set(tree, fmt::format("<< /Type /Pages /Kids [{}] /Count {} /Resources << /Font << /F1 {} 0 R >> >> >>",
                            kid_list, kids.size(), helvetica));
  pdf.set(catalog, fmt::format("<< /Type /Catalog /Pages {} 0 R >>", tree));
  return pdf.finish(catalog);
}

// A 60 x 20 picture: an opaque dark bar on a transparent ground, with a
// half-transparent red end.
ExtractedSignature banner() {
  // Pixels are appended row by row from the top, four bytes each: 60 x 20 x 4 = 4800 bytes.
  ExtractedSignature picture{{}, 60, 20, 1.0f};
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 60; ++x) {
      const bool bar = y >= 5 && y < 15;
      // The last 15 columns are red. Only rows 5 to 14 have any alpha (128 in the red end, 255
      // elsewhere), so the picture is not opaque and gets a soft mask when written.
      if (x >= 45) {
        picture.rgba.insert(picture.rgba.end(), {220, 20, 20, static_cast<std::uint8_t>(bar ? 128 : 0)});
      } else {
        picture.rgba.insert(picture.rgba.end(), {20, 30, 60, static_cast<std::uint8_t>(bar ? 255 : 0)});
      }
    }
  }
  return picture;
}

EditPlan marked_and_numbered(std::uint32_t pages) {
  EditPlan plan;
  for (std::uint32_t i = 0; i < pages; ++i) {
    plan.pages.push_back({1, i, 0});
    // A watermark-like stamp, turned and translucent, and a plain one.
    plan.stamps.push_back(Stamp{.signature = 7,
                                .page = i,
                                .x = 0.2f,
                                .y = 0.45f,
                                .width = 0.6f,
                                .rotation_deg = 30,
                                .opacity = 0.5f});
    // The second stamp on each page has no opacity given, so each page shows the same picture at
    // two opacities.
    plan.stamps.push_back(Stamp{.signature = 7, .page = i, .x = 0.6f, .y = 0.8f, .width = 0.3f});
    plan.markups.push_back(Markup{MarkupKind::Highlight, i, 0.1f, 0.1f, 0.5f, 0.08f, {255, 200, 0}, 0.4f});
    plan.markups.push_back(Markup{MarkupKind::Underline, i, 0.1f, 0.3f, 0.5f, 0.01f, {0, 0, 255}, 1.0f});
  }
  // The text checked below ("Seite 1 / 5") shows `{n}` replaced by the page number and the other
  // placeholder by the page count.
  plan.numbering = Numbering{.place = NumberPlace::BottomRight,
                             .format = "Seite {n} / {всего}",
                             .start = 1,
                             .from = 0,
                             .to = pages - 1,
                             .size_pt = 14,
                             .margin_pt = 24,
                             .color = {200, 0, 0}};
  return plan;
}

// ASSERT_* in a void helper only returns from the helper, so the calling test carries on after a
// failed assert here.
void apply_to_file(const fs::path& input, const EditPlan& plan, const fs::path& output, OverlayRoute route) {
  const ExtractedSignature picture = banner();
  const StampSignatureMap signatures{{7, &picture}};
  auto opened = open_document_file(input.string(), std::nullopt);
  ASSERT_TRUE(opened.has_value()) << opened.error().display();
  // The output is created or truncated and written through the file descriptor that
  // apply_edit_plan receives.
  const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  std::expected<void, CoreError> result;
  {
    // The lock is held only while the plan is applied and is released before the descriptor is
    // closed.
    PdfiumLock lock;
    result = apply_edit_plan(lock, plan, opened->document->loaded_mut(), signatures, fd, nullptr, route);
  }
  ::close(fd);
  ASSERT_TRUE(result.has_value()) << result.error().display();
}

// Pixels whose colour differs by more than anti-aliasing does.
int differing(const testing::RgbImage& a, const testing::RgbImage& b) {
  // Images of different sizes give -1 rather than a pixel count.
  if (a.width != b.width || a.height != b.height) return -1;
  int count = 0;
  // Three bytes per pixel; a pixel counts once however many of its channels differ by more than
  // 48.
  for (std::size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
    for (int c = 0; c < 3; ++c) {
      if (std::abs(a.rgb[i + c] - b.rgb[i + c]) > 48) {
        ++count;
        break;
      }
    }
  }
  return count;
}

TEST(PageOverlays, WrittenIntoTheSavedFileTheyShowAsTheEngineDrawsThem) {
  testing::TempDir dir;
  testing::write_file(dir / "in.pdf", varied_document());
  const EditPlan plan = marked_and_numbered(5);
  apply_to_file(dir / "in.pdf", plan, dir / "update.pdf", OverlayRoute::SavedFile);
  apply_to_file(dir / "in.pdf", plan, dir / "engine.pdf", OverlayRoute::Engine);

  // Written under names no page used (the saved file packs its objects:
  // qpdf writes them out one by one).
  const std::string update = testing::qpdf_readable(dir / "update.pdf");
  // free_name tried "TvHelv", found it taken on page 4, and moved on to suffix 1.
  EXPECT_NE(update.find("/TvHelv1 "), std::string::npos);
  // Ten stamps of one picture at two opacities: two images, each with its mask.
  const auto images_in = [](const std::string& text) {
    std::size_t images = 0;
    for (auto at = text.find("/Subtype /Image"); at != std::string::npos;
         at = text.find("/Subtype /Image", at + 1)) {
      ++images;
    }
    return images;
  };
  // Five pages with two stamps each give ten stamps, but the file gains only four image objects:
  // one picture per opacity, each with its mask.
  EXPECT_EQ(images_in(update) - images_in(testing::qpdf_readable(dir / "in.pdf")), 4u);
  EXPECT_EQ(testing::qpdf_problems(dir / "update.pdf"), "");
  EXPECT_EQ(testing::poppler_complaints(dir / "update.pdf"), "");
  const std::string text = testing::text_with_poppler(dir / "update.pdf");
  // "Courier text" comes from page 4, whose own TvHelv must still show Courier after the update.
  for (const char* label : {"Seite 1 / 5", "Seite 3 / 5", "Seite 5 / 5", "Courier text"}) {
    EXPECT_NE(text.find(label), std::string::npos) << label;
  }
  using Render = std::function<std::optional<testing::RgbImage>(const fs::path&, int)>;
  const Render renders[] = {
      [](const fs::path& pdf, int page) { return testing::render_with_engine(pdf, page, 48); },
      [](const fs::path& pdf, int page) { return testing::render_with_poppler(pdf, page, 48); }};
  // Both renderers are compared, so the update has to show the same to more than one reader, not
  // just to the engine that wrote the reference.
  for (int page = 0; page < 5; ++page) {
    SCOPED_TRACE(page);
    for (const Render& render : renders) {
      const auto ours = render(dir / "update.pdf", page);
      const auto engine = render(dir / "engine.pdf", page);
      const auto plain = render(dir / "in.pdf", page);
      ASSERT_TRUE(ours && engine && plain);
      // At most 12 pixels may differ from the engine-drawn file, and more than 100 must differ
      // from the input, which shows the overlays were drawn at all.
      EXPECT_LE(differing(*ours, *engine), 12);
      EXPECT_GT(differing(*ours, *plain), 100);
    }
  }
}

// The engine's drawing of overlays stands in when a saved file cannot take
// the update: both show the same.
TEST(PageOverlays, DrawnByTheEngineTheyShowAsWrittenIntoTheFile) {
  testing::TempDir dir;
  const std::string pdf = varied_document();
  // All five pages share one picture pointer, so the update writes that image once.
  auto picture = std::make_shared<const OverlayPicture>([] {
    const ExtractedSignature drawn = banner();
    return OverlayPicture{drawn.width, drawn.height, drawn.rgba};
  }());
  PageOverlays overlays;
  for (std::uint32_t page = 0; page < 5; ++page) {
    // Alpha 140 makes the update add a graphics state, named from TvA140, with a fill opacity of
    // 140 / 255, about 0.549.
    overlays.add(page, OverlayRectangle{{60, 100, 400, 160}, {0, 160, 80}, 140});
    // The text is ASCII, so its Helvetica codes are the same bytes; with no font it is drawn in
    // Helvetica.
    overlays.add(page, OverlayText{u"Nr. 7", "Nr. 7", 18, {0, 0, 200}, {1, 0, 0, 1, 300, 60}});
    overlays.add(page, OverlayImage{picture, {180, 104, -60, 90, 250, 400}});
  }
  // With `drawn` the engine draws the overlays before saving; otherwise the engine saves the plain
  // document and the overlays are appended to the saved bytes for five pages.
  auto save = [&](const fs::path& path, bool drawn) {
    auto opened = testing::open_built_pdf(pdf);
    ASSERT_TRUE(opened);
    PdfiumLock lock;
    LoadedDocument& document = opened->loaded_mut();
    if (drawn) {
      ASSERT_TRUE(overlays.draw(lock, document).has_value());
    }
    BufferWriter buffer;
    ASSERT_TRUE(save_document_to_writer(lock, document, buffer).has_value());
    if (!drawn) {
      ASSERT_TRUE(overlays.append_to(buffer.bytes(), 5));
    }
    testing::write_file(path, std::string(buffer.bytes().begin(), buffer.bytes().end()));
  };
  save(dir / "update.pdf", false);
  save(dir / "drawn.pdf", true);
  testing::write_file(dir / "plain.pdf", pdf);
  for (int page = 0; page < 5; ++page) {
    SCOPED_TRACE(page);
    const auto ours = testing::render_with_engine(dir / "update.pdf", page, 48);
    const auto engine = testing::render_with_engine(dir / "drawn.pdf", page, 48);
    const auto plain = testing::render_with_engine(dir / "plain.pdf", page, 48);
    ASSERT_TRUE(ours && engine && plain);
    EXPECT_LE(differing(*ours, *engine), 12);
    EXPECT_GT(differing(*engine, *plain), 300);
  }
}

TEST(PageOverlays, AFileTheWriterCannotFollowIsLeftAsItIs) {
  PageOverlays overlays;
  overlays.add(0, OverlayRectangle{{10, 10, 50, 50}, {0, 0, 0}, 255});
  // The first text is not read as a PDF at all; the second ends in a cross-reference stream, which
  // the writer does not read.
  const std::string cases[] = {
      "not a pdf at all",
      // A cross-reference stream, which the writer does not read.
      "%PDF-1.7\n1 0 obj\n<< /Type /XRef /Size 2 /W [1 2 1] /Length 0 >>\nstream\n\nendstream\nendobj\n"
      "startxref\n9\n%%EOF\n",
  };
  for (const std::string& text : cases) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    const auto before = bytes;
    EXPECT_FALSE(overlays.append_to(bytes, 1));
    EXPECT_EQ(bytes, before);
  }
  // The page count must match what the file holds.
  PdfBuilder pdf;
  const int catalog = pdf.reserve();
  const int tree = pdf.reserve();
  const int page = pdf.add(fmt::format("<< /Type /Page /Parent {} 0 R /MediaBox [0 0 100 100] >>", tree));
  pdf.set(tree, fmt::format("<< /Type /Pages /Kids [{} 0 R] /Count 1 >>", page));
  pdf.set(catalog, fmt::format("<< /Type /Catalog /Pages {} 0 R >>", tree));
  const std::string one_page = pdf.finish(catalog);
  std::vector<std::uint8_t> bytes(one_page.begin(), one_page.end());
  // The file holds one page, so a count of 2 fails the page check and the bytes keep their size; a
  // count of 1 then lets the update be appended.
  EXPECT_FALSE(overlays.append_to(bytes, 2));
  EXPECT_EQ(bytes.size(), one_page.size());
  EXPECT_TRUE(overlays.append_to(bytes, 1));
  EXPECT_GT(bytes.size(), one_page.size());
}

TEST(PageOverlays, HelveticaBytesAreLatinOneOutsideTheCodesWinAnsiSpendsOnOtherLetters) {
  EXPECT_EQ(helvetica_bytes(u"Page 7 / 9"), "Page 7 / 9");
  // Latin-1 letters keep their code points as single bytes: U+00E4 becomes 0xE4.
  EXPECT_EQ(helvetica_bytes(u"Seite \u00E4\u00FF"), "Seite \xE4\xFF");
  EXPECT_FALSE(helvetica_bytes(u"\u0421\u0442\u0440. 1"));  // Cyrillic
  // Codes 0x80 to 0x9F are refused, since WinAnsi puts other characters there.
  EXPECT_FALSE(helvetica_bytes(u"a\u0085b"));               // WinAnsi's ellipsis, not Latin-1's control
  // A tab is not printable, so the whole text is refused.
  EXPECT_FALSE(helvetica_bytes(u"a\tb"));
}

}  // namespace
}  // namespace tavorin::pdf
