#include "compose/covered_pictures.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>

#include <zlib.h>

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

// Paints the pixels [begin, end) of the row `line`; whole bytes of a run
// at once when a byte holds whole pixels of one paint.
void paint_run(std::uint8_t* line, std::size_t begin, std::size_t end, const PictureSamples& picture) {
  const std::size_t pixel_bits = picture.paint.size() * static_cast<std::size_t>(picture.bits);
  const bool one_value = std::all_of(picture.paint.begin(), picture.paint.end(),
                                     [&](std::uint16_t v) { return v == picture.paint.front(); });
  if (pixel_bits < 8 && one_value) {
    const std::size_t per_byte = 8 / pixel_bits;
    std::size_t i = begin;
    for (; i < end && i % per_byte != 0; ++i) put_pixel(line, i, picture.paint, picture.bits);
    std::uint8_t byte = 0;
    for (std::size_t k = 0; k < 8 / static_cast<std::size_t>(picture.bits); ++k)
      byte = static_cast<std::uint8_t>(byte << picture.bits | picture.paint.front());
    const std::size_t whole = (end - i) / per_byte;
    std::fill_n(line + i / per_byte, whole, byte);
    for (i += whole * per_byte; i < end; ++i) put_pixel(line, i, picture.paint, picture.bits);
    return;
  }
  for (std::size_t i = begin; i < end; ++i) put_pixel(line, i, picture.paint, picture.bits);
}

// Packs rows into a deflated stream as they come.
class RowPacker {
 public:
  RowPacker() { ok_ = deflateInit(&stream_, 1) == Z_OK; }
  ~RowPacker() { deflateEnd(&stream_); }
  RowPacker(const RowPacker&) = delete;
  RowPacker& operator=(const RowPacker&) = delete;

  void add(const std::uint8_t* data, std::size_t size) { pump(data, size, Z_NO_FLUSH); }
  std::optional<std::string> finish() {
    pump(nullptr, 0, Z_FINISH);
    if (!ok_) return std::nullopt;
    return std::move(out_);
  }

 private:
  void pump(const std::uint8_t* data, std::size_t size, int flush) {
    if (!ok_) return;
    stream_.next_in = const_cast<Bytef*>(data);
    stream_.avail_in = static_cast<uInt>(size);
    int status = Z_OK;
    do {
      std::uint8_t buffer[1 << 16];
      stream_.next_out = buffer;
      stream_.avail_out = sizeof buffer;
      status = deflate(&stream_, flush);
      out_.append(reinterpret_cast<const char*>(buffer), sizeof buffer - stream_.avail_out);
      if (status == Z_STREAM_ERROR) ok_ = false;
    } while (ok_ && (stream_.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END)));
  }

  z_stream stream_{};
  bool ok_ = false;
  std::string out_;
};

// The samples of the picture stored as `data`, laid out as `layout`, with
// the pixels of `covered` painted, deflated; nothing when its rows cannot
// be read.
std::optional<std::string> painted_rows(const SavedPdf& file, const PdfValue& dictionary,
                                        std::span<const std::uint8_t> data, const PictureSamples& layout,
                                        const CoveredPixels& covered) {
  RowPacker packer;
  const std::size_t row = layout.row_bytes();
  std::size_t j = 0;
  const bool read = each_picture_row(file, dictionary, data, layout, [&](std::uint8_t* line) {
    for (const auto& [begin, end] : covered.runs[j]) paint_run(line, begin, end, layout);
    packer.add(line, row);
    ++j;
  });
  if (!read) return std::nullopt;
  return packer.finish();
}

// The entries of a copy of the stream dictionary `dictionary` holding
// `packed` (deflated samples), for stream_object; `set` replaces entries.
std::string deflated_copy(const SavedPdf& file, const PdfValue& dictionary, const std::string& packed,
                          const std::vector<std::pair<const char*, std::string>>& set = {},
                          std::initializer_list<const char*> dropped = {}) {
  DictionaryText copy(file, dictionary);
  for (const char* key : {"Length", "Filter", "DecodeParms", "DL"}) copy.remove(key);
  for (const char* key : dropped) copy.remove(key);
  for (const auto& [key, value] : set) copy.set(key, value);
  const std::string text = copy.text();
  const std::string entries = text.size() > 4 ? text.substr(2, text.size() - 4) + " " : "";
  return stream_object(packed, entries + "/Filter /FlateDecode ");
}

