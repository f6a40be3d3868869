// Real files damaged by hand (tests/fixtures/README.md says how): each is
// met with the system's own words, and whatever can still be read is.
#include <gtest/gtest.h>

#include "compose/save_plan.h"
#include "document/damaged_encryption.h"
#include "document/open_file.h"
#include "render/page_render.h"
#include "search/page_text.h"
#include "testing/peer_readers.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;
using testing::fixture_pdf;

// Answers "opened" or the error's display text, so a single comparison checks both success and the
// exact message.
std::string open_error(std::string_view name, std::optional<std::string> password = std::nullopt) {
  auto opened = open_document_file(fixture_pdf(name).string(), password);
  return opened ? "opened" : opened.error().display();
}

// Each fixture is opened without a password, and the text the user would see is compared word for
// word; "opened" means the file loaded despite its damage.
TEST(DamagedFiles, OpeningSaysWhatIsWrong) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"truncated-before-xref.pdf",
       "файл повреждён или не является PDF: PDFium не смог разобрать структуру документа"},
      {"damaged-page-tree.pdf",
       "файл повреждён или не является PDF: в файле не нашлось ни одной страницы: его список страниц "
       "повреждён"},
      {"damaged-encrypt.pdf",
       "файл повреждён или не является PDF: словарь шифрования (/Encrypt) повреждён, поэтому файл не открыть "
       "ни "
       "с каким паролем"},
      // A real password is still asked for, and opens the file.
      {"libreoffice-writer-password.pdf", "документ защищён паролем"},
      {"damaged-page-dictionary.pdf", "opened"},
      {"damaged-content.pdf", "opened"},
  };
  for (const auto& [name, error] : cases) EXPECT_EQ(open_error(name), error) << name;
  // The damaged-encryption message stands even when a password is given.
  EXPECT_EQ(open_error("damaged-encrypt.pdf", "any"), cases[2].second) << "no password opens it";
  // The real password opens the file that asked for one without it.
  EXPECT_EQ(open_error("libreoffice-writer-password.pdf", "openpassword"), "opened");
}

TEST(DamagedFiles, EncryptionDictionaries) {
  // The only object, the catalog, starts at offset 9, just after the nine bytes of "%PDF-1.4\n".
  const std::string head = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n";
  auto file_with = [&](const std::string& encrypt) {
    // The xref table starts right after `head`, so startxref is head.size(). Its entry for object
    // 1 points at offset 9.
    const std::string xref = "xref\n0 2\n0000000000 65535 f \n0000000009 00000 n \n";
    return head + xref + "trailer\n<< /Size 2 /Root 1 0 R " + encrypt + " >>\nstartxref\n" +
           std::to_string(head.size()) + "\n%%EOF\n";
  };
  // These 32-byte /O and /U strings are long enough for R 2 to 4 but short for R 5 and 6.
  const std::string o32 = "(" + std::string(32, 'o') + ")", u32 = "(" + std::string(32, 'u') + ")";
  // No /Encrypt at all is not damage, and R 3 with 32-byte hashes is whole. A one-byte /O, R 6
  // with 32-byte hashes, R 9, a missing /Filter, a reference to a missing object 7, and a
  // reference to the catalog are each damage.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", false},
      {"/Encrypt << /Filter /Standard /R 3 /O " + o32 + " /U " + u32 + " >>", false},
      {"/Encrypt << /Filter /Standard /R 3 /O (x) /U " + u32 + " >>", true},
      {"/Encrypt << /Filter /Standard /R 6 /O " + o32 + " /U " + u32 + " >>", true},  // 48 bytes from R5
      {"/Encrypt << /Filter /Standard /R 9 /O " + o32 + " /U " + u32 + " >>", true},
      {"/Encrypt << /R 3 /O " + o32 + " /U " + u32 + " >>", true},
      {"/Encrypt 7 0 R", true},
      {"/Encrypt 1 0 R", true},  // the catalog: no handler at all
  };
  for (const auto& [encrypt, damaged] : cases) {
    const std::string bytes = file_with(encrypt);
    EXPECT_EQ(has_damaged_encryption({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}),
              damaged)
        << encrypt;
  }
}

