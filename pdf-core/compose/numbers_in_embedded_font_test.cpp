// Page numbers in letters beyond Latin-1 written into the saved file's
// update: they read back and show as the engine's own numbering does, in
// this program and in other readers, with their font embedded once.
#include "compose/numbers_in_embedded_font.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cstdlib>
#include <functional>

#include "compose/apply_edit_plan.h"
#include "compose/save_document.h"
#include "document/open_file.h"
#include "testing/document_probe.h"
#include "testing/open_documents.h"
#include "testing/peer_readers.h"
#include "testing/plan_saving.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;
using testing::make_pdf;
using testing::TestPage;

constexpr std::uint32_t kPages = 4;

// An upright page with body text, a turned one, one with a shifted crop
// box, and one whose content leaves its state changed.
std::string numbered_document() {
  return make_pdf(
      {TestPage{.content = "BT /F1 20 Tf 72 600 Td (Body one) Tj ET"},
       TestPage{.rotate = 90, .content = "BT /F1 20 Tf 72 600 Td (Body two) Tj ET"},
       TestPage{.content = "BT /F1 20 Tf 72 600 Td (Body three) Tj ET", .extra = "/CropBox [40 30 560 700]"},
       TestPage{.content = "q 2 0 0 2 0 0 cm 0 0 1 rg BT /F1 10 Tf 36 300 Td (Body four) Tj ET"}});
}

Numbering numbering_of(std::string format) {
  return Numbering{.place = NumberPlace::BottomRight,
                   .format = std::move(format),
                   .start = 1,
                   .from = 0,
                   .to = kPages - 1,
                   .size_pt = 16,
                   .margin_pt = 30,
                   .color = {180, 0, 40}};
}

void apply_to_file(const fs::path& input, const EditPlan& plan, const fs::path& output, OverlayRoute route) {
  auto opened = open_document_file(input.string(), std::nullopt);
  ASSERT_TRUE(opened.has_value()) << opened.error().display();
  const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  std::expected<void, CoreError> result;
  {
    PdfiumLock lock;
    result = apply_edit_plan(lock, plan, opened->document->loaded_mut(), {}, fd, nullptr, route);
  }
  ::close(fd);
  ASSERT_TRUE(result.has_value()) << result.error().display();
}

