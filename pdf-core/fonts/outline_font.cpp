/*
 * Reads one face of a font file with FreeType to give metrics and glyph outlines in ems or font
 * units. load keeps the first face only if it is scalable, has a nonzero units per em and selects
 * a Unicode character map. load_default tries the platform's candidates until one maps 'Ж'.
 * glyph_path loads each glyph unscaled and unhinted, then turns its outline into PDF path text
 * through four callbacks.
 */
#include "fonts/outline_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <fmt/format.h>

#include "platform/platform_values.h"

namespace tavorin::pdf {

// Each font owns its own FreeType library. The face is released before the library that made it,
// and the null checks let a half-built Face from a failed load be destroyed.
struct OutlineFont::Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

OutlineFont::OutlineFont(std::unique_ptr<Face> face) : face_(std::move(face)) {}
// Defaulted here, where Face is complete, because unique_ptr needs the full type to destroy it.
OutlineFont::OutlineFont(OutlineFont&&) noexcept = default;
OutlineFont& OutlineFont::operator=(OutlineFont&&) noexcept = default;
OutlineFont::~OutlineFont() = default;

std::expected<OutlineFont, std::string> OutlineFont::load(const std::filesystem::path& path) {
  auto face = std::make_unique<Face>();
  if (FT_Init_FreeType(&face->library) != 0) return std::unexpected(std::string("FreeType не запустился"));
  // Face index 0: of a collection, only the first font.
  if (FT_New_Face(face->library, path.c_str(), 0, &face->face) != 0) {
    return std::unexpected(fmt::format("шрифт {} не читается", path.string()));
  }
  // A zero units per em would make every metric a division by zero.
  if (!FT_IS_SCALABLE(face->face) || face->face->units_per_EM == 0) {
    return std::unexpected(fmt::format("в шрифте {} нет контуров", path.string()));
  }
  // The lookups below pass Unicode code points straight to FT_Get_Char_Index, so they need this
  // map selected.
  if (FT_Select_Charmap(face->face, FT_ENCODING_UNICODE) != 0) {
    return std::unexpected(fmt::format("в шрифте {} нет таблицы Unicode", path.string()));
  }
  return OutlineFont(std::move(face));
}

std::expected<OutlineFont, std::string> OutlineFont::load_default() {
  // Kept only when no candidate is a regular file. Otherwise each failing candidate overwrites it,
  // so the last reason is returned.
  std::string reason = "нет ни одного шрифта с кириллицей";
  for (const auto& path : platform::outline_text_font_candidates()) {
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored)) continue;
    auto font = load(path);
    if (font && font->has_glyph(U'Ж')) return font;
    reason = font ? fmt::format("в шрифте {} нет кириллицы", path.string()) : font.error();
  }
  return std::unexpected(reason);
}

float OutlineFont::units_per_em() const { return static_cast<float>(face_->face->units_per_EM); }

float OutlineFont::ascent() const { return static_cast<float>(face_->face->ascender) / units_per_em(); }

// FreeType gives the descender as negative below the baseline. A descender of -200 at 1000 units
// gives 0.2.
float OutlineFont::descent() const { return -static_cast<float>(face_->face->descender) / units_per_em(); }

bool OutlineFont::has_glyph(char32_t c) const { return FT_Get_Char_Index(face_->face, c) != 0; }

std::uint32_t OutlineFont::glyph_index(char32_t c) const { return FT_Get_Char_Index(face_->face, c); }

float OutlineFont::advance(char32_t c) const {
  const FT_UInt glyph = FT_Get_Char_Index(face_->face, c);
  // An unmapped character gets glyph 0, whose advance is used. Only a failed load falls back to a
  // fixed half em.
  if (FT_Load_Glyph(face_->face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return 0.5f;
  return static_cast<float>(face_->face->glyph->metrics.horiAdvance) / units_per_em();
}

namespace {

// last is the current point. conic_to needs it because FreeType passes only the control and end
// points.
struct PathText {
  std::string ops;
  FT_Vector last{};
};

void point(std::string& out, FT_Pos x, FT_Pos y) { out += fmt::format("{} {} ", x, y); }

int move_to(const FT_Vector* to, void* user) {
  auto* path = static_cast<PathText*>(user);
  // Closes the previous contour before each new one. The first contour starts without an h.
  if (!path->ops.empty()) path->ops += "h ";
  point(path->ops, to->x, to->y);
  path->ops += "m ";
  path->last = *to;
  return 0;
}

int line_to(const FT_Vector* to, void* user) {
  auto* path = static_cast<PathText*>(user);
  point(path->ops, to->x, to->y);
  path->ops += "l ";
  path->last = *to;
  return 0;
}

// A quadratic segment written as the cubic that traces the same curve.
int conic_to(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* path = static_cast<PathText*>(user);
  const double x0 = static_cast<double>(path->last.x), y0 = static_cast<double>(path->last.y);
  const double qx = static_cast<double>(control->x), qy = static_cast<double>(control->y);
  const double x1 = static_cast<double>(to->x), y1 = static_cast<double>(to->y);
  // Raises a quadratic to a cubic. From (0,0) with control (300,600) to (600,0), the controls are
  // (200,400) and (400,400).
  path->ops += fmt::format("{:.1f} {:.1f} {:.1f} {:.1f} {} {} c ", x0 + 2.0 / 3.0 * (qx - x0),
                           y0 + 2.0 / 3.0 * (qy - y0), x1 + 2.0 / 3.0 * (qx - x1), y1 + 2.0 / 3.0 * (qy - y1),
                           to->x, to->y);
  path->last = *to;
  return 0;
}

int cubic_to(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user) {
  auto* path = static_cast<PathText*>(user);
  point(path->ops, control1->x, control1->y);
  point(path->ops, control2->x, control2->y);
  point(path->ops, to->x, to->y);
  path->ops += "c ";
  path->last = *to;
  return 0;
}

}  // namespace

std::string OutlineFont::glyph_path(char32_t c) const {
  const FT_UInt glyph = FT_Get_Char_Index(face_->face, c);
  if (FT_Load_Glyph(face_->face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return {};
  if (face_->face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return {};
  // Zero shift and delta keep the coordinates in unscaled font units.
  const FT_Outline_Funcs funcs{move_to, line_to, conic_to, cubic_to, 0, 0};
  PathText path;
  if (FT_Outline_Decompose(&face_->face->glyph->outline, &funcs, &path) != 0) return {};
  // Closes the last contour, which no later move_to closed.
  if (!path.ops.empty()) path.ops += "h";
  return path.ops;
}

}  // namespace tavorin::pdf
