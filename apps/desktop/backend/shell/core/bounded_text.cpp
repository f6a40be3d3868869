#include "core/bounded_text.h"

namespace tavorin::shell {

namespace {

bool starts_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

}  // namespace

std::string bounded_text(std::string_view text, std::size_t max_chars) {
  if (text.size() <= max_chars) return std::string(text);  // fewer bytes than allowed characters
  if (max_chars == 0) return {};
  std::size_t characters = 0;
  std::size_t cut = text.size();  // where character number max_chars begins, if there is one
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!starts_character(text[i])) continue;
    if (characters == max_chars - 1) cut = i;
    if (++characters > max_chars) return std::string(text.substr(0, cut)) + "…";
  }
  return std::string(text);
}

}  // namespace tavorin::shell