// Pixels whose colour differs by more than anti-aliasing does.
int differing(const testing::RgbImage& a, const testing::RgbImage& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  int count = 0;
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

std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// Each page's text as poppler extracts it.
std::vector<std::string> poppler_pages(const fs::path& pdf) {
  const std::string text = testing::text_with_poppler(pdf);
  std::vector<std::string> pages;
  std::size_t from = 0;
  for (auto at = text.find('\f'); at != std::string::npos; at = text.find('\f', from)) {
    pages.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  return pages;
}

TEST(NumbersInEmbeddedFont, WrittenIntoTheSavedFileTheyReadAndShowAsTheEngineWritesThem) {
  struct Case {
    const char* format;
    std::vector<std::string> labels;
    // Whether the engine's own numbering finds a font for them too.
    bool engine_shows = true;
  };
  const Case cases[] = {
      {"Стр. {n} из {всего}", {"Стр. 1 из 4", "Стр. 2 из 4", "Стр. 3 из 4", "Стр. 4 из 4"}},
      {"Σελίδα {n}", {"Σελίδα 1", "Σελίδα 2", "Σελίδα 3", "Σελίδα 4"}},
      // Latin with one letter beyond Latin-1 still needs the embedded font.
      {"Page {n} — Стр. {n}", {"Page 1 — Стр. 1", "Page 2 — Стр. 2", "Page 3 — Стр. 3", "Page 4 — Стр. 4"}},
      {"第{n}页", {"第1页", "第2页", "第3页", "第4页"}, false},
  };
  testing::TempDir dir;
  testing::write_file(dir / "in.pdf", numbered_document());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EditPlan plan = testing::whole_document_plan(kPages);
    plan.numbering = numbering_of(c.format);
    apply_to_file(dir / "in.pdf", plan, dir / "update.pdf", OverlayRoute::SavedFile);
    apply_to_file(dir / "in.pdf", plan, dir / "engine.pdf", OverlayRoute::Engine);

    // One embedded font for every page (the saved file packs its objects:
    // qpdf writes them out one by one).
    const std::string update = testing::qpdf_readable(dir / "update.pdf");
    EXPECT_EQ(occurrences(update, "/FontFile2"), 1u);
    EXPECT_EQ(testing::qpdf_problems(dir / "update.pdf"), "");
    EXPECT_EQ(testing::poppler_complaints(dir / "update.pdf"), "");
    // The engine's route (an encrypted output takes it) embeds a cut of the font too, not the whole font.
    if (c.engine_shows) {
      EXPECT_LT(fs::file_size(dir / "engine.pdf"), fs::file_size(dir / "update.pdf") + 8192);
    }

    const std::vector<std::string> by_poppler = poppler_pages(dir / "update.pdf");
    ASSERT_EQ(by_poppler.size(), kPages);
    auto opened = open_document_file((dir / "update.pdf").string(), std::nullopt);
    ASSERT_TRUE(opened.has_value());
    const std::string by_mupdf = testing::text_with_mupdf(dir / "update.pdf");
    for (std::uint32_t page = 0; page < kPages; ++page) {
      SCOPED_TRACE(page);
      EXPECT_NE(by_poppler[page].find(c.labels[page]), std::string::npos) << by_poppler[page];
      const std::string by_engine = testing::page_text(*opened->document, page);
      EXPECT_NE(by_engine.find(c.labels[page]), std::string::npos) << by_engine;
      EXPECT_NE(by_mupdf.find(c.labels[page]), std::string::npos);
      // The body stays readable beside its number.
      EXPECT_NE(by_engine.find("Body"), std::string::npos) << by_engine;
    }

    using Render = std::function<std::optional<testing::RgbImage>(const fs::path&, int)>;
    const Render renders[] = {
        [](const fs::path& pdf, int page) { return testing::render_with_engine(pdf, page, 48); },
        [](const fs::path& pdf, int page) { return testing::render_with_poppler(pdf, page, 48, true); },
        [](const fs::path& pdf, int page) { return testing::render_with_mupdf(pdf, page, 48); }};
    for (int page = 0; page < static_cast<int>(kPages); ++page) {
      SCOPED_TRACE(page);
      for (const Render& render : renders) {
        const auto ours = render(dir / "update.pdf", page);
        const auto engine = render(dir / "engine.pdf", page);
        const auto plain = render(dir / "in.pdf", page);
        ASSERT_TRUE(ours && engine && plain);
        if (c.engine_shows) {
          EXPECT_LE(differing(*ours, *engine), 12);
        }
        EXPECT_GT(differing(*ours, *plain), 40);
      }
    }
  }
}

// A file the update cannot be written into gets the same numbers drawn by
// the engine in the same embedded font.
TEST(NumbersInEmbeddedFont, DrawnByTheEngineTheyShowAsWrittenIntoTheFile) {
  testing::TempDir dir;
  const std::string pdf = numbered_document();
  auto save = [&](const fs::path& path, bool drawn) {
    auto opened = testing::open_built_pdf(pdf);
    ASSERT_TRUE(opened);
    PdfiumLock lock;
    LoadedDocument& document = opened->loaded_mut();
    PageOverlays overlays;
    ASSERT_TRUE(numbers_in_embedded_font(lock, document, numbering_of("Стр. {n}"), kPages, overlays));
    if (drawn) {
      ASSERT_TRUE(overlays.draw(lock, document).has_value());
    }
    BufferWriter buffer;
    ASSERT_TRUE(save_document_to_writer(lock, document, buffer).has_value());
    if (!drawn) {
      ASSERT_TRUE(overlays.append_to(buffer.bytes(), kPages));
    }
    testing::write_file(path, std::string(buffer.bytes().begin(), buffer.bytes().end()));
  };
  save(dir / "update.pdf", false);
  save(dir / "drawn.pdf", true);
  testing::write_file(dir / "plain.pdf", pdf);
  const std::vector<std::string> drawn_text = poppler_pages(dir / "drawn.pdf");
  ASSERT_EQ(drawn_text.size(), kPages);
  for (int page = 0; page < static_cast<int>(kPages); ++page) {
    SCOPED_TRACE(page);
    EXPECT_NE(drawn_text[page].find(fmt::format("Стр. {}", page + 1)), std::string::npos) << drawn_text[page];
    const auto ours = testing::render_with_engine(dir / "update.pdf", page, 48);
    const auto engine = testing::render_with_engine(dir / "drawn.pdf", page, 48);
    const auto plain = testing::render_with_engine(dir / "plain.pdf", page, 48);
    ASSERT_TRUE(ours && engine && plain);
    EXPECT_LE(differing(*ours, *engine), 12);
    EXPECT_GT(differing(*engine, *plain), 40);
  }
}

TEST(NumbersInEmbeddedFont, SizeMustBeAboveZero) {
  auto document = testing::open_built_pdf(make_pdf({TestPage{}}));
  Numbering numbering = numbering_of("Стр. {n}");
  numbering.to = 0;
  numbering.size_pt = 0;
  PdfiumLock lock;
  PageOverlays overlays;
  const auto numbered = numbers_in_embedded_font(lock, document->loaded_mut(), numbering, 1, overlays);
  ASSERT_FALSE(numbered);
  EXPECT_EQ(numbered.error().display(), "кегль номера должен быть больше нуля");
  EXPECT_TRUE(overlays.empty());
}

}  // namespace
}  // namespace tavorin::pdf
