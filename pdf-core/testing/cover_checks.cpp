/*
 * Measures a saved PDF for cover tests in two separate ways: pdftotext is run through a shell pipe
 * to read the words, as counts or with boxes, and the engine's text search finds the character
 * boxes of one word. word_box returns the rect and PageFrame that white_cover and
 * differing_outside take. white_cover turns a rect in points into a Markup in page fractions.
 * differing_outside compares two renderings while ignoring the area around the cover.
 */
#include "testing/cover_checks.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "testing/plan_saving.h"
#include "text/utf16.h"

namespace tavorin::testing {

pdf::Markup white_cover(const pdf::PdfRect& rect, const PageFrame& frame, std::uint64_t page) {
  // Every value is a fraction of the page: on a 612-point-wide page, a left edge at 61.2 gives
  // 0.1. The fill is white and the opacity is 1.
  return pdf::Markup{pdf::MarkupKind::Cover,
                     page,
                     rect.left / frame.width,
                     rect.bottom / frame.height,
                     rect.width() / frame.width,
                     rect.height() / frame.height,
                     {255, 255, 255},
                     1.0f};
}

// Words of page `page` (from 0) as pdftotext reads them, counted.
std::map<std::string, int> page_words(const std::filesystem::path& pdf, int page) {
  // pdftotext numbers pages from 1, hence page + 1; -q and the stderr redirect keep its messages
  // out, and "-" sends the text to the pipe.
  const std::string command =
      fmt::format("pdftotext -q -f {0} -l {0} '{1}' - 2>/dev/null", page + 1, pdf.string());
  std::string text;
  // When popen fails, the text stays empty and an empty map comes back, with no error.
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, read);
    ::pclose(pipe);
  }
  std::map<std::string, int> words;
  std::istringstream in(text);
  // Words are split on whitespace only, so punctuation stays attached: "end." and "end" are
  // counted apart.
  for (std::string word; in >> word;) ++words[word];
  return words;
}

// The box of the `occurrence`th (from 0) whole-word match of `word` on the
// page, as the engine measures its characters, and the page's size.
std::pair<pdf::PdfRect, PageFrame> word_box(const std::filesystem::path& pdf, int page,
                                            const std::string& word, int occurrence) {
  // The box starts inverted so that the first character box replaces it through min and max; if no
  // character box is read, it stays inverted.
  pdf::PdfRect box{1e9f, 1e9f, -1e9f, -1e9f};
  PageFrame frame;
  testing::inspect_page(
      pdf, page, [&](const pdf::PdfiumApi& api, const pdf::LoadedDocument&, FPDF_PAGE handle) {
        frame = {api.FPDF_GetPageWidthF(handle), api.FPDF_GetPageHeightF(handle)};
        FPDF_TEXTPAGE text = api.FPDFText_LoadPage(handle);
        ASSERT_NE(text, nullptr);
        const std::u16string wanted = text::utf8_to_utf16(word);
        FPDF_SCHHANDLE search =
            api.FPDFText_FindStart(text, reinterpret_cast<FPDF_WIDESTRING>(wanted.c_str()),
                                   pdf::engine_const::kMatchCase | pdf::engine_const::kMatchWholeWord, 0);
        bool found = false;
        // FindNext runs occurrence + 1 times, so occurrence 2 lands on the third match.
        for (int i = 0; i <= occurrence; ++i) found = api.FPDFText_FindNext(search);
        ASSERT_TRUE(found) << word;
        const int first = api.FPDFText_GetSchResultIndex(search);
        const int count = api.FPDFText_GetSchCount(search);
        for (int c = first; c < first + count; ++c) {
          double l = 0, r = 0, b = 0, t = 0;
          // The match's characters are first through first + count - 1; their boxes are unioned,
          // and a character whose box the engine does not give is skipped.
          if (!api.FPDFText_GetCharBox(text, c, &l, &r, &b, &t)) continue;
          box = {std::min(box.left, float(l)), std::min(box.bottom, float(b)), std::max(box.right, float(r)),
                 std::max(box.top, float(t))};
        }
        api.FPDFText_FindClose(search);
        api.FPDFText_ClosePage(text);
      });
  return {box, frame};
}

// Pixels of `a` outside `skipped` (page points, y up) grown by `margin`
// pixels that no pixel of `b` within one pixel of them matches: what
// differs beyond the glyph caches of the renderers, which rasterize a glyph
// at the sub-pixel offset of its first use on the page.
int differing_outside(const RgbImage& a, const RgbImage& b, const PageFrame& frame,
                      const pdf::PdfRect& skipped, int margin) {
  if (a.width != b.width || a.height != b.height) return -1;
  // Points-to-pixels scale: at 72 dpi it is 1, at 144 dpi it is 2.
  const double sx = a.width / frame.width, sy = a.height / frame.height;
  const int left = static_cast<int>(skipped.left * sx) - margin;
  const int right = static_cast<int>(skipped.right * sx) + margin;
  // Pixel rows count from the top, so y is flipped: a top edge of 700 on a 792-point page at scale
  // 1 gives row 92, minus the margin.
  const int top = static_cast<int>((frame.height - skipped.top) * sy) - margin;
  const int bottom = static_cast<int>((frame.height - skipped.bottom) * sy) + margin;
  // True when some pixel of q in the 3x3 block around (x, y) is within 24 of p's pixel in every
  // channel, which lets a glyph shifted by one pixel still match.
  auto near = [&](const RgbImage& p, const RgbImage& q, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * p.width + x) * 3;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= q.width || ny >= q.height) continue;
        const std::size_t j = (static_cast<std::size_t>(ny) * q.width + nx) * 3;
        if (std::abs(p.rgb[i] - q.rgb[j]) <= 24 && std::abs(p.rgb[i + 1] - q.rgb[j + 1]) <= 24 &&
            std::abs(p.rgb[i + 2] - q.rgb[j + 2]) <= 24) {
          return true;
        }
      }
    }
    return false;
  };
  int count = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (x >= left && x <= right && y >= top && y <= bottom) continue;
      // The check runs both ways, so a mark present only in b also counts.
      if (!near(a, b, x, y) || !near(b, a, x, y)) ++count;
    }
  }
  return count;
}

// Each word pdftotext reads on page `page` with its box (points, to the
// hundredth), in reading order.
std::vector<std::string> placed_words(const std::filesystem::path& pdf, int page) {
  const std::string command =
      fmt::format("pdftotext -q -bbox -f {0} -l {0} '{1}' - 2>/dev/null", page + 1, pdf.string());
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, read);
    ::pclose(pipe);
  }
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    char word[512] = {};
    // Only -bbox word lines fill all five fields, so other lines are dropped; %511[^<] reads the
    // word up to the closing tag and stays within the 512-byte buffer.
    if (std::sscanf(line.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%511[^<]", &x0,
                    &y0, &x1, &y1, word) == 5) {
      words.push_back(fmt::format("{} {:.2f} {:.2f} {:.2f} {:.2f}", word, x0, y0, x1, y1));
    }
  }
  return words;
}

}  // namespace tavorin::testing
