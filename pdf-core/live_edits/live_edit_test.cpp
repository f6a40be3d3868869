/*
 * Tests for edit_page_object and edit_page_objects on built test pages and fixture files. The
 * LiveEdit fixture builds testing::mixed_objects_pdf() anew for each test and checks every change
 * two ways: against the object records from describe_object_at and list_page_objects, and against
 * the rendered pixels of the page. Round trips move or hide an object and take the change back,
 * expecting no differing pixels. Failure cases expect an Unsupported error with its exact message
 * and an unchanged page. The later suites save to bytes and reopen, and compare live text edits in
 * fonts without a space with the same change saved from a plan.
 */
#include "live_edits/live_edit.h"

#include <cmath>
#include <limits>
#include <string>
#include <tuple>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "compose/save_document.h"
#include "compose/save_plan.h"
#include "document/page_access.h"
#include "objects/describe_objects.h"
#include "objects/object_errors.h"
#include "testing/document_probe.h"
#include "testing/open_documents.h"
#include "testing/page_pixels.h"
#include "testing/peer_readers.h"
#include "testing/plan_saving.h"
#include "testing/test_pages.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

// Non-finite values feed the cases where moves, sizes and stroke widths must be refused because
// they are not finite numbers.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Object indices of testing::mixed_objects_pdf().
constexpr std::uint32_t kText = 0;
constexpr std::uint32_t kRectangle = 1;
constexpr std::uint32_t kLine = 2;
constexpr std::uint32_t kPicture = 3;

// SetUp builds a fresh document for every test, so edits made by one test never reach another and
// the object indices below stay true.
struct LiveEdit : ::testing::Test {
  void SetUp() override { document = testing::open_built_pdf(testing::mixed_objects_pdf()); }

  // The outer expected carries a failed lookup and the inner optional an absent object; both are
  // reported as test failures, and a default PageObjectInfo is returned so the test can go on to
  // its own checks.
  PageObjectInfo record(std::uint32_t index) {
    auto info = describe_object_at(*document, 0, index);
    EXPECT_TRUE(info.has_value() && info->has_value());
    return info && *info ? **info : PageObjectInfo{};
  }

  // Reads every object of page 0 with full detail; on failure it reports and returns an empty
  // list, which later size checks then catch.
  std::vector<PageObjectInfo> records() {
    auto infos = list_page_objects(*document, 0, DescriptionDetail::Full);
    EXPECT_TRUE(infos.has_value());
    return infos ? *infos : std::vector<PageObjectInfo>{};
  }

  // The page as drawn now, loaded afresh: only what the document holds.
  testing::PagePixels render() {
    // The lock is held for the whole render because both open_page and the rendering call into
    // PDFium through it.
    PdfiumLock lock;
    auto page = open_page(lock, document->loaded(), 0);
    // Every render in these tests uses the same size, so two renders can be compared pixel by
    // pixel.
    return testing::render_page_pixels(document->loaded().api(), page->get(), 306, 396);
  }

  // A refused edit is no fault of the file: its message alone.
  void expect_error(const std::expected<void, CoreError>& result, const std::string& message) {
    // A failed ASSERT returns only from this helper, as gtest's ASSERT does in any function, so
    // error() below is never read from a value.
    ASSERT_FALSE(result.has_value()) << message;
    EXPECT_EQ(result.error().kind(), CoreErrorKind::Unsupported) << message;
    EXPECT_EQ(result.error().display(), message);
  }

  // Owned by the fixture; the save test replaces it with the reopened copy, so later reads see the
  // saved bytes.
  std::unique_ptr<OwnedDocument> document;
};

