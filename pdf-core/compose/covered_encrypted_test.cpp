// A cover on a password-protected document takes out the glyphs under it
// and nothing else, as on any other document, and the saved file stays
// encrypted as the document was: the same password opens it, by the same
// method.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <sys/wait.h>

#include "compose/save_plan.h"
#include "document/open_file.h"
#include "testing/cover_checks.h"
#include "testing/peer_readers.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;

// What `command` prints, and its exit status.
std::pair<std::string, int> run(const std::string& command) {
  std::string out;
  int status = -1;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, read);
    status = ::pclose(pipe);
  }
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// `pdf` decrypted with `password` into `plain`, for the readers that take no password.
void decrypt(const fs::path& pdf, const std::string& password, const fs::path& plain) {
  const auto [out, status] = run(
      fmt::format("qpdf --password='{}' --decrypt '{}' '{}' 2>&1", password, pdf.string(), plain.string()));
  ASSERT_EQ(status, 0) << out;
}

// How qpdf describes the file's encryption (its method and permissions, the keys left out).
std::string encryption_of(const fs::path& pdf, const std::string& password) {
  const auto [out, status] =
      run(fmt::format("qpdf --password='{}' --show-encryption '{}' 2>&1", password, pdf.string()));
  std::string kept;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("User password") && !line.starts_with("Supplied password")) kept += line + "\n";
  }
  return kept;
}

struct EncryptedCover {
  const char* fixture;
  const char* password;
  const char* word;  // the word covered on page 1
};

class CoverOnEncryptedDocument : public ::testing::TestWithParam<EncryptedCover> {};

TEST_P(CoverOnEncryptedDocument, TakesOutThatWordAndStaysEncrypted) {
  const auto [fixture, password, covered] = GetParam();
  const fs::path source = testing::fixture_pdf(fixture);
  testing::TempDir dir;
  decrypt(source, password, dir / "plain.pdf");
  const auto [word, frame] = testing::word_box(dir / "plain.pdf", 0, covered, 0);
  ASSERT_LT(word.left, word.right) << covered;
  const PdfRect rect{word.left - 1, word.bottom - 1, word.right + 1, word.top + 1};

  auto opened = open_document_file(source.string(), std::string(password));
  ASSERT_TRUE(opened) << opened.error().display();
  EditPlan plan;
  plan.pages = {{1, 0, 0}};
  plan.markups = {testing::white_cover(rect, frame, 0)};
  const fs::path out = dir / "out.pdf";
  auto saved = save_edit_plan(plan, {{1, opened->document.get()}}, {}, out.string());
  ASSERT_TRUE(saved) << saved.error().display();

  // Encrypted as the document was, the same password opening it.
  EXPECT_EQ(run(fmt::format("qpdf --requires-password '{}'", out.string())).second, 0) << "still encrypted";
  EXPECT_EQ(testing::qpdf_problems(out, password), "");
  EXPECT_EQ(encryption_of(out, password), encryption_of(source, password));

  // Only the covered word left the page; every other word stays where it was.
  decrypt(out, password, dir / "out-plain.pdf");
  std::map<std::string, int> expected = testing::page_words(dir / "plain.pdf", 0);
  ASSERT_GT(expected[covered], 0);
  if (--expected[covered] == 0) expected.erase(covered);
  EXPECT_EQ(testing::page_words(dir / "out-plain.pdf", 0), expected);
  std::vector<std::string> placed = testing::placed_words(dir / "plain.pdf", 0);
  placed.erase(std::find_if(placed.begin(), placed.end(),
                            [&](const std::string& w) { return w.starts_with(std::string(covered) + " "); }));
  std::vector<std::string> after = testing::placed_words(dir / "out-plain.pdf", 0);
  std::sort(placed.begin(), placed.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, placed);
}

INSTANTIATE_TEST_SUITE_P(
    RealDocuments, CoverOnEncryptedDocument,
    ::testing::Values(
        // Exported by LibreOffice with an open password.
        EncryptedCover{"libreoffice-password.pdf", "secret", "Ivanova,"},
        EncryptedCover{"libreoffice-writer-password.pdf", "openpassword", "justo"},
        // The same export encrypted by qpdf: RC4, AES-128, AES-256.
        EncryptedCover{"libreoffice-rc4.pdf", "secret", "3800"},
        EncryptedCover{"libreoffice-aes128.pdf", "secret", "quarterly"},
        EncryptedCover{"libreoffice-aes256.pdf", "secret", "forward"},
        // A ReportLab page with a picture inline in its content, encrypted by qpdf (AES-256).
        EncryptedCover{"reportlab-inline-encrypted.pdf", "secret", "bravo"}));

}  // namespace
}  // namespace tavorin::pdf
