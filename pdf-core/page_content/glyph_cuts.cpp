#include "page_content/glyph_cuts.h"

#include <fmt/format.h>

#include <cmath>

namespace tavorin::pdf {

namespace {

// Enough places that the glyphs after a cut stay within a thousandth of a
// point of where they were.
std::string number_text(double value) {
  std::string text = fmt::format("{:.4f}", value);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text == "-0" ? "0" : text;
}

class ArrayText {
 public:
  void bytes(std::string_view run) {
    if (run.empty()) return;
    flush_number();
    text_ += '<';
    for (const char c : run) text_ += fmt::format("{:02X}", static_cast<unsigned char>(c));
    text_ += '>';
  }
  void number(double value) {
    pending_ += value;
    has_pending_ = true;
  }
  std::string finish() {
    flush_number();
    return "[" + text_ + "] TJ";
  }

 private:
  void flush_number() {
    if (!has_pending_) return;
    if (std::fabs(pending_) >= 1e-6) {
      if (!text_.empty()) text_ += ' ';
      text_ += number_text(pending_) + ' ';
    }
    pending_ = 0;
    has_pending_ = false;
  }
  std::string text_;
  double pending_ = 0;
  bool has_pending_ = false;
};

}  // namespace

std::string show_without_glyphs(const TextShow& show, const std::vector<bool>& cut) {
  // The glyphs of each string, by their first byte.
  std::vector<std::vector<std::size_t>> of_item(show.strings.size());
  for (std::size_t g = 0; g < show.glyphs.size(); ++g) {
    if (show.glyphs[g].item < of_item.size()) of_item[show.glyphs[g].item].push_back(g);
  }
  ArrayText array;
  for (std::size_t item = 0; item < show.strings.size(); ++item) {
    const std::string& bytes = show.strings[item];
    if (of_item[item].empty() && bytes.empty()) {
      // A number between the strings (or an empty string, which shows nothing).
      if (std::isfinite(show.numbers.at(item))) array.number(show.numbers[item]);
      continue;
    }
    std::size_t run_start = 0;
    for (const std::size_t g : of_item[item]) {
      const ShownGlyph& glyph = show.glyphs[g];
      if (g >= cut.size() || !cut[g]) continue;
      array.bytes(std::string_view(bytes).substr(run_start, glyph.byte - run_start));
      array.number(-glyph.advance);
      run_start = glyph.byte + glyph.length;
    }
    array.bytes(std::string_view(bytes).substr(std::min(run_start, bytes.size())));
  }
  return array.finish();
}

}  // namespace tavorin::pdf