// Compares positions and sizes with EXPECT_FLOAT_EQ, which allows only a few units in the last
// place, so it suits pages that were never changed or were saved and reopened; the index field is
// not compared.
void expect_same_records(const std::vector<PageObjectInfo>& a, const std::vector<PageObjectInfo>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].kind, b[i].kind);
    EXPECT_FLOAT_EQ(a[i].x, b[i].x);
    EXPECT_FLOAT_EQ(a[i].y, b[i].y);
    EXPECT_FLOAT_EQ(a[i].width, b[i].width);
    EXPECT_FLOAT_EQ(a[i].height, b[i].height);
    EXPECT_EQ(a[i].text, b[i].text);
    EXPECT_EQ(a[i].fill, b[i].fill);
    EXPECT_EQ(a[i].stroke, b[i].stroke);
    EXPECT_EQ(a[i].stroke_width, b[i].stroke_width);
  }
}

// A move by (5, -2.5) must shift the record by exactly that amount, and the opposite move must
// restore every pixel, showing the move is a plain translation with no drift.
TEST_F(LiveEdit, MoveShiftsTheRecordAndThePixelsAndMovingBackRestoresBoth) {
  const PageObjectInfo before = record(kRectangle);
  const testing::PagePixels drawn_before = render();
  ASSERT_TRUE(edit_page_object(*document, 0, kRectangle, MoveOp{5, -2.5f}).has_value());
  EXPECT_TRUE(document->edited());

  const PageObjectInfo moved = record(kRectangle);
  EXPECT_NEAR(moved.x, before.x + 5, 1e-3);
  EXPECT_NEAR(moved.y, before.y - 2.5, 1e-3);
  EXPECT_GT(testing::differing_pixels(drawn_before, render()), 0);

  ASSERT_TRUE(edit_page_object(*document, 0, kRectangle, MoveOp{-5, 2.5f}).has_value());
  const PageObjectInfo back = record(kRectangle);
  EXPECT_NEAR(back.x, before.x, 1e-3);
  EXPECT_NEAR(back.y, before.y, 1e-3);
  EXPECT_EQ(testing::differing_pixels(drawn_before, render()), 0);
}

// Each of the four object kinds goes through a move and its opposite; position and width must then
// agree within 0.01.
TEST_F(LiveEdit, EveryObjectKindMovesAndReturns) {
  const auto before = records();
  for (std::uint32_t index : {kText, kRectangle, kLine, kPicture}) {
    ASSERT_TRUE(edit_page_object(*document, 0, index, MoveOp{37.25f, 110.5f}).has_value()) << index;
    ASSERT_TRUE(edit_page_object(*document, 0, index, MoveOp{-37.25f, -110.5f}).has_value()) << index;
  }
  const auto after = records();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_NEAR(after[i].x, before[i].x, 0.01) << i;
    EXPECT_NEAR(after[i].y, before[i].y, 0.01) << i;
    EXPECT_NEAR(after[i].width, before[i].width, 0.01) << i;
  }
}

// Hiding must keep the object at its index and of its kind while raising its y by 100000, and
// showing it again must restore both the place and every pixel.
TEST_F(LiveEdit, HidingKeepsTheIndexAndShowingRestoresThePlace) {
  const auto before = records();
  const testing::PagePixels drawn_before = render();
  ASSERT_TRUE(edit_page_object(*document, 0, kPicture, SetHiddenOp{true}).has_value());
  const auto hidden = records();
  ASSERT_EQ(hidden.size(), before.size());
  EXPECT_EQ(hidden[kPicture].index, kPicture);
  EXPECT_EQ(hidden[kPicture].kind, PageObjectKind::Image);
  EXPECT_NEAR(hidden[kPicture].y, before[kPicture].y + 100000, 0.1);
  EXPECT_LT(render().inked_count(), drawn_before.inked_count());

  ASSERT_TRUE(edit_page_object(*document, 0, kPicture, SetHiddenOp{false}).has_value());
  const auto shown = records();
  EXPECT_NEAR(shown[kPicture].x, before[kPicture].x, 0.01);
  EXPECT_NEAR(shown[kPicture].y, before[kPicture].y, 0.01);
  EXPECT_EQ(testing::differing_pixels(drawn_before, render()), 0);
}

