/*
 * Finds, for a picture's colour space, the value each component takes to draw white and the range
 * its samples span, then turns such values into samples of a given depth. picture_white starts a
 * WhiteReader at depth zero. read follows references and names from the resource dictionary,
 * raising the depth at each step. It answers device and Cal spaces itself and hands Lab, ICC-based
 * and Indexed arrays to their helpers. Indexed reads its base and answers with a palette index,
 * which samples_for maps back to that same sample.
 */
#include "files/picture_white.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "files/pdf_syntax.h"
#include "files/saved_pdf_streams.h"

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;

// How deep names and references are followed (a space naming itself ends).
constexpr int kDeepest = 8;

// Gives each of the `components` the same `value` and the range [low, high]; the device and Cal
// spaces keep the default [0, 1].
PictureWhite uniform(int components, double value, double low = 0, double high = 1) {
  return {components, std::vector<double>(static_cast<std::size_t>(components), value),
          std::vector<std::pair<double, double>>(static_cast<std::size_t>(components), {low, high})};
}

// A device space by its name or inline abbreviation.
std::optional<PictureWhite> device_white(std::string_view name) {
  if (name == "DeviceGray" || name == "G") return uniform(1, 1);
  if (name == "DeviceRGB" || name == "RGB") return uniform(3, 1);
  if (name == "DeviceCMYK" || name == "CMYK") return uniform(4, 0);
  return std::nullopt;
}

// `count` numbers of the array `value` (a direct one), or nothing.
std::optional<std::vector<double>> numbers(const PdfValue* value, std::size_t count) {
  // Only a direct array of exactly `count` numbers is accepted: a reference or a wrong length
  // gives nothing, and callers then use their own defaults.
  if (!value || value->kind != Kind::Array || value->items.size() != count) return std::nullopt;
  std::vector<double> out;
  for (const PdfValue& item : value->items) {
    const auto number = item.number();
    if (!number) return std::nullopt;
    out.push_back(*number);
  }
  return out;
}

class WhiteReader {
 public:
  WhiteReader(const SavedPdf& file, int bits, const PdfValue* named_spaces)
      : file_(file), bits_(bits), named_(named_spaces) {}

  std::optional<PictureWhite> read(const PdfValue& space, std::optional<std::string_view> content,
                                   int depth) {
    // Depths 0 through 8 are read, and the next nested step gives nothing.
    if (depth > kDeepest) return std::nullopt;
    if (space.kind == Kind::Reference) {
      const auto object = file_.object(space.object);
      if (!object || object->is_stream) return std::nullopt;
      // A referenced space carries no content, so its strings are read from the file even inside
      // an inline picture.
      return read(object->value, std::nullopt, depth + 1);
    }
    if (space.kind == Kind::Name) {
      const std::string name = decoded_pdf_name(space.text);
      if (auto white = device_white(name)) return white;
      // Without a resource dictionary, no name beyond the device ones can be read. Keys and the
      // name are both decoded before comparing, so two #xx spellings of one name match.
      if (name == "Pattern" || !named_) return std::nullopt;
      for (const auto& [key, value] : named_->entries) {
        if (decoded_pdf_name(key) == name) return read(value, std::nullopt, depth + 1);
      }
      return std::nullopt;
    }
    if (space.kind != Kind::Array || space.items.empty() || space.items[0].kind != Kind::Name)
      return std::nullopt;
    const std::string family = decoded_pdf_name(space.items[0].text);
    const auto& items = space.items;
    // A one-item array such as [/DeviceRGB] reads as the bare name; any other one-item family
    // gives nothing.
    if (items.size() == 1) return device_white(family);
    if (family == "CalGray") return uniform(1, 1);
    if (family == "CalRGB") return uniform(3, 1);
    if (family == "Lab") return lab(items[1]);
    if (family == "ICCBased") return icc(items[1]);
    // A tint of 0 is no ink. DeviceN takes one component per colorant name, 1 to 32 of them.
    if (family == "Separation" && items.size() >= 4) return uniform(1, 0);
    if (family == "DeviceN" && items.size() >= 4) {
      const PdfValue names = resolved(items[1]);
      const auto count = names.kind == Kind::Array ? names.items.size() : 0;
      if (count == 0 || count > 32) return std::nullopt;
      return uniform(static_cast<int>(count), 0);
    }
    if ((family == "Indexed" || family == "I") && items.size() == 4) return indexed(space, content, depth);
    return std::nullopt;
  }

 private:
  PdfValue resolved(const PdfValue& value) const {
    if (value.kind != Kind::Reference) return value;
    const auto object = file_.object(value.object);
    // A missing object reads as a default PdfValue, which the callers' kind checks then reject.
    return object ? object->value : PdfValue{};
  }

  std::optional<PictureWhite> lab(const PdfValue& dictionary_value) const {
    const PdfValue dictionary = resolved(dictionary_value);
    if (dictionary.kind != Kind::Dictionary) return std::nullopt;
    auto range = numbers(dictionary.find("Range"), 4).value_or(std::vector<double>{-100, 100, -100, 100});
    // std::clamp needs its low bound not above its high one, so an inverted range gives nothing.
    // With /Range [10 50 -20 20], white is L* 100, a* 10 (0 clamped up) and b* 0.
    if (range[0] > range[1] || range[2] > range[3]) return std::nullopt;
    return PictureWhite{3,
                        {100, std::clamp(0.0, range[0], range[1]), std::clamp(0.0, range[2], range[3])},
                        {{0, 100}, {range[0], range[1]}, {range[2], range[3]}}};
  }