// A copy of the stream `stream` keeping its data as stored (filters and
// all), with `set` replacing entries.
std::string kept_copy(const SavedPdf& file, const PdfObject& stream, std::span<const std::uint8_t> data,
                      const std::vector<std::pair<const char*, std::string>>& set) {
  DictionaryText copy(file, stream.value);
  copy.remove("Length");
  for (const auto& [key, value] : set) copy.set(key, value);
  const std::string text = copy.text();
  const std::string entries = text.size() > 4 ? text.substr(2, text.size() - 4) + " " : "";
  return stream_object(std::string(data.begin(), data.end()), entries);
}

// Where the unit square's point (u, v) of a draw lies along one axis:
// `along` per u, `at` at u = 0.
struct Axis {
  double along;
  double at;
};

// The values of u for which `along * u + at` lies in [low, high]: an
// interval, empty when `first > last`.
std::pair<double, double> within(const Axis& axis, double low, double high) {
  if (axis.along == 0) {
    if (axis.at >= low && axis.at <= high) return {-HUGE_VAL, HUGE_VAL};
    return {1, 0};
  }
  const double a = (low - axis.at) / axis.along, b = (high - axis.at) / axis.along;
  return axis.along > 0 ? std::pair{a, b} : std::pair{b, a};
}

}  // namespace

CoveredPixels covered_pixels(std::size_t width, std::size_t height, const Matrix& m,
                             const std::vector<PdfRect>& covers) {
  CoveredPixels out;
  out.runs.resize(height);
  if (width == 0 || height == 0) return out;
  // A pixel is painted when its four corners lie under one cover: the
  // picture's row 0 is its top, at v = 1 of the unit square.
  auto corner_under = [&](std::size_t i, std::size_t j, const PdfRect& r) {
    const double u = static_cast<double>(i) / width, v = 1.0 - static_cast<double>(j) / height;
    const Point p = m.apply(u, v);
    return inside(r, p.x, p.y);
  };
  auto pixel_under = [&](std::size_t i, std::size_t j, const PdfRect& r) {
    return corner_under(i, j, r) && corner_under(i + 1, j, r) && corner_under(i, j + 1, r) &&
           corner_under(i + 1, j + 1, r);
  };
  const double w = static_cast<double>(width);
  for (std::size_t j = 0; j < height; ++j) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (const PdfRect& r : covers) {
      // The pixels of the row whose corners lie in the cover, worked out
      // along the row, then checked at the run's ends as one pixel is.
      double first = -HUGE_VAL, last = HUGE_VAL;
      for (const std::size_t edge : {j, j + 1}) {
        const double v = 1.0 - static_cast<double>(edge) / height;
        const auto [x0, x1] = within({m.a, m.c * v + m.e}, r.left, r.right);
        const auto [y0, y1] = within({m.b, m.d * v + m.f}, r.bottom, r.top);
        first = std::max({first, x0, y0});
        last = std::min({last, x1, y1});
      }
      if (!(first <= last)) continue;  // NaN too
      // i / w >= first and (i + 1) / w <= last, give or take rounding.
      const double low = std::clamp(std::ceil(first * w) - 2, 0.0, w);
      const double high = std::clamp(std::floor(last * w) + 2, 0.0, w);
      auto begin = static_cast<std::size_t>(low), end = static_cast<std::size_t>(high);
      while (begin < end && !pixel_under(begin, j, r)) ++begin;
      while (end > begin && !pixel_under(end - 1, j, r)) --end;
      if (begin < end) runs.emplace_back(begin, end);
    }
    if (runs.size() > 1) {
      // Covers overlapping along the row paint one run.
      std::sort(runs.begin(), runs.end());
      std::size_t kept = 0;
      for (std::size_t k = 1; k < runs.size(); ++k) {
        if (runs[k].first <= runs[kept].second) {
          runs[kept].second = std::max(runs[kept].second, runs[k].second);
        } else {
          runs[++kept] = runs[k];
        }
      }
      runs.resize(kept + 1);
    }
    if (!runs.empty()) out.any = true;
    out.runs[j] = std::move(runs);
  }
  return out;
}

std::string CoveredPixels::key() const {
  std::string text;
  for (std::size_t j = 0; j < runs.size(); ++j) {
    for (const auto& [begin, end] : runs[j]) text += fmt::format("{}:{}-{};", j, begin, end);
  }
  return text;
}

