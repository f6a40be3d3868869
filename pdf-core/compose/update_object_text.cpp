#include "compose/update_object_text.h"

#include <fmt/format.h>

#include "text/pdf_number.h"

namespace tavorin::pdf {

std::string colour(RgbColor c) {
  return fmt::format("{} {} {} rg", text::pdf_number(c.red / 255.0f), text::pdf_number(c.green / 255.0f),
                     text::pdf_number(c.blue / 255.0f));
}

std::string hex_string(std::string_view bytes) {
  std::string out = "<";
  for (const char c : bytes) out += fmt::format("{:02X}", static_cast<unsigned char>(c));
  return out + ">";
}

std::string stream_object(std::string_view data, std::string_view entries) {
  return fmt::format("<<{}/Length {}>>\nstream\n{}\nendstream", entries, data.size(), data);
}

std::string matrix_text(const TextMatrix& m) {
  return fmt::format("{} {} {} {} {} {}", text::pdf_number(m[0]), text::pdf_number(m[1]),
                     text::pdf_number(m[2]), text::pdf_number(m[3]), text::pdf_number(m[4]),
                     text::pdf_number(m[5]));
}

}  // namespace tavorin::pdf
