/*
 * Formats the pieces of PDF syntax an update writes: fill colours, hex strings, stream objects and
 * matrices, with each number written by text::pdf_number.
 */
#include "compose/update_object_text.h"

#include <fmt/format.h>

#include "text/pdf_number.h"

namespace tavorin::pdf {

std::string colour(RgbColor c) {
  // Each 0..255 channel is divided by 255, so 51 becomes 0.2 before it is formatted.
  return fmt::format("{} {} {} rg", text::pdf_number(c.red / 255.0f), text::pdf_number(c.green / 255.0f),
                     text::pdf_number(c.blue / 255.0f));
}

std::string hex_string(std::string_view bytes) {
  std::string out = "<";
  // Every byte becomes two upper-case hex digits, so "A\n" is written <410A>.
  for (const char c : bytes) out += fmt::format("{:02X}", static_cast<unsigned char>(c));
  return out + ">";
}

std::string stream_object(std::string_view data, std::string_view entries) {
  // /Length is the byte count of `data`; the newline before endstream is not counted in it.
  return fmt::format("<<{}/Length {}>>\nstream\n{}\nendstream", entries, data.size(), data);
}

std::string matrix_text(const EngineMatrix& m) {
  return fmt::format("{} {} {} {} {} {}", text::pdf_number(m.a), text::pdf_number(m.b), text::pdf_number(m.c),
                     text::pdf_number(m.d), text::pdf_number(m.e), text::pdf_number(m.f));
}

}  // namespace tavorin::pdf
