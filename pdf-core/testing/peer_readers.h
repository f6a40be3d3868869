// Checks of saved files by other PDF programs (qpdf, poppler) and by the
// engine itself, so tests see what a user of another reader would see.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::testing {

// "" when `qpdf --check` finds the file sound; otherwise its report.
std::string qpdf_problems(const std::filesystem::path& pdf,
                          const std::optional<std::string>& password = std::nullopt);

// How many bookmarks qpdf finds whose destination is no page of the file
// (-1 when qpdf cannot read the file).
int qpdf_dangling_bookmarks(const std::filesystem::path& pdf,
                            const std::optional<std::string>& password = std::nullopt);

// What poppler's pdffonts prints: a line for each font (name, type,
// encoding, embedded, subset, ToUnicode, object) below two header lines.
std::string pdffonts(const std::filesystem::path& pdf);

// What poppler's pdfinfo prints with `options` (for example "-dests").
std::string pdfinfo(const std::filesystem::path& pdf, std::string_view options = "",
                    const std::optional<std::string>& password = std::nullopt);

// The file rewritten by qpdf in its readable form (uncompressed streams,
// no object streams), for looking at what was written.
std::string qpdf_readable(const std::filesystem::path& pdf);

// What `qpdf --json --json-key=<key>` prints for the file (fields in
// "acroform", "outlines", "pagelabels", "pages").
std::string qpdf_json(const std::filesystem::path& pdf, std::string_view key);

// What qpdf prints as the JSON of every object of the file, each stream's
// data decoded and written out in base64 ("data").
std::string qpdf_objects_with_data(const std::filesystem::path& pdf);

// The text of every page as poppler's pdftotext extracts it (what a user
// copying text out of another reader gets).
std::string text_with_poppler(const std::filesystem::path& pdf);

// A word as poppler's `pdftotext -cropbox -bbox` places it, turned into the
// page's own terms: points from the lower-left corner of the crop box, y up.
struct PopplerWord {
  std::string text;
  float left = 0;
  float bottom = 0;
  float right = 0;
  float top = 0;
};
// The words of page `page` (0-based) in poppler's order; empty when
// pdftotext cannot read the file.
std::vector<PopplerWord> words_with_poppler(const std::filesystem::path& pdf, int page);

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // rows from the top
  // The pixel at fractions (fx, fy) of the image, fy measured from the bottom.
  std::array<std::uint8_t, 3> at_fraction(double fx, double fy) const;
};

// Page `page` (0-based) as poppler's pdftoppm draws it at `dpi`: its media
// box, or its crop box (what viewers show) with `crop_box`.
std::optional<RgbImage> render_with_poppler(const std::filesystem::path& pdf, int page, int dpi = 36,
                                            bool crop_box = false);

// What poppler's pdftoppm says while drawing every page ("" when it draws
// them without complaint).
std::string poppler_complaints(const std::filesystem::path& pdf);

// Page `page` (0-based) as MuPDF's mutool draw draws it at `dpi`
// (annotations and form widgets included).
std::optional<RgbImage> render_with_mupdf(const std::filesystem::path& pdf, int page, int dpi = 36);

// The text of every page as mutool draw extracts it (widgets' appearances included).
std::string text_with_mupdf(const std::filesystem::path& pdf);

// Page `page` as the engine draws it (annotations and form widgets included), at `dpi`.
std::optional<RgbImage> render_with_engine(const std::filesystem::path& pdf, int page, int dpi = 36);

}  // namespace tavorin::testing