// The fill keeps its alpha of 128 in the record, and the stroke width of 7 is read back exactly.
TEST_F(LiveEdit, PaintsAndTextChange) {
  const testing::PagePixels drawn_before = render();
  ASSERT_TRUE(edit_page_object(*document, 0, kRectangle, SetFillOp{{255, 0, 0}, 128}).has_value());
  EXPECT_EQ(record(kRectangle).fill, (ObjectPaint{255, 0, 0, 128}));
  EXPECT_GT(testing::differing_pixels(drawn_before, render()), 0);

  ASSERT_TRUE(edit_page_object(*document, 0, kLine, SetStrokeOp{{0, 128, 0}, 255, 7}).has_value());
  EXPECT_EQ(record(kLine).stroke, (ObjectPaint{0, 128, 0, 255}));
  EXPECT_EQ(record(kLine).stroke_width, 7.0f);

  ASSERT_TRUE(edit_page_object(*document, 0, kText, SetTextOp{"World, 1"}).has_value());
  EXPECT_EQ(record(kText).text, "World, 1");
  // An empty text leaves one space, which draws nothing.
  ASSERT_TRUE(edit_page_object(*document, 0, kText, SetTextOp{""}).has_value());
  // Only checks that the old text is gone; the band below shows that what remains draws nothing.
  EXPECT_NE(record(kText).text, "World, 1");
  const testing::PagePixels blank = render();
  // The band x 30 to 149, y 0 to 59 of the render must hold no ink after the empty text.
  for (int y = 0; y < 60; ++y) {
    for (int x = 30; x < 150; ++x) ASSERT_FALSE(blank.inked(x, y)) << x << "," << y;
  }
}

// A resize to 400 by 25 changes width and height while x and y, the lower-left corner in the
// record, stay where they were.
TEST_F(LiveEdit, ResizeKeepsTheLowerLeftCorner) {
  const PageObjectInfo before = record(kRectangle);
  ASSERT_TRUE(edit_page_object(*document, 0, kRectangle, ResizeOp{400, 25}).has_value());
  const PageObjectInfo after = record(kRectangle);
  EXPECT_NEAR(after.x, before.x, 1e-3);
  EXPECT_NEAR(after.y, before.y, 1e-3);
  EXPECT_NEAR(after.width, 400, 1e-3);
  EXPECT_NEAR(after.height, 25, 1e-3);
}

// Many refused edits run on one document; since each must leave the page as it was, the single
// comparison at the end covers them all.
TEST_F(LiveEdit, BadEditsAnswerTheirErrorAndLeaveThePageAsItWas) {
  const auto before = records();
  const testing::PagePixels drawn_before = render();
  expect_error(edit_page_object(*document, 0, 4, MoveOp{1, 1}), "на странице нет объекта 4");
  // 1u << 31 is 2147483648, and the message prints the whole unsigned value.
  expect_error(edit_page_object(*document, 0, 1u << 31, MoveOp{1, 1}), "на странице нет объекта 2147483648");
  expect_error(edit_page_object(*document, 0, kLine, SetTextOp{"x"}),
               "менять содержимое можно только у текстового объекта");
  expect_error(edit_page_object(*document, 0, kPicture, SetTextOp{"x"}),
               "менять содержимое можно только у текстового объекта");
  // The engine would keep only "Hello".
  expect_error(edit_page_object(*document, 0, kText, SetTextOp{std::string("Hello\0World", 11)}),
               "в тексте есть знак U+0000, его нельзя записать в документ");
  // Helvetica with its standard encoding has no Cyrillic letters.
  expect_error(edit_page_object(*document, 0, kText, SetTextOp{"Мир"}),
               "в шрифте этого текста нет таких знаков: его можно набрать заново другим шрифтом");
  // Each of NaN, +inf and -inf, in either coordinate, is refused with the same message.
  for (auto [dx, dy] : {std::pair{kNaN, 0.0f}, std::pair{0.0f, kInf}, std::pair{-kInf, 1.0f}}) {
    expect_error(edit_page_object(*document, 0, kRectangle, MoveOp{dx, dy}),
                 "сдвиг должен быть конечным числом");
  }
  // The resize message ends with the offending field and value, for example "размер должен быть
  // больше нуля: width = 0" for a zero width.
  for (auto [w, h, named] :
       {std::tuple{0.0f, 10.0f, "width = 0"}, std::tuple{10.0f, -1.0f, "height = -1"},
        std::tuple{kNaN, 10.0f, "width = nan"}, std::tuple{10.0f, kInf, "height = inf"}}) {
    // No fault of the file: the message alone.
    const auto resized = edit_page_object(*document, 0, kRectangle, ResizeOp{w, h});
    ASSERT_FALSE(resized.has_value()) << named;
    EXPECT_EQ(resized.error().display(), std::string("размер должен быть больше нуля: ") + named);
  }
  // A negative, NaN or infinite stroke width is refused.
  for (float width : {-1.0f, kNaN, kInf}) {
    expect_error(edit_page_object(*document, 0, kLine, SetStrokeOp{{0, 0, 255}, 255, width}),
                 "толщина линии должна быть конечным числом не меньше нуля");
  }
  // The page after every refusal must match the records and pixels taken before the first one.
  expect_same_records(records(), before);
  EXPECT_EQ(testing::differing_pixels(drawn_before, render()), 0);
}

