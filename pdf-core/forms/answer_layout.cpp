/*
 * Builds the content stream of a text field's normal appearance. The background and border go in
 * their own saved graphics state, then a marked /Tx section clips to the area inside the border
 * and places the answer's lines. Character widths are each face's outline advance in ems times the
 * font size, which is either the look's own or fitted to the box. answer_lines does the wrapping,
 * and show_text writes runs of four-hex-digit glyph numbers, switching font resource whenever the
 * face changes.
 */
#include "forms/answer_layout.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "text/pdf_number.h"

namespace tavorin::pdf {

namespace {

constexpr float kTextInset = 2;         // points between the border and the text
constexpr float kLargestAutoSize = 12;  // for text on several lines
constexpr float kSmallestAutoSize = 4;

// Coordinates are rounded to thousandths before formatting, so 1.23456 is written as 1.235.
std::string num(float value) { return text::pdf_number(std::round(value * 1000.0f) / 1000.0f); }

bool is_line_break(char32_t c) { return c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029; }

// The fill ("rg") or stroke ("RG") operator for a colour; "" for none.
std::string color_operator(const FieldColor& color, bool stroke) {
  // The component count picks the space: 1 gray, 3 RGB, 4 CMYK; any other count, such as none,
  // writes nothing.
  switch (color.size()) {
    case 1: return fmt::format("{} {}", num(color[0]), stroke ? "G" : "g");
    case 3:
      return fmt::format("{} {} {} {}", num(color[0]), num(color[1]), num(color[2]), stroke ? "RG" : "rg");
    case 4:
      return fmt::format("{} {} {} {} {}", num(color[0]), num(color[1]), num(color[2]), num(color[3]),
                         stroke ? "K" : "k");
    default: return "";
  }
}

// A colour darkened (or lightened, for a factor above 1) by `factor`, for
// the sides of a bevelled border.
FieldColor shaded(const FieldColor& color, float factor) {
  FieldColor out = color;
  const bool cmyk = out.size() == 4;
  // CMYK is scaled on the complement so a factor below 1 darkens in both spaces: RGB 0.8 at 0.5
  // gives 0.4, CMYK 0.2 at 0.5 gives 0.6 ink.
  for (float& c : out) c = std::clamp(cmyk ? 1 - (1 - c) * factor : c * factor, 0.0f, 1.0f);
  return out;
}

const AnswerFontFace& face_of(const AnswerCharacters& answer, std::span<const AnswerFontFace> faces,
                              std::size_t i) {
  // An out-of-range face index falls back to the last face; faces must not be empty.
  return faces[std::min<std::size_t>(answer.face[i], faces.size() - 1)];
}

float advance_of(const AnswerCharacters& answer, std::span<const AnswerFontFace> faces, std::size_t i) {
  return face_of(answer, faces, i).outline->advance(answer.text[i]);
}

// The tallest ascent and deepest descent of the faces, in ems.
std::pair<float, float> extent(std::span<const AnswerFontFace> faces) {
  float ascent = 0, descent = 0;
  for (const AnswerFontFace& face : faces) {
    ascent = std::max(ascent, face.outline->ascent());
    descent = std::max(descent, face.outline->descent());
  }
  if (ascent + descent <= 0) return {0.8f, 0.2f};
  return {ascent, descent};
}

// The space the border leaves for the text.
float border_room(const FieldLook& look) {
  if (!look.border) return 0;
  // Bevelled and inset borders take twice the width: the stroke plus the shaded band drawn inside
  // it.
  const bool doubled = look.border_style == BorderStyle::Beveled || look.border_style == BorderStyle::Inset;
  return look.border_width * (doubled ? 2 : 1);
}

float line_width(const AnswerCharacters& answer, std::span<const AnswerFontFace> faces, std::size_t first,
                 std::size_t last) {
  float width = 0;
  for (std::size_t i = first; i < last; ++i) width += advance_of(answer, faces, i);
  return width;
}

std::string background_and_border(const FieldLook& look) {
  std::string out;
  const float w = look.width, h = look.height;
  if (look.background) {
    if (auto fill = color_operator(*look.background, false); !fill.empty()) {
      out += fmt::format("{} 0 0 {} {} re f\n", fill, num(w), num(h));
    }
  }
  if (!look.border || look.border_width <= 0) return out;
  const std::string stroke = color_operator(*look.border, true);
  if (stroke.empty()) return out;
  const float bw = look.border_width;
  const float half = bw / 2;
  switch (look.border_style) {
    case BorderStyle::Underline:
      out += fmt::format("{} {} w 0 {} m {} {} l S\n", stroke, num(bw), num(half), num(w), num(half));
      break;
    case BorderStyle::Dashed: {
      std::string dash;
      for (float d : look.dash) dash += num(d) + " ";
      if (!dash.empty()) dash.pop_back();
      out += fmt::format("{} {} w [{}] 0 d {} {} {} {} re S [] 0 d\n", stroke, num(bw), dash, num(half),
                         num(half), num(w - bw), num(h - bw));
      break;
    }
    case BorderStyle::Beveled:
    case BorderStyle::Inset: {
      // Light from the upper left: the inner sides in two shades.
      const FieldColor base = look.background.value_or(FieldColor{1});
      const bool beveled = look.border_style == BorderStyle::Beveled;
      // Bevelled: white above, the background halved below; inset: gray 0.5 above, 0.75 below.
      const FieldColor upper = beveled ? FieldColor{1} : FieldColor{0.5f};
      const FieldColor lower = beveled ? shaded(base, 0.5f) : FieldColor{0.75f};
      const float in = bw, in2 = 2 * bw;
      // The upper band: a six-point shape running up the left side and along the top, between bw
      // and 2bw from the edge.
      out += fmt::format("{} {} {} m {} {} l {} {} l {} {} l {} {} l {} {} l f\n",
                         color_operator(upper, false), num(in), num(in), num(in), num(h - in), num(w - in),
                         num(h - in), num(w - in2), num(h - in2), num(in2), num(h - in2), num(in2), num(in2));
      out +=
          fmt::format("{} {} {} m {} {} l {} {} l {} {} l {} {} l {} {} l f\n", color_operator(lower, false),
                      num(w - in), num(h - in), num(w - in), num(in), num(in), num(in), num(in2), num(in2),
                      num(w - in2), num(in2), num(w - in2), num(h - in2));
      // Both shaded styles also get the solid outer rectangle.
      [[fallthrough]];
    }
    case BorderStyle::Solid:
      out += fmt::format("{} {} w {} {} {} {} re S\n", stroke, num(bw), num(half), num(half), num(w - bw),
                         num(h - bw));
      break;
  }
  return out;
}

// Glyph numbers of the characters [first, last) as runs of one face each.
std::string show_text(const AnswerCharacters& answer, std::span<const AnswerFontFace> faces,
                      std::size_t first, std::size_t last, float size) {
  std::string out;
  std::size_t current = SIZE_MAX;
  std::string hex;
  auto flush = [&] {
    if (!hex.empty()) out += "<" + hex + "> Tj ";
    hex.clear();
  };
  for (std::size_t i = first; i < last; ++i) {
    const std::size_t face = std::min<std::size_t>(answer.face[i], faces.size() - 1);
    if (face != current) {
      flush();
      out += fmt::format("/{} {} Tf ", faces[face].resource_name, num(size));
      current = face;
    }
    const std::uint32_t glyph = faces[face].outline->glyph_index(answer.text[i]);
    // Glyph 0, or one that four hex digits cannot hold, is not drawn; instead a negative TJ
    // adjustment moves the pen on by its advance, so an advance of 0.25 em gives [-250] TJ.
    if (glyph == 0 || glyph > 0xFFFF) {
      // Nothing to show (a space the font lacks): only its room.
      flush();
      out += fmt::format("[{}] TJ ", num(-faces[face].outline->advance(answer.text[i]) * 1000));
      continue;
    }
    hex += fmt::format("{:04X}", glyph);
  }
  flush();
  return out;
}

}  // namespace

std::string fill_color_operator(const FieldColor& color) {
  const std::string op = color_operator(color, false);
  // A colour with no usable component count falls back to black.
  return op.empty() ? "0 g" : op;
}

std::vector<std::pair<std::size_t, std::size_t>> answer_lines(const AnswerCharacters& answer,
                                                              std::span<const AnswerFontFace> faces,
                                                              float size, float width) {
  std::vector<std::pair<std::size_t, std::size_t>> lines;
  const std::size_t n = answer.text.size();
  std::size_t start = 0;
  // start may equal n, so an empty text gives one empty line and "a\n" gives [0,1) then the empty
  // [2,2).
  while (start <= n) {
    std::size_t end = start;
    while (end < n && !is_line_break(answer.text[end])) ++end;
    // One paragraph [start, end), wrapped.
    std::size_t line = start;
    while (true) {
      float used = 0;
      std::size_t i = line, last_space = SIZE_MAX;
      while (i < end) {
        const float advance = advance_of(answer, faces, i) * size;
        // A character breaks the line only when it would overflow and is not its line's first, so
        // an over-wide character still gets a line; spaces never break and may hang past the edge.
        if (used + advance > width && i > line && answer.text[i] != U' ') break;
        if (answer.text[i] == U' ') last_space = i;
        used += advance;
        ++i;
      }
      if (i >= end) {
        lines.emplace_back(line, end);
        break;
      }
      // The cut falls at the last space after the line's start, which is left out, else mid-word
      // at the overflowing character; spaces opening the next line are skipped.
      const bool at_space = last_space != SIZE_MAX && last_space > line;
      const std::size_t cut = at_space ? last_space : i;
      lines.emplace_back(line, cut);
      line = at_space ? cut + 1 : cut;
      while (line < end && answer.text[line] == U' ') ++line;
      if (line >= end) break;
    }
    if (end >= n) break;
    // A CR LF pair is one break.
    start = end + ((answer.text[end] == U'\r' && end + 1 < n && answer.text[end + 1] == U'\n') ? 2 : 1);
  }
  return lines;
}

float answer_font_size(const FieldLook& look, const AnswerCharacters& answer,
                       std::span<const AnswerFontFace> faces) {
  // Only a size of zero or less is fitted.
  if (look.font_size > 0) return look.font_size;
  if (faces.empty()) return kLargestAutoSize;
  const auto [ascent, descent] = extent(faces);
  const float room = border_room(look);
  const float inner_width = std::max(1.0f, look.width - 2 * (room + kTextInset));
  const float inner_height = std::max(1.0f, look.height - 2 * room);
  if (!look.multiline) {
    // Height fit, then width fit: a 20-point-high box with an extent of 1 em allows 18, and 5 ems
    // of text in 96 points allows 19.2, so 18 is used; comb fields skip the width fit.
    float size = (inner_height - 2) / (ascent + descent);
    if (look.comb_cells <= 0) {
      const float width = line_width(answer, faces, 0, answer.text.size());
      if (width > 0) size = std::min(size, inner_width / width);
    }
    return std::max(size, 1.0f);
  }
  // Tries 12, 11.5 and so on down to 4.5, taking the first size whose wrapped lines fit the
  // height, else 4.
  for (float size = kLargestAutoSize; size > kSmallestAutoSize; size -= 0.5f) {
    const auto lines = answer_lines(answer, faces, size, inner_width);
    if (static_cast<float>(lines.size()) * size * (ascent + descent) <= inner_height - 2) return size;
  }
  return kSmallestAutoSize;
}

std::string answer_appearance_content(const FieldLook& look, const AnswerCharacters& answer,
                                      std::span<const AnswerFontFace> faces) {
  // Background and border sit in their own q/Q so their line width, dash and colour do not reach
  // the text; with no faces or no text only the empty /Tx section follows.
  std::string out = "q\n" + background_and_border(look) + "Q\n/Tx BMC\n";
  if (faces.empty() || answer.text.empty()) return out + "EMC\n";
  const float size = answer_font_size(look, answer, faces);
  const auto [ascent, descent] = extent(faces);
  const float room = border_room(look);
  const float left = room + kTextInset;
  const float inner_width = std::max(1.0f, look.width - 2 * left);
  out += fmt::format("q\n{} {} {} {} re W n\nBT\n{}\n", num(room), num(room), num(look.width - 2 * room),
                     num(look.height - 2 * room), fill_color_operator(look.text_color));

  auto place_line = [&](std::size_t first, std::size_t last, float baseline) {
    const float width = line_width(answer, faces, first, last) * size;
    float x = left;
    // Quadding 1 centres and 2 right-aligns; a 40-point line in 100 points of room starts 30
    // points in when centred.
    if (look.quadding == 1) x = left + (inner_width - width) / 2;
    if (look.quadding == 2) x = left + inner_width - width;
    out += fmt::format("1 0 0 1 {} {} Tm {}\n", num(x), num(baseline),
                       show_text(answer, faces, first, last, size));
  };

  if (look.multiline) {
    const float step = size * (ascent + descent);
    // The first baseline sits one ascent below the top, less the border room and half the inset;
    // each following line is one full extent lower.
    float baseline = look.height - room - kTextInset / 2 - ascent * size;
    for (const auto& [first, last] : answer_lines(answer, faces, size, inner_width)) {
      place_line(first, last, baseline);
      baseline -= step;
    }
  } else {
    // The extent box is centred and the baseline raised by its descent: height 20, size 10, with
    // 0.8 and 0.2 ems, gives 7.
    const float baseline = (look.height - (ascent + descent) * size) / 2 + descent * size;
    if (look.comb_cells > 0) {
      // One character in the middle of each cell.
      const float cell = look.width / static_cast<float>(look.comb_cells);
      const std::size_t count =
          std::min<std::size_t>(answer.text.size(), static_cast<std::size_t>(look.comb_cells));
      for (std::size_t i = 0; i < count; ++i) {
        const float x = cell * static_cast<float>(i) + (cell - advance_of(answer, faces, i) * size) / 2;
        out += fmt::format("1 0 0 1 {} {} Tm {}\n", num(x), num(baseline),
                           show_text(answer, faces, i, i + 1, size));
      }
    } else {
      // Without wrapping, only the text before the first line break is shown.
      std::size_t end = 0;
      while (end < answer.text.size() && !is_line_break(answer.text[end])) ++end;
      place_line(0, end, baseline);
    }
  }
  return out + "ET\nQ\nEMC\n";
}

}  // namespace tavorin::pdf
