/*
 * Lays out and draws a callout box as an appearance stream. `wrap_callout_text` splits text into
 * paragraphs at line feeds and hands each one to `wrap_paragraph`, which fills lines greedily and
 * falls back to `place_long_word` for words wider than a line. Widths are font advances scaled by
 * kCalloutFontSize. `callout_appearance` wraps everything in q/Q and uses `page_transform` to map
 * displayed-page points into unrotated page space. It draws the frame, then, when a font is given,
 * clips to the box and paints each character as a filled glyph outline.
 */
#include "annotations/callout_appearance.h"

#include <fmt/format.h>

#include "text/code_points.h"
#include "text/pdf_number.h"

namespace tavorin::pdf {

namespace {

using text::pdf_number;

float width_of(const OutlineFont& font, std::u32string_view text) {
  float width = 0;
  for (const char32_t c : text) width += font.advance(c) * kCalloutFontSize;
  return width;
}

// Appends `word` to the lines, breaking it between letters where it is wider than a line.
void place_long_word(const OutlineFont& font, std::u32string_view word, float width,
                     std::vector<std::u32string>& lines) {
  // Each piece takes at least one character, even one wider than the line, so no empty piece is
  // ever emitted and the loop always advances.
  std::u32string piece;
  float piece_width = 0;
  for (const char32_t c : word) {
    const float w = font.advance(c) * kCalloutFontSize;
    if (!piece.empty() && piece_width + w > width) {
      lines.push_back(std::move(piece));
      piece.clear();
      piece_width = 0;
    }
    piece.push_back(c);
    piece_width += w;
  }
  // The last piece is always pushed, so the caller can take it back as its current line.
  lines.push_back(std::move(piece));
}

// Words are split at single spaces; empty words between repeated spaces are skipped, so a run of
// spaces becomes one space. The `<=` in the loop condition lets the text after the last space be
// read. The loop ends once `at` passes the end.
void wrap_paragraph(const OutlineFont& font, std::u32string_view paragraph, float width,
                    std::vector<std::u32string>& lines) {
  const float space = font.advance(U' ') * kCalloutFontSize;
  std::u32string line;
  float line_width = 0;
  std::size_t at = 0;
  bool any_word = false;
  while (at <= paragraph.size()) {
    const std::size_t end = std::min(paragraph.find(U' ', at), paragraph.size());
    const std::u32string_view word = paragraph.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    any_word = true;
    const float w = width_of(font, word);
    // Appends the word to the current line, with one space, while the total still fits the width.
    if (!line.empty() && line_width + space + w <= width) {
      line += U' ';
      line += word;
      line_width += space + w;
      continue;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    line.clear();
    line_width = 0;
    if (w <= width) {
      line = word;
      line_width = w;
    } else {
      place_long_word(font, word, width, lines);
      // The long word's last piece becomes the current line, so following words can join it.
      line = std::move(lines.back());
      lines.pop_back();
      line_width = width_of(font, line);
    }
  }
  // A paragraph without words, whether empty or spaces only, still yields one empty line, so blank
  // lines keep their place.
  if (!line.empty() || !any_word) lines.push_back(std::move(line));
}

// The transform from displayed-page points to unrotated page space.
std::string page_transform(const PlanPageFrame& page) {
  // For 90°, the matrix maps (x, y) to (ox + gw − y, oy + x), so the displayed origin lands at (ox
  // + gw, oy). Any rotation other than 90, 180 or 270 gets a plain translation.
  const float ox = page.origin.x, oy = page.origin.y, gw = page.width, gh = page.height;
  switch (page.rotation_deg) {
    case 90: return fmt::format("0 1 -1 0 {} {} cm\n", pdf_number(ox + gw), pdf_number(oy));
    case 180: return fmt::format("-1 0 0 -1 {} {} cm\n", pdf_number(ox + gw), pdf_number(oy + gh));
    case 270: return fmt::format("0 -1 1 0 {} {} cm\n", pdf_number(ox), pdf_number(oy + gh));
    default: return fmt::format("1 0 0 1 {} {} cm\n", pdf_number(ox), pdf_number(oy));
  }
}

std::string rgb(RgbColor color) {
  return fmt::format("{} {} {}", pdf_number(color.red / 255.0f), pdf_number(color.green / 255.0f),
                     pdf_number(color.blue / 255.0f));
}

}  // namespace

// A trailing carriage return is dropped, so CRLF breaks once. Tabs become spaces and so separate
// words. Because the loop runs while `at <= size`, empty text gives one empty line and a final
// line feed adds an empty last line.
std::vector<std::u32string> wrap_callout_text(const OutlineFont& font, std::u32string_view text,
                                              float width) {
  std::vector<std::u32string> lines;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find(U'\n', at), text.size());
    std::u32string_view paragraph = text.substr(at, end - at);
    if (!paragraph.empty() && paragraph.back() == U'\r') paragraph.remove_suffix(1);
    std::u32string tabs_as_spaces(paragraph);
    for (char32_t& c : tabs_as_spaces) {
      if (c == U'\t') c = U' ';
    }
    wrap_paragraph(font, tabs_as_spaces, width, lines);
    at = end + 1;
  }
  return lines;
}

