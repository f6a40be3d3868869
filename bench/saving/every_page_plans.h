// The apply_plan requests of the steps the saving benchmark puts on every
// page of a document, as the page sends them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tavorin::bench {

struct EveryPageStep {
  std::string name;  // as the tables print it
  // A plan's members beside `pages` (each starting with a comma), for `pages` pages.
  std::string (*members)(int pages, const std::string& signature);
};

// The plain save, numbering "{n} / {всего}", a highlight, a watermark (a
// turned, translucent picture), a cover over the middle of the page, a crop
// to the content with numbering, and numbering "Стр. {n}" (letters beyond
// Latin-1), in that order.
const std::vector<EveryPageStep>& every_page_steps();

// The cover's rectangle as fractions of the shown page: x, y from the
// lower-left corner, width, height.
struct CoverBand {
  float x, y, width, height;
};
inline constexpr CoverBand kCoverBand{0.1f, 0.3f, 0.8f, 0.4f};

// The request that saves the first `pages` pages of `doc` with `members` to `out`.
std::string plan_request(std::uint32_t doc, int pages, const std::string& members,
                         const std::filesystem::path& out);

// The watermark's picture as add_signature takes it: a 600 x 120 band of
// letter-like blocks on a transparent ground.
std::string watermark_signature_request();

}  // namespace tavorin::bench
