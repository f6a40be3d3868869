/*
 * Exercises add_text and retype_text on blank letter-size test pages, built PDFs and a sample
 * document. Results are checked through rendered pixels, text extracted after saving and
 * reopening, embedded font names and counts in the saved bytes, and matrices and colours read back
 * through PDFium. Most tests need the installed DejaVu Sans family. The refusal tests check both
 * the error message and that the document stays unmarked; the rest check which index each call
 * answers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "compose/save_document.h"
#include "document/page_access.h"
#include "engine/handles.h"
#include "fonts/document_fonts.h"
#include "fonts/font_file_loading.h"
#include "fonts/system_fonts.h"
#include "live_edits/live_edit.h"
#include "live_edits/text_placing.h"
#include "render/page_render.h"
#include "testing/document_probe.h"
#include "testing/font_blobs.h"
#include "testing/open_documents.h"
#include "testing/test_pages.h"

namespace tavorin::pdf {
namespace {

// The prefix of the error for an unreadable file; the junk-font case appends the glyph check's
// reason to it.
const std::string kMalformed = "файл повреждён или не является PDF: ";

// The installed family, found the way the page finds it: through the system
// font list, then read whole as load_font reads it.
TextFont system_font(const std::string& family) {
  // Uses the first scanned entry with exactly this family name that loads; entries that fail to
  // load are skipped. If none loads, the empty font returned makes add_text refuse an empty font
  // file.
  for (const auto& entry : fonts::scan_system_fonts()) {
    if (entry.name != family) continue;
    auto loaded = fonts::load_font_file(entry.path);
    if (loaded) return {loaded->name, std::move(loaded->bytes)};
  }
  ADD_FAILURE() << family << " is not installed";
  return {};
}

// A synthetic font holding only a Latin character map, used where letters outside it must be
// refused.
TextFont latin_only_font() { return {"Latin", testing::make_font({{"cmap", testing::latin_cmap()}})}; }

// Saves in its own scope so the lock is released before the bytes are opened again.
std::unique_ptr<OwnedDocument> reopen_saved(const OwnedDocument& document) {
  BufferWriter writer;
  {
    PdfiumLock lock;
    auto saved = save_document_to_writer(lock, document.loaded(), writer);
    EXPECT_TRUE(saved.has_value());
  }
  return testing::open_pdf_bytes(std::move(writer.bytes()));
}

// Counts pixels whose first byte is below 128, stepping four bytes a pixel; a failed render counts
// 0 through the bitmap check in the loop condition.
int inked_pixels(const OwnedDocument& document) {
  auto bitmap = render_page_bitmap(document, 0, WidthRequest{306});
  EXPECT_TRUE(bitmap.has_value());
  int inked = 0;
  for (std::size_t i = 0; bitmap && i < bitmap->pixels.size(); i += 4) {
    if (bitmap->pixels[i] < 128) ++inked;
  }
  return inked;
}

std::string display(const std::expected<std::uint32_t, CoreError>& result) {
  return result ? std::to_string(*result) : result.error().display();
}

// Pixels not white between two heights of a letter-size page drawn 306
// pixels wide (half a pixel a point), heights in points from the bottom.
int inked_between(const OwnedDocument& document, float bottom_pt, float top_pt) {
  auto bitmap = render_page_bitmap(document, 0, WidthRequest{306});
  EXPECT_TRUE(bitmap.has_value());
  if (!bitmap) return 0;
  // Two points a pixel and row 0 at the page's top: a band of 580 to 640 pt maps to rows 76 up to
  // 106.
  const std::size_t first_row = static_cast<std::size_t>((792 - top_pt) / 2);
  const std::size_t last_row = static_cast<std::size_t>((792 - bottom_pt) / 2);
  int inked = 0;
  // Rows past the bitmap's height are skipped, so a band reaching below the page is cut short.
  for (std::size_t row = first_row; row < last_row && row < bitmap->height; ++row) {
    for (std::size_t x = 0; x < bitmap->width; ++x) {
      if (bitmap->pixels[(row * bitmap->width + x) * 4] < 128) ++inked;
    }
  }
  return inked;
}

std::size_t count_of(const std::vector<std::uint8_t>& bytes, std::string_view what) {
  std::size_t count = 0;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // The search resumes one byte after each hit, so overlapping matches are counted too.
  for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// One embedded font named as a cut of `name`: a subset tag of six capital
// letters and "+" before it.
void expect_one_embedded_cut_of(const std::vector<DocumentFont>& fonts, const std::string& name) {
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_TRUE(fonts[0].embedded);
  const std::string& found = fonts[0].name;
  // Six tag letters and "+" add 7 characters: "DejaVuSans" (10) must appear as a 17-character
  // name.
  ASSERT_EQ(found.size(), name.size() + 7) << found;
  EXPECT_TRUE(std::all_of(found.begin(), found.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; }))
      << found;
  EXPECT_EQ(found.substr(6), "+" + name);
}

TEST(TextPlacing, CyrillicTextInASystemFontIsDrawnEmbeddedAndExtractedBack) {
  const TextFont dejavu = system_font("DejaVu Sans");
  auto document = testing::open_test_page({});
  ASSERT_TRUE(document);
  const int blank = inked_pixels(*document);
  // The blank page has no objects, so the first text answers index 0.
  EXPECT_EQ(display(add_text(*document, 0, "Привет, мир", dejavu, 24, 72, 700, {0, 0, 0})), "0");
  EXPECT_TRUE(document->edited());
  EXPECT_GT(inked_pixels(*document), blank + 100);

  auto saved = reopen_saved(*document);
  EXPECT_NE(testing::page_text(*saved, 0).find("Привет, мир"), std::string::npos)
      << testing::page_text(*saved, 0);
  // The regular face, not the bold one that sorts first among DejaVu Sans files.
  expect_one_embedded_cut_of(list_document_fonts(*saved, 1), "DejaVuSans");
}

TEST(TextPlacing, TextsInOneFontShareOneEmbeddedCutHoldingOnlyTheirCharacters) {
  const TextFont dejavu = system_font("DejaVu Sans");
  auto document = testing::open_test_page({});
  ASSERT_TRUE(document);
  // The byte size of the untouched page saved, used as the baseline for what the texts add.
  const std::size_t blank = testing::saved_bytes(*document).size();
  ASSERT_EQ(display(add_text(*document, 0, "Привет, мир 0123456789", dejavu, 12, 72, 700, {0, 0, 0})), "0");
  // The nine further texts use only characters of the first one, so each answers its own index, 1
  // to 9, and needs no new cut.
  for (int i = 1; i < 10; ++i) {
    const std::string text = "мир " + std::to_string(i * 111);
    ASSERT_EQ(display(add_text(*document, 0, text, dejavu, 12, 72, 700 - 20.0f * i, {0, 0, 0})),
              std::to_string(i));
  }
  const auto saved = testing::saved_bytes(*document);
  // A single FontFile2 stream means all ten texts share one embedded font program.
  EXPECT_EQ(count_of(saved, "/FontFile2"), 1u);
  // Growth under a twentieth of the whole font file shows a subset was embedded, not the full
  // file.
  EXPECT_LT(saved.size() - blank, dejavu.bytes.size() / 20) << "font file " << dejavu.bytes.size();

  auto reopened = testing::open_pdf_bytes(saved);
  ASSERT_TRUE(reopened);
  const std::string text = testing::page_text(*reopened, 0);
  EXPECT_NE(text.find("Привет, мир 0123456789"), std::string::npos) << text;
  EXPECT_NE(text.find("мир 999"), std::string::npos) << text;
  expect_one_embedded_cut_of(list_document_fonts(*reopened, 1), "DejaVuSans");
}

TEST(TextPlacing, NewCharactersGrowTheCutAndEveryTextStillShows) {
  const TextFont dejavu = system_font("DejaVu Sans");
  auto document = testing::open_test_page({});
  ASSERT_TRUE(document);
  ASSERT_TRUE(add_text(*document, 0, "AAAA", dejavu, 24, 72, 600, {0, 0, 0}));
  // Ж is not in the cut made for "AAAA", so a second cut is made; both bands must still show ink.
  ASSERT_TRUE(add_text(*document, 0, "ЖЖЖЖ", dejavu, 24, 72, 300, {0, 0, 0}));
  EXPECT_GT(inked_between(*document, 580, 640), 100);
  EXPECT_GT(inked_between(*document, 280, 340), 100);

  const auto saved = testing::saved_bytes(*document);
  EXPECT_EQ(count_of(saved, "/FontFile2"), 2u);  // the first cut stays with the first text
  auto reopened = testing::open_pdf_bytes(saved);
  ASSERT_TRUE(reopened);
  EXPECT_GT(inked_between(*reopened, 580, 640), 100);
  EXPECT_GT(inked_between(*reopened, 280, 340), 100);
}

TEST(TextPlacing, PlacedTextRetypedOrChangedWithNewCharactersShowsThem) {
  const TextFont dejavu = system_font("DejaVu Sans");
  auto document = testing::open_test_page({});
  ASSERT_TRUE(document);
  ASSERT_EQ(display(add_text(*document, 0, "aaaa", dejavu, 24, 72, 600, {0, 0, 0})), "0");
  ASSERT_EQ(display(add_text(*document, 0, "bbbb", dejavu, 24, 72, 300, {0, 0, 0})), "1");

  // Retyped in the same font with letters no text had: the page swaps the lines.
  auto retyped = retype_text(*document, 0, 0, "ЖЖЖЖ", dejavu);
  ASSERT_TRUE(retyped) << retyped.error().display();
  // Hiding object 0 and unhiding the retyped copy brings it back to object 0's place, so the 580
  // to 640 band is inked by ЖЖЖЖ.
  ASSERT_TRUE(edit_page_object(*document, 0, 0, SetHiddenOp{true}));
  ASSERT_TRUE(edit_page_object(*document, 0, *retyped, SetHiddenOp{false}));
  EXPECT_GT(inked_between(*document, 580, 640), 100);

  // Changed in place: the object keeps its index, and the new letters show.
  ASSERT_TRUE(edit_page_object(*document, 0, 1, SetTextOp{"ФФФФ"}));
  EXPECT_GT(inked_between(*document, 280, 340), 100);
  // Letters the font file itself lacks are refused as for any text.
  EXPECT_EQ(edit_page_object(*document, 0, 1, SetTextOp{"漢字"}).error().display(),
            "в шрифте этого текста нет таких знаков: его можно набрать заново другим шрифтом");

  auto reopened = testing::open_pdf_bytes(testing::saved_bytes(*document));
  ASSERT_TRUE(reopened);
  const std::string text = testing::page_text(*reopened, 0);
  EXPECT_NE(text.find("ЖЖЖЖ"), std::string::npos) << text;
  EXPECT_NE(text.find("ФФФФ"), std::string::npos) << text;
  // bbbb must be gone from the saved text, replaced in place by ФФФФ.
  EXPECT_EQ(text.find("bbbb"), std::string::npos) << text;
  EXPECT_GT(inked_between(*reopened, 280, 340), 100);
}

TEST(TextPlacing, AddTextAnswersTheNewObjectsIndexAndPaintsItsColour) {
  auto document = testing::open_built_pdf(testing::mixed_objects_pdf());
  ASSERT_TRUE(document);
  // The built page holds four objects, so the new text answers 4 and can be read back at that
  // index.
  EXPECT_EQ(display(add_text(*document, 0, "Red", system_font("DejaVu Sans"), 12, 10, 20, {255, 0, 0})), "4");
  PdfiumLock lock;
  const PdfiumApi& api = document->loaded().api();
  auto page = open_page(lock, document->loaded(), 0);
  ASSERT_TRUE(page);
  FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page->get(), 4);
  unsigned r = 0, g = 0, b = 0, a = 0;
  ASSERT_TRUE(api.FPDFPageObj_GetFillColor(object, &r, &g, &b, &a));
  EXPECT_EQ(std::vector<unsigned>({r, g, b, a}), std::vector<unsigned>({255, 0, 0, 255}));
  float left = 0, bottom = 0, right = 0, top = 0;
  ASSERT_TRUE(api.FPDFPageObj_GetBounds(object, &left, &bottom, &right, &top));
  // The bounds' lower-left corner lands on the requested (10, 20) on this unrotated page.
  EXPECT_NEAR(left, 10, 0.5);
  EXPECT_NEAR(bottom, 20, 0.5);
}

TEST(TextPlacing, TextOnARotatedPageIsTurnedToReadUpright) {
  auto document = testing::open_test_page({.rotate = 90});
  ASSERT_TRUE(document);
  ASSERT_EQ(display(add_text(*document, 0, "Up", system_font("DejaVu Sans"), 12, 30, 40, {0, 0, 0})), "0");
  PdfiumLock lock;
  const PdfiumApi& api = document->loaded().api();
  auto page = open_page(lock, document->loaded(), 0);
  FS_MATRIX m{};
  ASSERT_TRUE(api.FPDFPageObj_GetMatrix(api.FPDFPage_GetObject(page->get(), 0), &m));
  // On a page rotated 90 degrees, a near 0 and b near 1 show the text's matrix turned a quarter.
  EXPECT_NEAR(m.a, 0, 1e-4);
  EXPECT_NEAR(m.b, 1, 1e-4);  // a quarter turn counter-clockwise in page space
}

TEST(TextPlacing, RefusalsBeforeAnyChangeLeaveTheDocumentUnmarked) {
  const TextFont latin = latin_only_font();
  struct Case {
    std::string text;
    TextFont font;
    float size;
    std::string error;
  };
  // The cases follow the order of the checks. "" with size 0 reports the empty text, and size 0 is
  // caught before any font check. "абба вб\n" lists each missing letter once, in first-seen order
  // with white space ignored: абв.
  const Case cases[] = {
      {"", latin, 0, "пустая надпись"},
      {"a", latin, 0, "кегль должен быть больше нуля"},
      {"a", latin, -3, "кегль должен быть больше нуля"},
      {"a", latin, INFINITY, "кегль должен быть больше нуля"},
      {"a", latin, 3e38f, "кегль слишком велик"},
      {"a", {"Пустой", {}}, 12, "файл шрифта «Пустой» пуст"},
      {"абба вб\n", latin, 12, "в шрифте «Latin» нет знаков: абв"},
      {"a", {"Junk", {1, 2, 3}}, 12, kMalformed + "в шрифте нет таблицы знаков"},
      // The engine would cut the text at U+0000 without a word.
      {std::string("a\0b", 3), latin, 12, "в тексте есть знак U+0000, его нельзя записать в документ"},
  };
  // A fresh document per case, so edited() reflects only that one refusal.
  for (const auto& c : cases) {
    auto document = testing::open_test_page({});
    ASSERT_TRUE(document);
    EXPECT_EQ(display(add_text(*document, 0, c.text, c.font, c.size, 0, 0, {0, 0, 0})), c.error) << c.text;
    EXPECT_FALSE(document->edited()) << c.text;
  }
}

TEST(TextPlacing, AMissingPageIsAnsweredAfterTheDocumentIsMarked) {
  auto document = testing::open_test_page({});
  ASSERT_TRUE(document);
  // Page index 1 on a one-page document; the message counts pages from 1.
  EXPECT_EQ(display(add_text(*document, 1, "a", system_font("DejaVu Sans"), 12, 0, 0, {0, 0, 0})),
            "страница 2 не существует (в документе 1)");
  EXPECT_TRUE(document->edited());
}

// The first text object of the first page of a real document.
std::uint32_t first_text_object(OwnedDocument& document, FS_MATRIX* matrix) {
  PdfiumLock lock;
  const PdfiumApi& api = document.loaded().api();
  auto page = open_page(lock, document.loaded(), 0);
  // Walks the objects until GetObject answers null; type 1 is a text object, whose matrix is
  // copied out for the caller.
  for (int i = 0;; ++i) {
    FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page->get(), i);
    if (!object) break;
    if (api.FPDFPageObj_GetType(object) == 1) {
      api.FPDFPageObj_GetMatrix(object, matrix);
      return static_cast<std::uint32_t>(i);
    }
  }
  ADD_FAILURE() << "no text object";
  return 0;
}

TEST(TextPlacing, RetypeTextReplacesALineOfARealDocument) {
  auto document = testing::open_fixture("minimal-document.pdf");
  ASSERT_TRUE(document);
  FS_MATRIX old_matrix{};
  const std::uint32_t old_index = first_text_object(*document, &old_matrix);
  const std::string before = testing::page_text(*document, 0);
  ASSERT_NE(before.find("Lorem ipsum"), std::string::npos);

  auto retyped =
      retype_text(*document, 0, old_index, "Съешь же ещё этих мягких булок", system_font("DejaVu Sans"));
  ASSERT_TRUE(retyped) << retyped.error().display();
  EXPECT_TRUE(document->edited());
  {
    PdfiumLock lock;
    const PdfiumApi& api = document->loaded().api();
    auto page = open_page(lock, document->loaded(), 0);
    // The answered index is the page's last object, after the untouched original.
    EXPECT_EQ(*retyped, static_cast<std::uint32_t>(api.FPDFPage_CountObjects(page->get()) - 1));
    FS_MATRIX m{};
    ASSERT_TRUE(
        api.FPDFPageObj_GetMatrix(api.FPDFPage_GetObject(page->get(), static_cast<int>(*retyped)), &m));
    // a, d and e match the old line; only f moves, by the 100000-point hidden offset.
    EXPECT_FLOAT_EQ(m.a, old_matrix.a);
    EXPECT_FLOAT_EQ(m.d, old_matrix.d);
    EXPECT_FLOAT_EQ(m.e, old_matrix.e);
    EXPECT_FLOAT_EQ(m.f, old_matrix.f + 100000);
  }
  // The page swaps the two lines with setHidden edits.
  ASSERT_TRUE(edit_page_object(*document, 0, old_index, SetHiddenOp{true}));
  ASSERT_TRUE(edit_page_object(*document, 0, *retyped, SetHiddenOp{false}));
  auto saved = reopen_saved(*document);
  const std::string after = testing::page_text(*saved, 0);
  EXPECT_NE(after.find("Съешь же ещё этих мягких булок"), std::string::npos) << after.substr(0, 300);
}

TEST(TextPlacing, RetypeRefusesObjectsItCannotSetAgainWithoutMarking) {
  auto document = testing::open_built_pdf(testing::mixed_objects_pdf());
  ASSERT_TRUE(document);
  const TextFont dejavu = system_font("DejaVu Sans");
  // In turn: object 1 is not text, object 4 is past the end, page 4 does not exist, and the text
  // is empty. None of these marks the document; the valid retype of object 0 then answers 4 and
  // marks it.
  EXPECT_EQ(display(retype_text(*document, 0, 1, "x", dejavu)),
            "набрать заново можно только текстовый объект");
  EXPECT_EQ(display(retype_text(*document, 0, 4, "x", dejavu)), "на странице нет объекта 4");
  EXPECT_EQ(display(retype_text(*document, 3, 0, "x", dejavu)), "страница 4 не существует (в документе 1)");
  EXPECT_EQ(display(retype_text(*document, 0, 0, "", dejavu)), "пустая надпись");
  EXPECT_FALSE(document->edited());
  EXPECT_EQ(display(retype_text(*document, 0, 0, "Hi", dejavu)), "4");
  EXPECT_TRUE(document->edited());
}

}  // namespace
}  // namespace tavorin::pdf
