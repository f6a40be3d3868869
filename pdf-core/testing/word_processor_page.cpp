/*
 * Builds a synthetic page in the style of word-processor exports and records the index that each
 * drawn object should have. A counter advances once per band, word, inkless run, rule and picture,
 * in the order each is written to the content stream. The image, a Type3 font and its single glyph
 * procedure are extra objects after the page's own.
 */
#include "testing/word_processor_page.h"

#include <fmt/format.h>

#include "testing/test_support.h"

namespace tavorin::testing {

namespace {

constexpr int kWordsPerLine = 19;
constexpr double kLineHeight = 12.5;
constexpr double kTop = 60;  // the first baseline, from the top

// Words of two to six letters, different on every line.
std::string word_text(int n) {
  static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";
  std::string word;
  // Lengths run from 2 to 6. Letters step by 3 within a word and by 7 between words, so n = 1
  // gives length 3, letters 7, 10 and 13, which spell "hkn".
  const int length = 2 + n % 5;
  for (int i = 0; i < length; ++i) word += kLetters[static_cast<std::size_t>((n * 7 + i * 3) % 26)];
  return word;
}

// Lines whose tenth word is followed by an inkless run.
bool has_empty_run(int line) { return line == 3 || line == 17 || line == 29 || line == 44; }

// A 64 x 48 picture, 3 bytes per pixel and unfiltered (9216 bytes). Red rises across x to 252,
// green down y to 235, and blue stays at 160.
std::string picture_pixels() {
  std::string rgb;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      rgb += static_cast<char>(x * 4);
      rgb += static_cast<char>(y * 5);
      rgb += static_cast<char>(160);
    }
  }
  return rgb;
}

}  // namespace

WordProcessorPage word_processor_page(int lines) {
  WordProcessorPage page;
  std::uint32_t index = 0;
  // The exporter draws in a top-down frame: y grows downwards.
  std::string content = "1 0 0 -1 0 792 cm\n";
  content += "q 0.85 0.85 0.85 rg 36 30 540 14 re f Q\n";
  page.paths.push_back(index++);
  for (int line = 0; line < lines; ++line) {
    const double baseline = kTop + line * kLineHeight;
    for (int w = 0; w < kWordsPerLine; ++w) {
      const double x = 40 + w * 28.5;
      // The -1 in Tm undoes the page flip so the glyphs are not mirrored.
      content += fmt::format("BT /F1 8 Tf 1 0 0 -1 {:.2f} {:.2f} Tm 0 0 0 rg ({}) Tj ET\n", x, baseline,
                             word_text(line * kWordsPerLine + w));
      page.words.push_back(index++);
      if (w == 9 && has_empty_run(line)) {
        // Codes 1 and 2 map to /g1 and /g2 through /Differences. Both names point at one
        // procedure, "250 0 d0", which sets a width and paints nothing.
        content += fmt::format("BT /T3 8 Tf 1 0 0 -1 {:.2f} {:.2f} Tm <0102> Tj ET\n", x + 20, baseline);
        page.empty_runs.push_back(index++);
      }
    }
    if (line % 3 == 2) {
      content +=
          fmt::format("q 0.2 0.3 0.8 RG 0.75 w 40 {:.2f} m 572 {:.2f} l S Q\n", baseline + 3, baseline + 3);
      page.paths.push_back(index++);
    }
  }
  // The -90 again undoes the flip. The picture covers x from 440 to 560 and y from 670 to 760 in
  // the flipped frame, which is 32 to 122 points above the page bottom.
  content += "q 120 0 0 -90 440 760 cm /Im0 Do Q\n";
  page.image = index++;
  page.object_count = index;

  // Extra objects are numbered in the order they are passed to make_pdf: image, Type3 font, then
  // glyph stream.
  const std::size_t image_id = extra_object_id(1, 0);
  const std::size_t type3_id = extra_object_id(1, 1);
  const std::size_t glyph_id = extra_object_id(1, 2);
  const TestPage built{.content = content,
                       .resources = fmt::format("/XObject << /Im0 {} 0 R >> /Font << /F1 3 0 R /T3 {} 0 R >>",
                                                image_id, type3_id)};
  page.pdf = make_pdf(
      {built},
      {make_stream(
           "/Type /XObject /Subtype /Image /Width 64 /Height 48 /ColorSpace /DeviceRGB /BitsPerComponent 8",
           picture_pixels()),
       fmt::format("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 500 700] /FontMatrix [0.001 0 0 0.001 0 0] "
                   "/CharProcs << /g1 {0} 0 R /g2 {0} 0 R >> /Encoding << /Type /Encoding /Differences [1 "
                   "/g1 /g2] >> "
                   "/FirstChar 1 /LastChar 2 /Widths [250 250] >>",
                   glyph_id),
       make_stream("", "250 0 d0")});
  return page;
}

}  // namespace tavorin::testing
