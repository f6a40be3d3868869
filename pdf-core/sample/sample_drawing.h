// Content-stream pieces of the built-in sample document, each appended to
// the page being built and ending with a line feed. Positions are x from the
// left edge and top from the top edge of an A4 page, in points.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavorin::pdf::sample {

inline constexpr float kPageWidth = 595;
inline constexpr float kPageHeight = 842;

enum class SampleFont : std::uint8_t { Regular = 0, Bold = 1, Oblique = 2 };  // /F1, /F2, /F3

// One line of text; "\", "(" and ")" are escaped.
void draw_text_line(std::string& page, SampleFont font, std::string_view text, float x, float top,
                    float size);
// A horizontal line from x 64 to x 531.
void draw_rule(std::string& page, float top, float line_width);
// A 9-point outlined square whose top edge is one point below `top`.
void draw_checkbox(std::string& page, float top);
// A filled bar 44 points wide standing on PDF y 422.
void draw_bar(std::string& page, float x, float height);
// The chapter title and a rule at the head of ordinary pages.
void draw_running_head(std::string& page, std::uint32_t page_number);
// A rule, "Tavorin sample" and the page number at the foot of ordinary pages.
void draw_page_footer(std::string& page, std::uint32_t page_number);
// The page number near the top right corner; the last piece of every page but the first.
void draw_page_badge(std::string& page, std::uint32_t page_number);

}  // namespace tavorin::pdf::sample