// Page 2 of damaged-page-dictionary.pdf cannot be loaded: every use of it
// names it, from 1, as damaged; the other pages still read.
TEST(DamagedFiles, AnUnreadablePageIsNamedFromOne) {
  // The damaged page 2 is index 1. The calls below take indices from zero, while messages count
  // pages from one.
  auto opened = open_document_file(fixture_pdf("damaged-page-dictionary.pdf").string(), std::nullopt);
  ASSERT_TRUE(opened) << opened.error().display();
  EXPECT_EQ(opened->summary.page_count, 4u);
  const OwnedDocument& document = *opened->document;
  const std::string unreadable =
      "файл повреждён или не является PDF: страница 2 повреждена, её не удаётся прочитать";

  // Text extraction and rendering of the damaged page fail with the same message.
  auto text = extract_page_text(document, 1);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().display(), unreadable);
  auto picture = render_page_bitmap(document, 1, WidthRequest{100});
  ASSERT_FALSE(picture);
  EXPECT_EQ(picture.error().display(), unreadable);
  EXPECT_TRUE(extract_page_text(document, 2)) << "the next page reads";
  // Index 4 lies past the four pages and is named as page 5 of 4.
  auto past = extract_page_text(document, 4);
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error().display(), "страница 5 не существует (в документе 4)");

  // A save that leaves the page out is written without it; a save that
  // holds it is refused, naming the page, and nothing is written.
  testing::TempDir dir;
  SourceMap sources{{1, opened->document.get()}};
  EditPlan keep;
  // Each entry names source 1 (its key in `sources`) and a page index. Indices 3, 0 and 2 leave
  // out the damaged index 1.
  for (std::uint32_t page : {3u, 0u, 2u}) keep.pages.push_back({1, page, 0});
  auto saved = save_edit_plan(keep, sources, {}, (dir / "kept.pdf").string());
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ(saved->page_count, 3u);
  // An empty answer means qpdf found nothing wrong in the written file.
  EXPECT_EQ(testing::qpdf_problems(dir / "kept.pdf"), "");
  // Removed so that the directory is empty again for the check after the refused save.
  fs::remove(dir / "kept.pdf");

  EditPlan numbered;
  for (std::uint32_t page = 0; page < 4; ++page) numbered.pages.push_back({1, page, 0});
  // All four pages are kept, the damaged one among them, and numbered over their whole range.
  numbered.numbering = Numbering{.format = "{n}", .from = 0, .to = 3};
  saved = save_edit_plan(numbered, sources, {}, (dir / "numbered.pdf").string());
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().display(), unreadable);
  // The refused save leaves nothing behind, not even a partial file.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(DamagedFiles, APageWithBrokenContentSavesWithTheRest) {
  auto opened = open_document_file(fixture_pdf("damaged-content.pdf").string(), std::nullopt);
  ASSERT_TRUE(opened) << opened.error().display();
  testing::TempDir dir;
  SourceMap sources{{1, opened->document.get()}};
  EditPlan plan;
  // Indices 3, 1 and 0 are kept and numbered over all three output pages. The page with broken
  // content is among them, and the save still succeeds with no qpdf problems.
  for (std::uint32_t page : {3u, 1u, 0u}) plan.pages.push_back({1, page, 0});
  plan.numbering = Numbering{.format = "{n}", .from = 0, .to = 2};
  auto saved = save_edit_plan(plan, sources, {}, (dir / "out.pdf").string());
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ(saved->page_count, 3u);
  EXPECT_EQ(testing::qpdf_problems(dir / "out.pdf"), "");
}

}  // namespace
}  // namespace tavorin::pdf
