// A font file read for its glyph outlines, so that text can be drawn as
// plain paths in places where no font can be embedded (an annotation's
// appearance stream written through the engine has no resources).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

namespace tavorin::pdf {

class OutlineFont {
 public:
  // Loads the first face of a TrueType, OpenType or collection file; the
  // reason as text on failure.
  static std::expected<OutlineFont, std::string> load(const std::filesystem::path& path);
  // The first candidate of the platform's list that loads; the last reason when none does.
  static std::expected<OutlineFont, std::string> load_default();

  OutlineFont(OutlineFont&&) noexcept;
  OutlineFont& operator=(OutlineFont&&) noexcept;
  ~OutlineFont();

  // Metrics in ems (1 = the font size): ascent above and descent below the baseline.
  float ascent() const;
  float descent() const;
  // Whether the font has a glyph for `c`.
  bool has_glyph(char32_t c) const;
  // The number of the glyph the font's character map gives `c` (0: none).
  std::uint32_t glyph_index(char32_t c) const;
  // The advance width of `c` in ems (the missing-glyph box's when absent).
  float advance(char32_t c) const;
  // The outline of `c` as PDF path operators (m, l, c, h), in font units with
  // the origin on the baseline; empty for a glyph without outline.
  std::string glyph_path(char32_t c) const;
  // Font units per em, to scale `glyph_path`.
  float units_per_em() const;

 private:
  struct Face;
  explicit OutlineFont(std::unique_ptr<Face> face);
  std::unique_ptr<Face> face_;
};

}  // namespace tavorin::pdf
