// Looking at what a written PDF shows: its pages rendered by the engine and
// by poppler's pdftoppm, and the size and images of its pages.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "pictures/decoded_picture.h"

namespace tavorin::testing {

struct PageSize {
  float width = 0;
  float height = 0;
};

// Pages of the PDF file, their sizes as displayed (points).
std::vector<PageSize> pdf_page_sizes(const std::filesystem::path& pdf);

// Page `index` of the PDF file rendered by the engine on white,
// `width` pixels wide, as RGBA rows from the top.
pictures::DecodedPicture render_with_engine(const std::filesystem::path& pdf, int index, int width);

// The first page rendered by pdftoppm at `dpi`, as RGBA rows from the top.
pictures::DecodedPicture render_with_pdftoppm(const std::filesystem::path& pdf, int dpi);

// The RGBA of pixel (x, y).
const std::uint8_t* pixel_at(const pictures::DecodedPicture& picture, std::uint32_t x, std::uint32_t y);

}  // namespace tavorin::testing
