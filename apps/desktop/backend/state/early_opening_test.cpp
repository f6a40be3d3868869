/*
 * Exercises EarlyOpening with fixture PDFs. A taken opening yields the document once, and a failed
 * one yields its error. The open_document command consumes an early opening whether it uses it or
 * opens anew with a password. opens_early accepts only names ending in ".pdf".
 */
#include "state/early_opening.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/invoke.h"

namespace tavorin::backend {
namespace {

std::string fixture(std::string_view name) { return fmt::format("{}/pdf/{}", TAVORIN_FIXTURES_DIR, name); }

TEST(EarlyOpening, ATakenOpeningIsTheDocumentAndIsTakenOnce) {
  EarlyOpening early;
  const std::string path = fixture("pdflatex-4-pages.pdf");
  early.start(path);
  // Asking for another path finds nothing and leaves the started opening in place.
  EXPECT_FALSE(early.take(fixture("minimal-document.pdf")).has_value());
  auto opened = early.take(path);
  ASSERT_TRUE(opened.has_value());
  ASSERT_TRUE(opened->has_value());
  EXPECT_EQ((*opened)->summary.page_count, 4u);
  // The first take removed the entry.
  EXPECT_FALSE(early.take(path).has_value());
}

TEST(EarlyOpening, AFailedOpeningGivesItsError) {
  EarlyOpening early;
  // Opened without a password this fixture fails, and take hands that failure over as a value
  // instead of nothing.
  const std::string path = fixture("libreoffice-writer-password.pdf");
  early.start(path);
  auto opened = early.take(path);
  ASSERT_TRUE(opened.has_value());
  EXPECT_FALSE(opened->has_value());
}

// open_document answers from the early opening, and the same as without it:
// a document asked for with a password is opened anew.
TEST(EarlyOpening, OpenDocumentTakesTheEarlyOpening) {
  testing::TestBackend backend;
  const std::string plain = fixture("pdflatex-4-pages.pdf");
  backend.state.early.start(plain);
  const std::string answer = backend.run("open_document", fmt::format(R"({{"path":"{}"}})", plain));
  EXPECT_TRUE(answer.starts_with("ok: ")) << answer;
  EXPECT_NE(answer.find(R"("pageCount":4)"), std::string::npos) << answer;
  // The command took the early opening, so nothing is left.
  EXPECT_FALSE(backend.state.early.take(plain).has_value());

  const std::string locked = fixture("libreoffice-writer-password.pdf");
  backend.state.early.start(locked);
  const std::string refused = backend.run("open_document", fmt::format(R"({{"path":"{}"}})", locked));
  // Without a password the early result is the error, and the command answers with it.
  EXPECT_FALSE(refused.starts_with("ok: ")) << refused;
  // A fresh early opening, since the refused request consumed the previous one.
  backend.state.early.start(locked);
  const std::string wrong =
      backend.run("open_document", fmt::format(R"({{"path":"{}","password":"not it"}})", locked));
  EXPECT_FALSE(wrong.starts_with("ok: ")) << wrong;
  // The request with a password opened anew, yet it still left no early opening behind.
  EXPECT_FALSE(backend.state.early.take(locked).has_value());
}

TEST(EarlyOpening, OnlyPdfNamesOpenEarly) {
  EXPECT_TRUE(opens_early("/a/b.pdf"));
  EXPECT_TRUE(opens_early("/a/SCAN.PDF"));
  EXPECT_FALSE(opens_early("/a/scan.pdf.bak"));
  EXPECT_FALSE(opens_early("/a/photo.png"));
  // "pdf" is shorter than ".pdf", so the size check rejects it before any comparison.
  EXPECT_FALSE(opens_early("pdf"));
}

}  // namespace
}  // namespace tavorin::backend
