// Choosing installed fonts for a text in any script: each character is set
// in the first font of a list of preferred files that has it, and a
// character none of them has in the first installed font that does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "fonts/outline_font.h"

namespace tavorin::fonts {

class FontFallback {
 public:
  // `preferred`: font files, best first (missing ones are passed over).
  // `installed_folders`: where the other installed fonts are looked for
  // when no preferred font has a character (read only then, once).
  FontFallback(std::vector<std::filesystem::path> preferred,
               std::vector<std::filesystem::path> installed_folders);

  // For each character of `text`, the font it is set in (an index for
  // `font`): the first that has it; white space and other characters
  // without ink follow the character before them. Nothing when a character
  // with ink is in no installed font.
  std::optional<std::vector<std::uint16_t>> choose(std::u32string_view text);

  const pdf::OutlineFont& font(std::uint16_t index) const { return fonts_[index]->outline; }
  const std::filesystem::path& path(std::uint16_t index) const { return fonts_[index]->path; }

 private:
  struct Loaded {
    std::filesystem::path path;
    pdf::OutlineFont outline;
  };
  // The loaded fonts in order of preference: the preferred ones first, then
  // the installed ones once they are needed.
  void load_preferred();
  void load_installed();
  std::optional<std::uint16_t> first_with(char32_t c);

  std::vector<std::filesystem::path> preferred_;
  std::vector<std::filesystem::path> installed_folders_;
  bool preferred_loaded_ = false;
  bool installed_loaded_ = false;
  std::vector<std::unique_ptr<Loaded>> fonts_;
};

}  // namespace tavorin::fonts
