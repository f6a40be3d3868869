/*
 * Exercises open_document_file, label_for_path and open_owned_document on generated PDFs and
 * fixtures. The cases cover summary contents, sizes after page rotation, a broken page-tree entry,
 * passwords, the 1024-byte signature window, paths that are not regular files, labels, and a file
 * that changes on disk while it is open. Errors are compared by their displayed text, so these
 * tests also pin the wording users see.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <future>
#include <iterator>

#include "document/open_file.h"
#include "render/page_render.h"
#include "testing/form_pdf.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;
using testing::fixture_pdf;
using testing::make_pdf;
using testing::TempDir;
using testing::TestPage;
using testing::write_file;

// Shared prefix of malformed-file errors, so each case compares the full displayed text.
std::string malformed(const std::string& message) { return "файл повреждён или не является PDF: " + message; }

// Returns "opened" on success, so success and each failure compare as plain strings in one
// EXPECT_EQ.
std::string open_error(const fs::path& path, std::optional<std::string> password = std::nullopt) {
  auto result = open_document_file(path.string(), password);
  if (result) return "opened";
  return result.error().display();
}

TEST(OpenDocumentFile, TheSummarySaysWhetherThereIsAFormWithoutBuildingIt) {
  // A form whose engine form takes about a second to build: the summary is read without it.
  TempDir dir;
  // A form with 6000 fields makes building the form costly, a small form checks the simple case,
  // and the plain page has no form; has_form must be right in all three.
  const struct {
    std::string name;
    std::string pdf;
    bool has_form;
  } cases[] = {
      {"large-form.pdf", testing::make_large_form_pdf(6000), true},
      {"small-form.pdf", testing::make_form_pdf(), true},
      {"plain.pdf", make_pdf({TestPage{}}), false},
  };
  for (const auto& c : cases) {
    write_file(dir / c.name, c.pdf);
    auto opened = open_document_file((dir / c.name).string(), std::nullopt);
    ASSERT_TRUE(opened.has_value()) << c.name;
    EXPECT_EQ(opened->summary.has_form, c.has_form) << c.name;
    // A second summary, taken after opening, must agree with the one returned by open and still
    // leave form_built false.
    EXPECT_EQ(document_summary(*opened->document)->has_form, c.has_form) << c.name;
    EXPECT_FALSE(opened->document->loaded().form_built()) << c.name;
  }
}

// The fixture has four pages. Page 0 of it is wider than 500 pt, the path is kept as given, and a
// freshly opened document is not marked edited.
TEST(OpenDocumentFile, OpensARealDocumentAndSummarisesItsPages) {
  const fs::path path = fixture_pdf("pdflatex-4-pages.pdf");
  auto opened = open_document_file(path.string(), std::nullopt);
  ASSERT_TRUE(opened.has_value()) << opened.error().display();
  EXPECT_EQ(opened->summary.label, "pdflatex-4-pages.pdf");
  EXPECT_EQ(opened->summary.byte_len, fs::file_size(path));
  EXPECT_EQ(opened->summary.page_count, 4u);
  ASSERT_EQ(opened->summary.pages.size(), 4u);
  EXPECT_EQ(opened->summary.pages[3].index, 3u);
  EXPECT_GT(opened->summary.pages[0].width_pt, 500.0f);
  EXPECT_EQ(opened->document->path(), path.string());
  EXPECT_FALSE(opened->document->edited());
}

TEST(OpenDocumentFile, RotatedAndNegativelySizedPagesWithoutLoadingAny) {
  TempDir dir;
  // Page 0 is 200 by 100 turned 90 degrees, so it shows as 100 wide and 200 tall. Page 1 is -300
  // by -150 turned 270 degrees and shows as 150 by 300, because the summary takes absolute values.
  // Page 2's 45 degrees is not a quarter turn, and its size is not asserted.
  write_file(dir / "pages.pdf", make_pdf({TestPage{.media_box = "0 0 200 100", .rotate = 90},
                                          TestPage{.media_box = "0 0 -300 -150", .rotate = 270},
                                          TestPage{.media_box = "0 0 50 60", .rotate = 45}}));
  auto opened = open_document_file((dir / "pages.pdf").string(), std::nullopt);
  ASSERT_TRUE(opened.has_value()) << opened.error().display();
  const auto& pages = opened->summary.pages;
  ASSERT_EQ(pages.size(), 3u);
  // Sizes are as displayed: the page's own rotation is applied.
  EXPECT_FLOAT_EQ(pages[0].width_pt, 100.0f);
  EXPECT_FLOAT_EQ(pages[0].height_pt, 200.0f);
  EXPECT_FLOAT_EQ(pages[1].width_pt, 150.0f);
  EXPECT_FLOAT_EQ(pages[1].height_pt, 300.0f);
  // No page was loaded, so no rotation is known yet (page_rotations reads them).
  for (const PageInfo& page : pages) EXPECT_FALSE(page.rotation_deg.has_value()) << page.index;
}

// A page tree entry naming an object that does not exist: other readers
// open the file, and so does this one.
TEST(OpenDocumentFile, APageWhoseSizeCannotBeReadGetsTheDefaultSizeAndFailsWhenDrawn) {
  TempDir dir;
  // Object 99 does not exist, so the middle entry's size cannot be read. It gets the 595 by 842
  // default, while its neighbours keep their own boxes of 300 wide and 500 tall.
  write_file(dir / "broken.pdf", testing::assemble_pdf({
                                     "<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Kids [3 0 R 99 0 R 4 0 R] /Count 3 >>",
                                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >>",
                                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 500] >>",
                                 }));
  auto opened = open_document_file((dir / "broken.pdf").string(), std::nullopt);
  ASSERT_TRUE(opened.has_value()) << opened.error().display();
  const auto& pages = opened->summary.pages;
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_FLOAT_EQ(pages[0].width_pt, 300.0f);
  EXPECT_FLOAT_EQ(pages[1].width_pt, 595.0f);
  EXPECT_FLOAT_EQ(pages[1].height_pt, 842.0f);
  EXPECT_FLOAT_EQ(pages[2].height_pt, 500.0f);
  const SizeRequest request = WidthRequest{.width = 100};
  EXPECT_TRUE(render_page_bitmap(*opened->document, 0, request).has_value());
  // Page index 1 fails to draw, and the message numbers it from one, as page 2.
  auto broken = render_page_bitmap(*opened->document, 1, request);
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().display(),
            "файл повреждён или не является PDF: страница 2 повреждена, её не удаётся прочитать");
}

// No password, a wrong one, an empty one and one with a NUL and extra byte all give the same
// password-required error. The NUL case is refused before the engine sees it; the right password
// opens and is stored.
TEST(OpenDocumentFile, PasswordDocuments) {
  const fs::path path = fixture_pdf("libreoffice-writer-password.pdf");
  EXPECT_EQ(open_error(path), "документ защищён паролем");
  EXPECT_EQ(open_error(path, "wrong"), "документ защищён паролем");
  EXPECT_EQ(open_error(path, ""), "документ защищён паролем");
  EXPECT_EQ(open_error(path, std::string("openpassword\0x", 14)), "документ защищён паролем");
  auto opened = open_document_file(path.string(), "openpassword");
  ASSERT_TRUE(opened.has_value()) << opened.error().display();
  EXPECT_EQ(opened->document->password(), "openpassword");
  EXPECT_GE(opened->summary.page_count, 1u);
}

// With 1019 junk bytes, "%PDF-" sits at offsets 1019 to 1023, inside the first 1024, so the file
// opens. With 1020 junk bytes the dash falls at 1024, outside the window. "%PDF" alone lacks the
// dash, and an empty file gets its own error.
TEST(OpenDocumentFile, SignatureRuleOnTheFirst1024Bytes) {
  TempDir dir;
  const std::string pdf = make_pdf({TestPage{}});
  write_file(dir / "junk1019.pdf", std::string(1019, 'j') + pdf);
  write_file(dir / "junk1020.pdf", std::string(1020, 'j') + pdf);
  write_file(dir / "four.pdf", "%PDF");
  write_file(dir / "empty.pdf", "");
  write_file(dir / "text.pdf", "hello, this is not a PDF at all");
  EXPECT_EQ(open_error(dir / "junk1019.pdf"), "opened");
  EXPECT_EQ(open_error(dir / "junk1020.pdf"), malformed("не найдена сигнатура %PDF- в начале файла"));
  EXPECT_EQ(open_error(dir / "four.pdf"), malformed("не найдена сигнатура %PDF- в начале файла"));
  EXPECT_EQ(open_error(dir / "empty.pdf"), malformed("файл пустой"));
  EXPECT_EQ(open_error(dir / "text.pdf"), malformed("не найдена сигнатура %PDF- в начале файла"));
}

// Both files pass the signature check, so the failure must come from the engine, reported as
// malformed or as an engine error.
TEST(OpenDocumentFile, DamagedDocumentsAnswerTheEngineError) {
  TempDir dir;
  const std::string pdf = testing::read_file(fixture_pdf("pdflatex-4-pages.pdf"));
  write_file(dir / "truncated.pdf", pdf.substr(0, 300));
  write_file(dir / "garbage.pdf", "%PDF-1.7\n" + std::string(4000, '\x01'));
  for (const char* name : {"truncated.pdf", "garbage.pdf"}) {
    auto result = open_document_file((dir / name).string(), std::nullopt);
    ASSERT_FALSE(result.has_value()) << name;
    EXPECT_TRUE(result.error().kind() == CoreErrorKind::Malformed ||
                result.error().kind() == CoreErrorKind::Pdfium)
        << result.error().display();
  }
}

TEST(OpenDocumentFile, PathsThatAreNotReadableFiles) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "pipe.pdf").c_str(), 0600), 0);
  // A FIFO with no writer must be refused at once, never block.
  auto fifo = std::async(std::launch::async, [&] { return open_error(dir / "pipe.pdf"); });
  ASSERT_EQ(fifo.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(fifo.get(), "не удалось открыть файл: это не обычный файл");

  EXPECT_EQ(open_error(dir.path()), "не удалось открыть файл: это папка, а не файл");
  EXPECT_EQ(open_error(dir / "missing.pdf"), "не удалось открыть файл: нет такого файла или папки");
  // The NUL is inside the string, so c_str would name only ".../a". The early check refuses the
  // path with an Io error before open is called.
  const std::string with_nul = (dir / "a").string() + std::string("\0b.pdf", 6);
  EXPECT_EQ(open_document_file(with_nul, std::nullopt).error().kind(), CoreErrorKind::Io);
}

TEST(OpenDocumentFile, LabelIsTheFileNameWithInvalidBytesReplaced) {
  TempDir dir;
  // Byte 0xFF is not valid UTF-8; the label replaces it with EF BF BD (U+FFFD), while the stored
  // path keeps the raw bytes.
  const fs::path odd = dir / "bad\xFFname.pdf";
  write_file(odd, make_pdf({TestPage{}}));
  auto opened = open_document_file(odd.string(), std::nullopt);
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(opened->summary.label, "bad\xEF\xBF\xBDname.pdf");
  EXPECT_EQ(opened->document->path(), odd.string());
  EXPECT_EQ(label_for_path("/"), "/");
  EXPECT_EQ(label_for_path("/tmp/.."), "/tmp/..");
}

// The same empty and signature rules apply to in-memory bytes. A loaded source takes its label
// from the ByteSource name and its size from the byte count, and has no path. An empty error
// string in a case means the bytes must load.
TEST(LoadDocumentFromBytes, SignatureAndEmptinessRules) {
  struct Case {
    std::string bytes;
    std::string error;  // empty: loads
  };
  const std::string pdf = make_pdf({TestPage{}});
  const Case cases[] = {
      {"", malformed("файл пустой")},
      {"%PDF", malformed("не найдена сигнатура %PDF- в начале файла")},
      {std::string(1020, ' ') + pdf, malformed("не найдена сигнатура %PDF- в начале файла")},
      {std::string(1019, ' ') + pdf, ""},
  };
  for (const auto& c : cases) {
    ByteSource source{{c.bytes.begin(), c.bytes.end()}, "Новый.pdf"};
    auto owned = open_owned_document(std::move(source));
    if (c.error.empty()) {
      ASSERT_TRUE(owned.has_value()) << owned.error().display();
      EXPECT_EQ((*owned)->loaded().label(), "Новый.pdf");
      EXPECT_EQ((*owned)->loaded().byte_len(), c.bytes.size());
      EXPECT_FALSE((*owned)->path().has_value());
    } else {
      ASSERT_FALSE(owned.has_value());
      EXPECT_EQ(owned.error().display(), c.error);
    }
  }
}

}  // namespace
}  // namespace tavorin::pdf

namespace tavorin::pdf {
namespace {

// Reads in binary mode, so the fixture's bytes are copied unchanged.
std::string read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// write_file truncates and rewrites the same file, so the open descriptor now sees the other
// document's bytes. Page 0 and page 5 both fail with an Io error naming the file. Page 5 exists in
// the opened document, as the next test draws it.
TEST(OpenDocumentFile, AFileRewrittenInPlaceWhileOpenIsRefusedByNameNotDrawnAsSomethingElse) {
  // The engine reads an open file on demand: once another program has written
  // other bytes into the same file, pages would be read from the new bytes.
  TempDir dir;
  const std::filesystem::path path = dir / "rewritten.pdf";
  write_file(path, read_whole(testing::fixture_pdf("gnuplot-manual-pages.pdf")));
  auto opened = open_document_file(path.string(), std::nullopt);
  ASSERT_TRUE(opened.has_value()) << opened.error().display();
  ASSERT_TRUE(render_page_bitmap(*opened->document, 0, WidthRequest{200}).has_value());

  write_file(
      path,
      read_whole(testing::fixture_pdf("pdflatex-4-pages.pdf")));  // the same file, truncated and written
  for (std::uint32_t page : {0u, 5u}) {
    auto drawn = render_page_bitmap(*opened->document, page, WidthRequest{200});
    ASSERT_FALSE(drawn.has_value()) << "page " << page;
    EXPECT_EQ(drawn.error().kind(), CoreErrorKind::Io);
    EXPECT_EQ(drawn.error().display(),
              "не удалось открыть файл: файл «rewritten.pdf» изменила другая программа, пока он был открыт: "
              "закройте вкладку и откройте "
              "файл заново");
  }
}

// rename replaces only the directory entry, and the open descriptor still reads the original file,
// so its page 5 still draws.
TEST(OpenDocumentFile, AFileReplacedByAnotherUnderItsNameKeepsDrawingTheOneOpened) {
  // Saving over an open file puts a new file in its place; the open one is read on as it was.
  TempDir dir;
  const std::filesystem::path path = dir / "saved-over.pdf";
  write_file(path, read_whole(testing::fixture_pdf("gnuplot-manual-pages.pdf")));
  auto opened = open_document_file(path.string(), std::nullopt);
  ASSERT_TRUE(opened.has_value()) << opened.error().display();
  write_file(dir / "new.pdf", read_whole(testing::fixture_pdf("pdflatex-4-pages.pdf")));
  std::filesystem::rename(dir / "new.pdf", path);
  auto drawn = render_page_bitmap(*opened->document, 5, WidthRequest{200});
  EXPECT_TRUE(drawn.has_value()) << drawn.error().display();
}

}  // namespace
}  // namespace tavorin::pdf