  std::optional<PictureWhite> icc(const PdfValue& profile_value) const {
    if (profile_value.kind != Kind::Reference) return std::nullopt;
    const auto profile = file_.object(profile_value.object);
    if (!profile || !profile->is_stream) return std::nullopt;
    const PdfValue* n = profile->value.find("N");
    // The count comes from /N of the profile stream's dictionary; the profile data itself is never
    // read.
    const int count = n ? static_cast<int>(n->number().value_or(0)) : 0;
    if (count != 1 && count != 3 && count != 4) return std::nullopt;
    PictureWhite white = uniform(count, 0);
    // A /Range of exactly 2N numbers replaces the [0, 1] of each component.
    if (const auto range = numbers(profile->value.find("Range"), 2 * static_cast<std::size_t>(count))) {
      for (std::size_t c = 0; c < white.range.size(); ++c)
        white.range[c] = {(*range)[2 * c], (*range)[2 * c + 1]};
    }
    // Grey and colour are white at their most, CMYK with no ink.
    for (std::size_t c = 0; c < white.value.size(); ++c)
      white.value[c] = count == 4 ? white.range[c].first : white.range[c].second;
    return white;
  }

  // A palette: the index of its entry nearest the white of its base, each
  // component measured against the span of its values.
  std::optional<PictureWhite> indexed(const PdfValue& space, std::optional<std::string_view> content,
                                      int depth) {
    const auto base = read(space.items[1], content, depth + 1);
    const auto highest = space.items[2].number();
    // The highest index must lie in 0..255. The base was read with the same content, so an inline
    // base's strings come from it too.
    if (!base || !highest || *highest < 0 || *highest > 255) return std::nullopt;
    std::optional<std::string> table;
    const PdfValue& lookup = space.items[3];
    if (lookup.kind == Kind::String) {
      // An inline string is cut from the content by its begin and end offsets.
      table = decoded_pdf_string(content ? content->substr(lookup.begin, lookup.end - lookup.begin)
                                         : file_.text_of(lookup));
    } else if (lookup.kind == Kind::Reference) {
      const auto stream = file_.object(lookup.object);
      if (stream && stream->is_stream) table = decoded_stream(file_, *stream);
    }
    const auto n = static_cast<std::size_t>(base->components);
    if (!table || table->size() < n) return std::nullopt;
    // A short table is searched only as far as its whole entries go: highest 3 with 7 RGB bytes
    // gives 2 entries.
    const std::size_t entries = std::min(static_cast<std::size_t>(*highest) + 1, table->size() / n);
    std::size_t nearest = 0;
    double least = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < entries; ++k) {
      double distance = 0;
      for (std::size_t c = 0; c < n; ++c) {
        const auto [low, high] = base->range[c];
        // An empty range is measured against 1, so the division never meets zero.
        const double span = high - low != 0 ? high - low : 1;
        // Each table byte maps into its component's range: in RGB, 255 gives 1, so an entry FF FF
        // FF lies at distance 0 from white.
        const double value = low + static_cast<std::uint8_t>((*table)[k * n + c]) / 255.0 * (high - low);
        distance += std::pow((value - base->value[c]) / span, 2);
      }
      // Only a strictly smaller distance replaces the choice, so the lowest index wins a tie.
      if (distance < least) {
        least = distance;
        nearest = k;
      }
    }
    // The range 0 to 2^bits - 1 makes samples_for, without /Decode, return the index itself: index
    // 5 at 8 bits gives 5 / 255 * 255 = 5.
    return PictureWhite{1, {static_cast<double>(nearest)}, {{0, std::ldexp(1.0, bits_) - 1}}};
  }

  const SavedPdf& file_;
  int bits_;
  const PdfValue* named_;
};

}  // namespace

std::optional<PictureWhite> picture_white(const SavedPdf& file, const PdfValue& space, int bits,
                                          const PdfValue* named_spaces,
                                          std::optional<std::string_view> inline_content) {
  return WhiteReader(file, bits, named_spaces).read(space, inline_content, 0);
}

std::vector<std::uint16_t> samples_for(const std::vector<double>& values,
                                       const std::vector<std::pair<double, double>>& range, int bits,
                                       const PdfValue* decode) {
  // /Decode replaces the ranges only when it holds exactly two numbers per component; otherwise
  // each component keeps its own range.
  const auto given = numbers(decode, 2 * values.size());
  const double most = std::ldexp(1.0, bits) - 1;
  std::vector<std::uint16_t> out;
  for (std::size_t c = 0; c < values.size(); ++c) {
    const double low = given ? (*given)[2 * c] : range[c].first;
    const double high = given ? (*given)[2 * c + 1] : range[c].second;
    // Places the value between low and high and scales it to the largest sample. Lab a* 0 in
    // [-100, 100] at 8 bits gives 127.5; grey white 1 with /Decode [1 0] gives 0. Equal ends give
    // 0.
    const double sample = high != low ? (values[c] - low) / (high - low) * most : 0;
    // Rounding, then clamping to 0..2^bits - 1, keeps every sample within 16 bits.
    out.push_back(static_cast<std::uint16_t>(std::clamp(std::round(sample), 0.0, most)));
  }
  return out;
}

}  // namespace tavorin::pdf