std::string painted_picture_key(const SavedPdf& file, const PdfObject& stream, const Matrix& m,
                                const std::vector<PdfRect>& covers) {
  std::string key;
  const PdfValue& dictionary = stream.value;
  if (const auto layout = picture_layout(file, dictionary, CoveredLook::White))
    key = covered_pixels(layout->width, layout->height, m, covers).key();
  for (const auto& [name, look] :
       {std::pair{"SMask", CoveredLook::Clear}, std::pair{"Mask", CoveredLook::White}}) {
    const PdfValue* entry = dictionary.find(name);
    const auto mask = entry && entry->kind == Kind::Reference ? file.object(entry->object) : std::nullopt;
    const auto layout = mask && mask->is_stream ? picture_layout(file, mask->value, look) : std::nullopt;
    key += "|";
    if (layout) key += covered_pixels(layout->width, layout->height, m, covers).key();
  }
  return key;
}

std::optional<std::string> painted_picture(const SavedPdf& file, const PdfObject& stream, const Matrix& m,
                                           const std::vector<PdfRect>& covers,
                                           const std::function<std::uint32_t(std::string)>& new_object) {
  const auto data = file.stream_data(stream);
  if (!data) return std::nullopt;
  const PdfValue& dictionary = stream.value;
  const auto layout = picture_layout(file, dictionary, CoveredLook::White);
  if (!layout) return std::nullopt;
  const CoveredPixels covered = covered_pixels(layout->width, layout->height, m, covers);
  std::optional<std::string> samples;
  if (covered.any) {
    samples = painted_rows(file, dictionary, *data, *layout, covered);
    if (!samples) return std::nullopt;
  }
  // Its masks keep the shape of what was covered: a soft mask is made
  // wholly transparent under the cover, a stencil mask (/Mask) masks it
  // out there, so nothing of the picture is drawn there and no trace of
  // its shape stays. Each is cut at its own size, which may be finer than
  // the picture's (a small picture drawn through a large mask draws the
  // mask's shape): its pixels under the cover go even when none of the
  // picture's lies wholly there.
  std::vector<std::pair<const char*, std::string>> masks;
  for (const auto& [key, look] :
       {std::pair{"SMask", CoveredLook::Clear}, std::pair{"Mask", CoveredLook::White}}) {
    const PdfValue* entry = dictionary.find(key);
    const auto mask = entry && entry->kind == Kind::Reference ? file.object(entry->object) : std::nullopt;
    const auto mask_data = mask && mask->is_stream ? file.stream_data(*mask) : std::nullopt;
    const auto mask_layout = mask_data ? picture_layout(file, mask->value, look) : std::nullopt;
    if (!mask_layout) continue;
    const CoveredPixels mask_covered = covered_pixels(mask_layout->width, mask_layout->height, m, covers);
    if (!mask_covered.any) continue;
    const auto mask_samples = painted_rows(file, mask->value, *mask_data, *mask_layout, mask_covered);
    if (!mask_samples) continue;
    // A mask's own masks draw nothing (a mask naming itself among them):
    // the copy reaches no original.
    masks.emplace_back(key, fmt::format("{} 0 R", new_object(deflated_copy(file, mask->value, *mask_samples,
                                                                           {}, {"SMask", "Mask"}))));
  }
  if (samples) return deflated_copy(file, dictionary, *samples, masks);
  if (masks.empty()) return std::nullopt;
  return kept_copy(file, stream, *data, masks);
}

std::optional<std::string> painted_inline_picture(const SavedPdf& file, std::string_view content,
                                                  const ContentToken& token, const PdfValue* colour_spaces,
                                                  const Matrix& m, const std::vector<PdfRect>& covers) {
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
  const auto layout = picture_layout(file, dictionary, CoveredLook::White, colour_spaces, content);
  if (!layout) return std::nullopt;
  const CoveredPixels covered = covered_pixels(layout->width, layout->height, m, covers);
  if (!covered.any) return std::nullopt;
  const auto packed = painted_rows(file, dictionary, data, *layout, covered);
  if (!packed) return std::nullopt;
  return stream_object(*packed, fmt::format("/Type /XObject /Subtype /Image /Width {} /Height {} "
                                            "/BitsPerComponent {} {} {}/Filter /FlateDecode ",
                                            layout->width, layout->height, layout->bits, *kind, kept));
}

}  // namespace tavorin::pdf
