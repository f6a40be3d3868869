/*
 * Builds the JSON requests for a save benchmark. Each step's function returns members to append to
 * a plan after its page list, and each covers every page. plan_request wraps them with the page
 * list and the output path, and watermark_signature_request supplies the signature object that the
 * watermark step inlines.
 */
#include "every_page_plans.h"

#include <fmt/format.h>

namespace tavorin::bench {

namespace {

std::string numbering(int pages, const std::string& format) {
  // The {n} placeholders arrive as an argument, so fmt leaves them untouched; the range runs from
  // page 0 to pages - 1, e.g. 0 to 2 for three pages.
  return fmt::format(
      R"(, "numbering": {{"place": {{"bottomCenter": null}}, "format": "{}", "start": 1, "from": 0, )"
      R"("to": {}, "sizePt": 10, "marginPt": 24, "color": [0, 0, 0]}})",
      format, pages - 1);
}

std::string markups(int pages, const std::string& kind, CoverBand band, const std::string& color,
                    float opacity) {
  std::string list;
  // One entry per page, [kind, page, x, y, width, height, color, opacity]; color must already be
  // JSON array text.
  for (int i = 0; i < pages; ++i) {
    list += fmt::format(R"({}["{}", {}, {}, {}, {}, {}, {}, {}])", i ? ", " : "", kind, i, band.x, band.y,
                        band.width, band.height, color, opacity);
  }
  return fmt::format(R"(, "markups": [{}])", list);
}

std::string nothing(int, const std::string&) { return ""; }

std::string numbered(int pages, const std::string&) { return numbering(pages, "{n} / {всего}"); }

std::string highlighted(int pages, const std::string&) {
  return markups(pages, "highlight", {0.1f, 0.1f, 0.5f, 0.05f}, "[255, 230, 0]", 0.4f);
}

std::string watermarked(int pages, const std::string& signature) {
  std::string stamps;
  for (int i = 0; i < pages; ++i) {
    // signature is inserted as it is, so it must be JSON such as watermark_signature_request
    // returns.
    stamps += fmt::format(
        R"({}{{"signature": {}, "page": {}, "x": 0.15, "y": 0.4, "width": 0.7, "rotationDeg": 30, )"
        R"("opacity": 0.18}})",
        i ? ", " : "", signature, i);
  }
  return fmt::format(R"(, "stamps": [{}])", stamps);
}

std::string covered(int pages, const std::string&) {
  return markups(pages, "cover", kCoverBand, "[255, 255, 255]", 1.0f);
}

std::string cropped_and_numbered(int pages, const std::string& signature) {
  return numbered(pages, signature) +
         fmt::format(R"(, "crop": {{"left": 0, "right": 0, "top": 0, "bottom": 0, "byContent": true, )"
                     R"("from": 0, "to": {}}})",
                     pages - 1);
}

std::string numbered_in_russian(int pages, const std::string&) { return numbering(pages, "Стр. {n}"); }

}  // namespace

const std::vector<EveryPageStep>& every_page_steps() {
  // Built once on first call; the reference stays valid and keeps this order.
  static const std::vector<EveryPageStep> steps = {
      {"plain save", nothing},
      {"numbering \"{n} / {всего}\"", numbered},
      {"highlight", highlighted},
      {"watermark", watermarked},
      {"cover", covered},
      {"crop to content + numbering", cropped_and_numbered},
      {"numbering \"Стр. {n}\"", numbered_in_russian},
  };
  return steps;
}

std::string plan_request(std::uint32_t doc, int pages, const std::string& members,
                         const std::filesystem::path& out) {
  std::string list;
  // Each page is [doc, index, 0]; doc 1 with two pages gives [[1, 0, 0], [1, 1, 0]], and members,
  // starting with its own comma, follows.
  for (int i = 0; i < pages; ++i) list += fmt::format("{}[{}, {}, 0]", i ? ", " : "", doc, i);
  return fmt::format(R"({{"plan": {{"pages": [{}]{}}}, "path": "{}"}})", list, members, out.string());
}

std::string watermark_signature_request() {
  std::string rgba;
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 600; ++x) {
      // 600 by 120 pixels give 288,000 numbers; every pixel has the same dark colour and only
      // alpha marks ink, in rows 21 to 99.
      const bool ink = y > 20 && y < 100 && (x / 12) % 5 != 4 && ((x * 7 + y * 3) / 9) % 3 != 0;
      rgba += fmt::format("{}40,40,40,{}", rgba.empty() ? "" : ",", ink ? 255 : 0);
    }
  }
  return fmt::format(R"({{"width": 600, "height": 120, "rgba": [{}]}})", rgba);
}

}  // namespace tavorin::bench