// Page index 1 of a one-page document: the message counts pages from 1, and edited() is true
// though nothing changed, because marking comes first.
TEST_F(LiveEdit, TheDocumentIsMarkedEvenWhenTheEditFails) {
  auto no_page = edit_page_object(*document, 1, 0, MoveOp{1, 1});
  ASSERT_FALSE(no_page.has_value());
  EXPECT_EQ(no_page.error().display(), "страница 2 не существует (в документе 1)");
  EXPECT_TRUE(document->edited());
}

// A change made in memory must never be lost when the page is closed:
// what is saved afterwards is what the page showed.
TEST_F(LiveEdit, TheSavedFileHoldsWhatThePageShowed) {
  // Four edits of four kinds, hiding among them, so the saved file must carry each kind of change.
  ASSERT_TRUE(edit_page_object(*document, 0, kRectangle, MoveOp{50, 300}).has_value());
  ASSERT_TRUE(edit_page_object(*document, 0, kLine, SetStrokeOp{{0, 200, 0}, 255, 9}).has_value());
  ASSERT_TRUE(edit_page_object(*document, 0, kText, SetTextOp{"Saved"}).has_value());
  ASSERT_TRUE(edit_page_object(*document, 0, kPicture, SetHiddenOp{true}).has_value());
  const testing::PagePixels shown = render();
  const auto shown_records = records();

  // The save writes into memory; the lock's scope ends before render(), which takes its own
  // PdfiumLock.
  BufferWriter writer;
  {
    PdfiumLock lock;
    ASSERT_TRUE(save_document_to_writer(lock, document->loaded(), writer).has_value());
  }
  // After this, render() and records() read only the saved bytes, not the pages changed in memory.
  document = testing::open_pdf_bytes(std::move(writer.bytes()));
  EXPECT_EQ(testing::differing_pixels(shown, render()), 0);
  expect_same_records(records(), shown_records);
}

// kLine gets two edits, a move and then a stroke, applied in order; the picture is not in the
// group and must not move.
TEST_F(LiveEdit, AGroupEditChangesEveryMemberAtOnce) {
  const auto before = records();
  const std::vector<ObjectLiveEdit> edits = {{kRectangle, MoveOp{10, 20}},
                                             {kLine, MoveOp{10, 20}},
                                             {kLine, SetStrokeOp{{0, 128, 0}, 255, 4}},
                                             {kText, SetTextOp{"Group"}}};
  ASSERT_TRUE(edit_page_objects(*document, 0, edits).has_value());
  EXPECT_TRUE(document->edited());
  const auto after = records();
  for (std::uint32_t index : {kRectangle, kLine}) {
    EXPECT_NEAR(after[index].x, before[index].x + 10, 1e-3) << index;
    EXPECT_NEAR(after[index].y, before[index].y + 20, 1e-3) << index;
  }
  EXPECT_EQ(after[kLine].stroke, (ObjectPaint{0, 128, 0, 255}));
  EXPECT_EQ(after[kText].text, "Group");
  EXPECT_NEAR(after[kPicture].x, before[kPicture].x, 1e-3);
}

