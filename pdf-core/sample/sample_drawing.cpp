/*
 * Builds the sample's content-stream pieces as text. Each top-from-the-top position is turned into
 * a PDF y by subtracting it from the page height. The running head and the footer are put together
 * from the text-line and rule pieces.
 */
#include "sample/sample_drawing.h"

#include <fmt/format.h>

#include <algorithm>

#include "sample/sample_text.h"
#include "text/pdf_number.h"

namespace tavorin::pdf::sample {

namespace {

using text::pdf_number;

constexpr std::string_view kFontNames[] = {"/F1", "/F2", "/F3"};

float pdf_y(float top) { return kPageHeight - top; }

}  // namespace

void draw_text_line(std::string& page, SampleFont font, std::string_view text, float x, float top,
                    float size) {
  // Backslashes are doubled first; escaping the parentheses first would have their added
  // backslashes doubled again.
  std::string escaped = replace_char(text, '\\', "\\\\");
  escaped = replace_char(escaped, '(', "\\(");
  escaped = replace_char(escaped, ')', "\\)");
  page += fmt::format("0 g BT {} {} Tf 1 0 0 1 {} {} Tm ({}) Tj ET\n", kFontNames[static_cast<int>(font)],
                      pdf_number(size), pdf_number(x), pdf_number(pdf_y(top)), escaped);
}

void draw_rule(std::string& page, float top, float line_width) {
  const std::string y = pdf_number(pdf_y(top));
  page += fmt::format("{} w 0.15 0.15 0.2 RG 64 {} m 531 {} l S\n", pdf_number(line_width), y, y);
}

void draw_checkbox(std::string& page, float top) {
  page += fmt::format("{} w 0.3 0.3 0.35 RG 64 {} 9 9 re S\n", pdf_number(0.7f), pdf_number(841 - top));
}

void draw_bar(std::string& page, float x, float height) {
  // The last colour value goes through {:.2f}, so 0.8 is written 0.80, unlike the two 0.55 values
  // written by pdf_number.
  page += fmt::format("{} {} {:.2f} rg {} 422 44 {} re f 0 g\n", pdf_number(0.55f), pdf_number(0.55f), 0.8f,
                      pdf_number(x), pdf_number(height));
}

void draw_running_head(std::string& page, std::uint32_t page_number) {
  // There are twenty pages per chapter: page 21 gives 1, and page 100 gives 5, which is capped at
  // 4, the last of the five titles.
  const std::size_t chapter = std::min<std::size_t>(page_number / 20, 4);
  draw_text_line(page, SampleFont::Oblique, kChapterTitles[chapter], 64, 56, 9);
  draw_rule(page, 66, 0.5f);
}

void draw_page_footer(std::string& page, std::uint32_t page_number) {
  draw_rule(page, 776, 0.5f);
  draw_text_line(page, SampleFont::Regular, "Tavorin sample", 64, 792, 9);
  // A top of 792 puts the footer text at PDF y 50, below the rule at y 66.
  draw_text_line(page, SampleFont::Regular, fmt::format("{}", page_number), 501, 792, 9);
}

void draw_page_badge(std::string& page, std::uint32_t page_number) {
  page += fmt::format("BT /F2 15 Tf 0.55 0.58 0.66 rg 1 0 0 1 507 786 Tm ({}) Tj ET\n", page_number);
}

}  // namespace tavorin::pdf::sample
