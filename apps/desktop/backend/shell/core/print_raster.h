// How a page is drawn for a printer that cannot take the PDF itself: the
// page is fitted to the paper's printable area (never enlarged), drawn at
// the printer's resolution for the size it gets on paper (at most 600 dpi),
// the whole picture held to a byte budget and to the sides one drawing may
// have, and drawn band by band (the engine is free for other work between
// bands), so a page of any size (a 200-inch poster) costs a bounded amount
// of memory and time.
#pragma once

#include <cstdint>
#include <optional>

namespace tavorin::shell {

// At most this many bytes for the picture of one printed page (4 bytes a
// pixel): an A4 page at 600 dpi fits.
inline constexpr std::uint64_t kMaxPrintedPageBytes = 160ull << 20;
// At most this many bytes drawn in one go.
inline constexpr std::uint64_t kMaxPrintBandBytes = 16ull << 20;
inline constexpr double kMaxPrintDpi = 600;

struct PrintRaster {
  double scale = 1;         // paper points per page point (at most 1)
  std::uint32_t width = 1;  // the page's picture, pixels, each side at most pdf::kMaxBitmapSide
  std::uint32_t height = 1;
  std::uint32_t band_rows = 1;  // rows drawn in one go (the last band may be shorter)
};

// The plan for a page of `page_width` x `page_height` points (as shown,
// its rotation applied) on a printable area of `area_width` x
// `area_height` points at `dpi` dots per inch (taken as 72 to 600).
// Nothing for a page or an area without a positive, finite size.
std::optional<PrintRaster> plan_print_raster(double page_width, double page_height, double area_width,
                                             double area_height, double dpi);

}  // namespace tavorin::shell