std::string callout_appearance(const OutlineFont* font, std::string_view text, const ShownBox& box,
                               RgbColor frame_color, const PlanPageFrame& page) {
  // The stroke is centred on the path, so insetting the rectangle by half the frame width keeps
  // the whole stroke inside the box. For example, a 60 × 20 box gives a 58.5 × 18.5 path starting
  // 0.75 in.
  const float inset = kCalloutFrameWidth / 2;
  std::string out = "q\n" + page_transform(page);
  const std::string frame =
      fmt::format("{} {} {} {} re", pdf_number(box.left + inset), pdf_number(box.bottom + inset),
                  pdf_number(std::max(box.width - kCalloutFrameWidth, 0.0f)),
                  pdf_number(std::max(box.height - kCalloutFrameWidth, 0.0f)));
  // The same rectangle is filled white, then stroked in the frame colour.
  out += fmt::format("1 g {} f\n", frame);
  out += fmt::format("{} RG {} w {} S\n", rgb(frame_color), pdf_number(kCalloutFrameWidth), frame);
  // Without a font the text is skipped, but the q opened above is still closed.
  if (font == nullptr) return out + "Q\n";

  // Text is clipped to the box, as the page's box hides what overflows it.
  out += fmt::format("{} {} {} {} re W n\n0.067 g\n", pdf_number(box.left), pdf_number(box.bottom),
                     pdf_number(box.width), pdf_number(box.height));
  // The first baseline sits below the padding, by half of the line height left over after the
  // glyph height, and by the ascent. This centres the glyphs vertically within the first line's
  // height.
  const float line_height = kCalloutFontSize * kCalloutLineHeight;
  const float glyph_height = (font->ascent() + font->descent()) * kCalloutFontSize;
  // The scale converts glyph outlines from font units to points at the callout size.
  const float scale = kCalloutFontSize / font->units_per_em();
  float baseline = box.bottom + box.height - kCalloutPadding - (line_height - glyph_height) / 2 -
                   font->ascent() * kCalloutFontSize;
  for (const std::u32string& line :
       wrap_callout_text(*font, text::decode_utf8(text), box.width - 2 * kCalloutPadding)) {
    // Lines that are only partly below the box are still drawn and cut by the clip.
    if (baseline + font->ascent() * kCalloutFontSize < box.bottom) break;  // wholly below the box
    float x = box.left + kCalloutPadding;
    for (const char32_t c : line) {
      // Each glyph is painted within its own q/Q, scaled and moved to the pen position. A
      // character with an empty path is not painted but still advances the pen.
      const std::string path = font->glyph_path(c);
      if (!path.empty()) {
        out += fmt::format("q {} 0 0 {} {} {} cm {} f Q\n", pdf_number(scale), pdf_number(scale),
                           pdf_number(x), pdf_number(baseline), path);
      }
      x += font->advance(c) * kCalloutFontSize;
    }
    baseline -= line_height;
  }
  return out + "Q\n";
}

}  // namespace tavorin::pdf