// A group edit is one change: when one member's edit fails, the members
// before it are put back and the page shows what it showed.
TEST_F(LiveEdit, AFailingMemberLeavesTheWholeGroupAsItWas) {
  const auto before = records();
  const testing::PagePixels drawn_before = render();
  // Each group fails at its third member, after earlier members were applied; in the third,
  // kRectangle is resized and then fails to move, so the resize must also be taken back.
  const std::vector<ObjectLiveEdit> cases[] = {
      {{kRectangle, MoveOp{10, 20}}, {kLine, SetStrokeOp{{0, 128, 0}, 255, 4}}, {kPicture, SetTextOp{"x"}}},
      {{kText, SetTextOp{"Changed"}}, {kRectangle, SetFillOp{{255, 0, 0}, 128}}, {kLine, ResizeOp{0, 5}}},
      {{kRectangle, ResizeOp{400, 25}}, {kPicture, SetHiddenOp{true}}, {kRectangle, MoveOp{kNaN, 0}}},
  };
  for (const auto& edits : cases) {
    ASSERT_FALSE(edit_page_objects(*document, 0, edits).has_value());
    expect_same_records(records(), before);
    EXPECT_EQ(testing::differing_pixels(drawn_before, render()), 0);
  }
  // An index the page lacks is found before anything changes.
  expect_error(edit_page_objects(*document, 0,
                                 std::vector<ObjectLiveEdit>{{kRectangle, MoveOp{1, 1}}, {9, MoveOp{1, 1}}}),
               "на странице нет объекта 9");
  expect_same_records(records(), before);
}

TEST_F(LiveEdit, AnEmptyGroupEditChangesNothing) {
  // An empty span succeeds and leaves edited() false, unlike a single edit that fails.
  ASSERT_TRUE(edit_page_objects(*document, 0, {}).has_value());
  EXPECT_FALSE(document->edited());
}

}  // namespace
}  // namespace tavorin::pdf

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;

// The saved copy of `document`, opened again.
std::unique_ptr<OwnedDocument> saved_again(OwnedDocument& document) {
  // Returns nullptr when saving fails, so callers assert on the pointer before using it.
  BufferWriter writer;
  {
    PdfiumLock lock;
    if (!save_document_to_writer(lock, document.loaded(), writer)) return nullptr;
  }
  return testing::open_pdf_bytes(std::move(writer.bytes()));
}

// The engine rewrites neither inline pictures nor "sh" shadings: an edit is
// written into the page's own content, and they stay.
TEST(LiveEditGuard, EditsBesideWhatTheEngineCannotWriteKeepIt) {
  // The id under which make_pdf stores the first extra object, here the shading dictionary that
  // the page resources name /Sh0.
  const std::size_t shading = testing::extra_object_id(1, 0);
  // The page draws a filled rectangle, an inline image between BI and EI, and a clipped shading
  // painted by sh.
  const testing::TestPage page{
      .content =
          "0 0 1 rg 10 10 50 50 re f\n"
          "q 40 0 0 30 300 500 cm BI /W 2 /H 2 /CS /RGB /BPC 8 /F /AHx ID FF000000FF000000FF0000FF> EI Q\n"
          "q 200 200 100 100 re W n /Sh0 sh Q\n",
      .resources = fmt::format("/Shading << /Sh0 {} 0 R >>", shading)};
  auto document = testing::open_built_pdf(testing::make_pdf(
      {page}, {"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [200 0 300 0] "
               "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>"}));
  // The page must list three objects before the edit: rectangle, inline image and shading.
  auto before = list_page_objects(*document, 0, DescriptionDetail::Brief);
  ASSERT_TRUE(before.has_value());
  ASSERT_EQ(before->size(), 3u);

  // Moving the rectangle succeeds; after saving and reopening, the rectangle is one point further
  // along x and the inline image and shading are still at indices 1 and 2.
  ASSERT_TRUE(edit_page_object(*document, 0, 0, MoveOp{1, 1}).has_value());
  auto saved = saved_again(*document);
  ASSERT_TRUE(saved);
  auto after = list_page_objects(*saved, 0, DescriptionDetail::Brief);
  ASSERT_TRUE(after.has_value());
  ASSERT_EQ(after->size(), 3u);
  EXPECT_FLOAT_EQ((*after)[0].x, (*before)[0].x + 1);
  EXPECT_EQ((*after)[1].kind, PageObjectKind::Image);
  EXPECT_EQ((*after)[2].kind, PageObjectKind::Shading);
}

