#include "compose/covered_pictures.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>

#include "compose/update_object_text.h"
#include "files/deflated.h"
#include "files/inline_pictures.h"
#include "files/picture_samples.h"

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;

bool inside(const PdfRect& r, double x, double y) {
  return x >= r.left && x <= r.right && y >= r.bottom && y <= r.top;
}

// Writes `values` (one a component, `bits` bits each) as the `index`th
// pixel of the row `line`.
void put_pixel(std::uint8_t* line, std::size_t index, const std::vector<std::uint16_t>& values, int bits) {
  const std::size_t n = values.size();
  for (std::size_t c = 0; c < n; ++c) {
    const std::size_t at = index * n + c;  // the component's place in the row
    const unsigned value = values[c];
    if (bits == 8) {
      line[at] = static_cast<std::uint8_t>(value);
    } else if (bits == 16) {
      line[2 * at] = static_cast<std::uint8_t>(value >> 8);
      line[2 * at + 1] = static_cast<std::uint8_t>(value);
    } else {
      const auto shift = static_cast<unsigned>(8 - bits - (at * bits) % 8);
      const unsigned mask = ((1u << bits) - 1) << shift;
      std::uint8_t& byte = line[at * bits / 8];
      byte = static_cast<std::uint8_t>((byte & ~mask) | ((value << shift) & mask));
    }
  }
}

// The samples of `picture`, drawn by `m`, with its pixels wholly under one
// of `covers` painted with its covered paint, cut to its rows; nothing
// when none is.
std::optional<std::string> painted_samples(PictureSamples picture, const ContentMatrix& m,
                                           const std::vector<PdfRect>& covers) {
  const std::size_t w = picture.width, h = picture.height, row = picture.row_bytes();
  // A pixel is painted when its four corners lie under one cover: the
  // picture's row 0 is its top, at v = 1 of the unit square.
  auto corner_under = [&](std::size_t i, std::size_t j, const PdfRect& r) {
    const double u = static_cast<double>(i) / w, v = 1.0 - static_cast<double>(j) / h;
    return inside(r, m[0] * u + m[2] * v + m[4], m[1] * u + m[3] * v + m[5]);
  };
  bool changed = false;
  for (std::size_t j = 0; j < h; ++j) {
    auto* line = reinterpret_cast<std::uint8_t*>(picture.samples.data() + j * row);
    for (std::size_t i = 0; i < w; ++i) {
      const bool under = std::any_of(covers.begin(), covers.end(), [&](const PdfRect& r) {
        return corner_under(i, j, r) && corner_under(i + 1, j, r) && corner_under(i, j + 1, r) &&
               corner_under(i + 1, j + 1, r);
      });
      if (!under) continue;
      put_pixel(line, i, picture.paint, picture.bits);
      changed = true;
    }
  }
  if (!changed) return std::nullopt;
  picture.samples.resize(row * h);
  return std::move(picture.samples);
}

// The entries of a copy of the stream dictionary `dictionary` holding
// `samples` deflated, for stream_object; nothing when they do not deflate.
std::optional<std::string> deflated_copy(const SavedPdf& file, const PdfValue& dictionary,
                                         const std::string& samples,
                                         const std::vector<std::pair<const char*, std::string>>& set = {}) {
  DictionaryText copy(file, dictionary);
  for (const char* key : {"Length", "Filter", "DecodeParms", "DL"}) copy.remove(key);
  for (const auto& [key, value] : set) copy.set(key, value);
  const auto packed = deflated(samples, 1);
  if (!packed) return std::nullopt;
  const std::string text = copy.text();
  const std::string entries = text.size() > 4 ? text.substr(2, text.size() - 4) + " " : "";
  return stream_object(*packed, entries + "/Filter /FlateDecode ");
}

}  // namespace

std::optional<std::string> painted_picture(const SavedPdf& file, const PdfObject& stream,
                                           const ContentMatrix& m, const std::vector<PdfRect>& covers,
                                           const std::function<std::uint32_t(std::string)>& new_object) {
  const auto data = file.stream_data(stream);
  if (!data) return std::nullopt;
  const PdfValue& dictionary = stream.value;
  auto picture = picture_samples(file, dictionary, *data, CoveredLook::White);
  const auto samples = picture ? painted_samples(std::move(*picture), m, covers) : std::nullopt;
  if (!samples) return std::nullopt;
  // Its masks keep the shape of what was covered: a soft mask is made
  // wholly transparent under the cover, a stencil mask (/Mask) masks it
  // out there, so nothing of the picture is drawn there and no trace of
  // its shape stays.
  std::vector<std::pair<const char*, std::string>> masks;
  for (const auto& [key, look] :
       {std::pair{"SMask", CoveredLook::Clear}, std::pair{"Mask", CoveredLook::White}}) {
    const PdfValue* entry = dictionary.find(key);
    const auto mask = entry && entry->kind == Kind::Reference ? file.object(entry->object) : std::nullopt;
    const auto mask_data = mask && mask->is_stream ? file.stream_data(*mask) : std::nullopt;
    auto mask_picture = mask_data ? picture_samples(file, mask->value, *mask_data, look) : std::nullopt;
    const auto mask_samples =
        mask_picture ? painted_samples(std::move(*mask_picture), m, covers) : std::nullopt;
    const auto copy = mask_samples ? deflated_copy(file, mask->value, *mask_samples) : std::nullopt;
    if (copy) masks.emplace_back(key, fmt::format("{} 0 R", new_object(*copy)));
  }
  return deflated_copy(file, dictionary, *samples, masks);
}

std::optional<std::string> painted_inline_picture(const SavedPdf& file, std::string_view content,
                                                  const ContentToken& token, const PdfValue* colour_spaces,
                                                  const ContentMatrix& m,
                                                  const std::vector<PdfRect>& covers) {
  const PdfValue dictionary = inline_picture_dictionary(token.value);
  std::string kept;  // entries the copy keeps as written
  for (const auto& [key, value] : dictionary.entries) {
    if (key == "Decode" || key == "Interpolate")
      kept += "/" + key + " " + std::string(content.substr(value.begin, value.end - value.begin)) + " ";
  }
  const auto kind = inline_picture_kind(file, content, dictionary, colour_spaces);
  if (!kind) return std::nullopt;
  if (token.data_end < token.data_begin || token.data_end > content.size()) return std::nullopt;
  const auto data = std::span(reinterpret_cast<const std::uint8_t*>(content.data()) + token.data_begin,
                              token.data_end - token.data_begin);
  auto picture = picture_samples(file, dictionary, data, CoveredLook::White, colour_spaces, content);
  if (!picture) return std::nullopt;
  const std::size_t width = picture->width, height = picture->height;
  const int bits = picture->bits;
  const auto samples = painted_samples(std::move(*picture), m, covers);
  if (!samples) return std::nullopt;
  const auto packed = deflated(*samples, 1);
  if (!packed) return std::nullopt;
  return stream_object(*packed, fmt::format("/Type /XObject /Subtype /Image /Width {} /Height {} "
                                            "/BitsPerComponent {} {} {}/Filter /FlateDecode ",
                                            width, height, bits, *kind, kept));
}

}  // namespace tavorin::pdf