// Text in a Type3 font is left out too: the edit is written into the
// page's own content, which keeps it, whether its glyphs have ink or not.
TEST(LiveEditGuard, EditsBesideType3TextKeepIt) {
  // The Type3 font's id; its one glyph procedure is the next extra object, font + 1.
  const std::size_t font = testing::extra_object_id(1, 0);
  // The glyph either paints a square or sets only its width with d0 and draws nothing; both must
  // survive.
  for (const bool inked : {true, false}) {
    SCOPED_TRACE(inked ? "glyph with ink" : "glyph without ink");
    const testing::TestPage page{
        .content = "BT /F1 12 Tf 72 700 Td (Hello) Tj ET\nBT /T3 20 Tf 72 600 Td <01> Tj ET\n",
        .resources = fmt::format("/Font << /F1 3 0 R /T3 {} 0 R >>", font)};
    auto document = testing::open_built_pdf(testing::make_pdf(
        {page},
        {fmt::format(
             "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
             "/CharProcs << /box {} 0 R >> /Encoding << /Differences [1 /box] >> /FirstChar 1 "
             "/LastChar 1 /Widths [1000] >>",
             font + 1),
         testing::make_stream("", inked ? "1000 0 d0 0 0 800 800 re f" : "1000 0 d0")}));
    // The first text object is moved; after saving and reopening, both text objects must still be
    // listed.
    ASSERT_TRUE(edit_page_object(*document, 0, 0, MoveOp{1, 1}).has_value());
    auto saved = saved_again(*document);
    ASSERT_TRUE(saved);
    auto after = list_page_objects(*saved, 0, DescriptionDetail::Brief);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->size(), 2u);
  }
}

// The picture of mixed_objects_pdf can be moved, and the page still lists all four objects.
TEST(LiveEditGuard, PicturesStoredApartAreRewrittenAndAllowed) {
  auto document = testing::open_built_pdf(testing::mixed_objects_pdf());
  EXPECT_TRUE(edit_page_object(*document, 0, 3, MoveOp{1, 1}).has_value());
  auto after = list_page_objects(*document, 0, DescriptionDetail::Brief);
  EXPECT_EQ(after->size(), 4u);
}

// The first text object of page 0 whose text starts with `line`.
std::optional<std::uint32_t> line_starting(OwnedDocument& document, std::string_view line) {
  auto infos = list_page_objects(document, 0, DescriptionDetail::Full);
  if (!infos) return std::nullopt;
  for (const PageObjectInfo& info : *infos) {
    if (info.kind == PageObjectKind::Text && info.text && info.text->starts_with(line)) return info.index;
  }
  return std::nullopt;
}

// Pops spaces, line feeds and carriage returns from the end until another character is reached, so
// "Hi \r\n" becomes "Hi" and a text of only such characters becomes empty.
std::string without_trailing_space(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// TeX fonts have no space: their lines keep words apart by placing them,
// and a space set in such a font draws nothing. A text whose words would
// run together is refused, and so is any text for a line whose words stand
// apart now (taking that change back would run them together), whether the
// page is edited live or a plan is saved; fonts with a space take their new
// words and keep them apart in the saved file.
TEST(LiveEditWordGaps, TextWhoseWordsWouldRunTogetherIsRefused) {
  // One fixture file, the start of the line to edit, the new text, and whether the change must be
  // refused.
  struct Case {
    const char* file;
    const char* line;  // how the object's text starts
    const char* text;  // the new text
    bool refused;
  };
  const Case cases[] = {
      // pdfTeX's Computer Modern lines of several words.
      {"pdflatex-4-pages.pdf", "Hello, here is some text", "Hello, here is some new text", true},
      {"gnuplot-page41.pdf", "can be used to detect", "can be used to find", true},
      // One word for a line of several, as taking back a one-word change sends.
      {"pdflatex-4-pages.pdf", "Hello, here is some text", "Hello,", true},
      // One word in the same fonts, with and without the space the layout reads after it.
      {"gnuplot-page41.pdf", "missing", "present", false},
      {"gnuplot-page41.pdf", "The ", "This", false},
      // Fonts with a space: an embedded LibreOffice subset, ReportLab's Helvetica.
      {"libreoffice-lines.pdf", "Keep this first line", "Keep the secret line as well", false},
      {"reportlab-standard-fonts.pdf", "Key holder:", "Key holder: Olga Ivanova, valid until 2035", false},
  };
  // planned.pdf and saved.pdf are reused across cases in one directory; planned.pdf is removed
  // first so a refused plan shows by the file not existing.
  testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{}: \"{}\" -> \"{}\"", c.file, c.line, c.text));
    auto document = testing::open_fixture(c.file);
    ASSERT_TRUE(document);
    const auto object = line_starting(*document, c.line);
    ASSERT_TRUE(object.has_value());
    const auto before = list_page_objects(*document, 0, DescriptionDetail::Full);
    ASSERT_TRUE(before.has_value());

    // Live, then as a plan saved from the file.
    const auto live = edit_page_object(*document, 0, *object, SetTextOp{c.text});
    // The plan lists one page entry and one setText on the same object index with the same text.
    EditPlan plan;
    plan.pages.push_back({1, 0, 0});
    plan.objects.push_back({0, *object, SetTextOp{c.text}});
    const fs::path planned = dir / "planned.pdf";
    fs::remove(planned);
    const auto saved_plan = testing::save_plan_of(testing::fixture_pdf(c.file), plan, planned);
    // When refused, both paths answer with no_word_gap_error's message, the live page keeps its
    // records, and no planned file is written.
    if (c.refused) {
      ASSERT_FALSE(live.has_value());
      EXPECT_EQ(live.error().kind(), CoreErrorKind::Unsupported);
      EXPECT_EQ(live.error().display(), no_word_gap_error().display());
      const auto after = list_page_objects(*document, 0, DescriptionDetail::Full);
      ASSERT_TRUE(after.has_value());
      expect_same_records(*after, *before);
      ASSERT_FALSE(saved_plan.has_value());
      EXPECT_EQ(saved_plan.error().display(), no_word_gap_error().display());
      EXPECT_FALSE(fs::exists(planned));
      continue;
    }
    // When accepted, the text read back, once trailing space is stripped, must equal the new text
    // exactly.
    ASSERT_TRUE(live.has_value()) << live.error().display();
    auto info = describe_object_at(*document, 0, *object);
    ASSERT_TRUE(info.has_value() && info->has_value());
    EXPECT_EQ(without_trailing_space((*info)->text.value_or("")), c.text);
    EditPlan keep;
    keep.pages.push_back({1, 0, 0});
    const fs::path saved = dir / "saved.pdf";
    // A plan that only keeps the page, saved from the live document through the SourceMap, writes
    // what the page holds in memory.
    ASSERT_TRUE(save_edit_plan(keep, SourceMap{{1, document.get()}}, {}, saved.string()).has_value());
    // Poppler's extracted text must contain the new text whole, so its words stay apart in the
    // saved file.
    EXPECT_NE(testing::text_with_poppler(saved).find(c.text), std::string::npos);
    ASSERT_TRUE(saved_plan.has_value()) << saved_plan.error().display();
    EXPECT_NE(testing::text_with_poppler(planned).find(c.text), std::string::npos);
  }
}

}  // namespace
}  // namespace tavorin::pdf
