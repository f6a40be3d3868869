#include "compose/covered_pictures.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>

#include "compose/dct_samples.h"
#include "compose/picture_white.h"
#include "compose/update_object_text.h"
#include "files/deflated.h"
#include "files/pdf_syntax.h"
#include "files/saved_pdf_streams.h"

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;

constexpr std::size_t kMostSamples = 256u << 20;

// Whether the picture's data is JPEG alone, read as its colour space says
// (no colour transform of its own given).
bool jpeg_alone(const PdfValue& dictionary) {
  const PdfValue* filter = dictionary.find("Filter");
  if (filter && filter->kind == Kind::Array && filter->items.size() == 1) filter = &filter->items[0];
  if (!filter || filter->kind != Kind::Name || (filter->text != "DCTDecode" && filter->text != "DCT"))
    return false;
  const PdfValue* parameters = dictionary.find("DecodeParms");
  if (parameters && parameters->kind == Kind::Array && parameters->items.size() == 1)
    parameters = &parameters->items[0];
  return !parameters || parameters->kind == Kind::Null ||
         (parameters->kind == Kind::Dictionary && parameters->entries.empty());
}

// The value `value` stands for: itself, or the object it refers to.
std::optional<PdfValue> direct(const SavedPdf& file, const PdfValue* value) {
  if (!value) return std::nullopt;
  if (value->kind != Kind::Reference) return *value;
  auto object = file.object(value->object);
  if (!object || object->is_stream) return std::nullopt;
  return object->value;
}

// The picture's bits a component: 1, 2, 4, 8 or 16, or 0 for any other.
int picture_bits(const PdfValue& dictionary) {
  const PdfValue* bits = dictionary.find("BitsPerComponent");
  const double value = bits ? bits->number().value_or(0) : 0;
  for (const int known : {1, 2, 4, 8, 16}) {
    if (value == known) return known;
  }
  return 0;
}

// The dictionary with its decoding parameters given directly, as the
// stream decoder reads them.
PdfValue with_direct_parameters(const SavedPdf& file, PdfValue dictionary) {
  for (auto& [key, value] : dictionary.entries) {
    if (key == "DecodeParms" && value.kind == Kind::Reference)
      value = direct(file, &value).value_or(PdfValue{});
  }
  return dictionary;
}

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

// The samples of a picture described by `dictionary` stored as `data`,
// with the pixels drawn by `m` wholly under one of `covers` painted with
// `paint` (the samples of one pixel, in the picture's bits a component);
// nothing when none is, or when they cannot be read.
std::optional<std::string> painted_samples(const SavedPdf& file, const PdfValue& dictionary,
                                           std::span<const std::uint8_t> data, const ContentMatrix& m,
                                           const std::vector<PdfRect>& covers,
                                           const std::vector<std::uint16_t>& paint) {
  const PdfValue* mask = dictionary.find("ImageMask");
  if (mask && mask->kind == Kind::Boolean && mask->text == "true") return std::nullopt;
  const int bits = picture_bits(dictionary);
  const PdfValue* width_value = dictionary.find("Width");
  const PdfValue* height_value = dictionary.find("Height");
  if (bits == 0 || !width_value || !height_value || paint.empty()) return std::nullopt;
  const std::size_t n = paint.size();
  const double width = width_value->number().value_or(0), height = height_value->number().value_or(0);
  if (!(width >= 1 && height >= 1 && width * height * n * bits / 8 <= kMostSamples)) return std::nullopt;
  const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  // A JPEG copy is written losslessly: only the covered pixels change.
  auto samples = bits == 8 && jpeg_alone(dictionary)
                     ? dct_samples(data, static_cast<int>(n), w, h, kMostSamples)
                     : decoded_stream_data(data, with_direct_parameters(file, dictionary), kMostSamples);
  // Rows are padded to whole bytes.
  const std::size_t row = (w * n * static_cast<std::size_t>(bits) + 7) / 8;
  if (!samples || samples->size() < row * h) return std::nullopt;

  // A pixel is painted when its four corners lie under one cover: the
  // picture's row 0 is its top, at v = 1 of the unit square.
  auto corner_under = [&](std::size_t i, std::size_t j, const PdfRect& r) {
    const double u = static_cast<double>(i) / w, v = 1.0 - static_cast<double>(j) / h;
    return inside(r, m[0] * u + m[2] * v + m[4], m[1] * u + m[3] * v + m[5]);
  };
  bool changed = false;
  for (std::size_t j = 0; j < h; ++j) {
    auto* line = reinterpret_cast<std::uint8_t*>(samples->data() + j * row);
    for (std::size_t i = 0; i < w; ++i) {
      const bool under = std::any_of(covers.begin(), covers.end(), [&](const PdfRect& r) {
        return corner_under(i, j, r) && corner_under(i + 1, j, r) && corner_under(i, j + 1, r) &&
               corner_under(i + 1, j + 1, r);
      });
      if (!under) continue;
      put_pixel(line, i, paint, bits);
      changed = true;
    }
  }
  if (!changed) return std::nullopt;
  samples->resize(row * h);
  return samples;
}

// The samples that paint a picture white (see picture_white), through its
// /Decode array; none when its colour space is not read.
std::vector<std::uint16_t> white_paint(const SavedPdf& file, const PdfValue& dictionary,
                                       const PdfValue* space, const PdfValue* named_spaces,
                                       std::optional<std::string_view> inline_content = std::nullopt) {
  const int bits = picture_bits(dictionary);
  const auto white =
      space && bits ? picture_white(file, *space, bits, named_spaces, inline_content) : std::nullopt;
  if (!white) return {};
  const auto decode = direct(file, dictionary.find("Decode"));
  return samples_for(white->value, white->range, bits, decode ? &*decode : nullptr);
}

// An inline picture's key written out in full.
std::string_view full_key(std::string_view key) {
  static constexpr std::pair<std::string_view, std::string_view> kKeys[] = {
      {"BPC", "BitsPerComponent"}, {"CS", "ColorSpace"}, {"D", "Decode"},
      {"DP", "DecodeParms"},       {"F", "Filter"},      {"H", "Height"},
      {"IM", "ImageMask"},         {"I", "Interpolate"}, {"W", "Width"}};
  for (const auto& [short_key, key_in_full] : kKeys) {
    if (key == short_key) return key_in_full;
  }
  return key;
}

// A name an inline picture's values may abbreviate (colour spaces and
// filters) written out in full.
std::string_view full_name(std::string_view name) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"G", "DeviceGray"},       {"RGB", "DeviceRGB"},      {"CMYK", "DeviceCMYK"}, {"I", "Indexed"},
      {"AHx", "ASCIIHexDecode"}, {"A85", "ASCII85Decode"},  {"LZW", "LZWDecode"},   {"Fl", "FlateDecode"},
      {"RL", "RunLengthDecode"}, {"CCF", "CCITTFaxDecode"}, {"DCT", "DCTDecode"}};
  for (const auto& [short_name, name_in_full] : kNames) {
    if (name == short_name) return name_in_full;
  }
  return name;
}

PdfValue in_full(PdfValue value) {
  if (value.kind == Kind::Name) value.text = std::string(full_name(decoded_pdf_name(value.text)));
  for (PdfValue& item : value.items) item = in_full(std::move(item));
  return value;
}

// The text of an inline picture's colour space `space` (its names in full)
// as an image XObject gives it: a device space, a space of the resources'
// ColorSpace dictionary `named` by its name, or a palette over either
// with its table written as in `content`. Nothing for any other.
std::optional<std::string> inline_space_text(const SavedPdf& file, std::string_view content,
                                             const PdfValue& space, const PdfValue* named) {
  if (space.kind == Kind::Name) {
    if (space.text == "DeviceGray" || space.text == "DeviceRGB" || space.text == "DeviceCMYK")
      return "/" + space.text;
    if (!named) return std::nullopt;
    for (const auto& [key, value] : named->entries) {
      if (decoded_pdf_name(key) == space.text) return std::string(file.text_of(value));
    }
    return std::nullopt;
  }
  if (space.kind != Kind::Array || space.items.size() != 4 || space.items[0].kind != Kind::Name ||
      space.items[0].text != "Indexed" || space.items[2].kind != Kind::Number ||
      space.items[3].kind != Kind::String) {
    return std::nullopt;
  }
  const auto base = inline_space_text(file, content, space.items[1], named);
  if (!base) return std::nullopt;
  const PdfValue& table = space.items[3];
  return fmt::format("[/Indexed {} {} {}]", *base, space.items[2].text,
                     content.substr(table.begin, table.end - table.begin));
}

}  // namespace

std::optional<std::string> painted_picture(const SavedPdf& file, const PdfObject& stream,
                                           const ContentMatrix& m, const std::vector<PdfRect>& covers,
                                           const std::function<std::uint32_t(std::string)>& new_object) {
  const auto data = file.stream_data(stream);
  if (!data) return std::nullopt;
  const PdfValue& dictionary = stream.value;
  const auto paint = white_paint(file, dictionary, dictionary.find("ColorSpace"), nullptr);
  const auto samples = painted_samples(file, dictionary, *data, m, covers, paint);
  if (!samples) return std::nullopt;
  DictionaryText copy(file, dictionary);
  for (const char* key : {"Length", "Filter", "DecodeParms", "DL"}) copy.remove(key);
  // The soft mask keeps the shape of what was covered: under the cover it
  // is made wholly transparent, so nothing of the picture is drawn there
  // and no trace of its shape stays.
  const PdfValue* soft_mask = dictionary.find("SMask");
  const auto mask =
      soft_mask && soft_mask->kind == Kind::Reference ? file.object(soft_mask->object) : std::nullopt;
  const auto mask_data = mask && mask->is_stream ? file.stream_data(*mask) : std::nullopt;
  const int mask_bits = mask ? picture_bits(mask->value) : 0;
  if (mask_data && mask_bits) {
    const auto decode = direct(file, mask->value.find("Decode"));
    const auto transparent = samples_for({0}, {{0, 1}}, mask_bits, decode ? &*decode : nullptr);
    const auto mask_samples = painted_samples(file, mask->value, *mask_data, m, covers, transparent);
    if (mask_samples) {
      DictionaryText mask_copy(file, mask->value);
      for (const char* key : {"Length", "Filter", "DecodeParms", "DL"}) mask_copy.remove(key);
      const auto packed_mask = deflated(*mask_samples, 1);
      if (packed_mask) {
        const std::string text = mask_copy.text();
        const std::string entries = text.size() > 4 ? text.substr(2, text.size() - 4) + " " : "";
        copy.set("SMask", fmt::format("{} 0 R", new_object(stream_object(
                                                    *packed_mask, entries + "/Filter /FlateDecode "))));
      }
    }
  }
  const auto packed = deflated(*samples, 1);
  if (!packed) return std::nullopt;
  const std::string text = copy.text();
  const std::string entries = text.size() > 4 ? text.substr(2, text.size() - 4) + " " : "";
  return stream_object(*packed, entries + "/Filter /FlateDecode ");
}

std::optional<std::string> painted_inline_picture(const SavedPdf& file, std::string_view content,
                                                  const ContentToken& token, const PdfValue* colour_spaces,
                                                  const ContentMatrix& m,
                                                  const std::vector<PdfRect>& covers) {
  PdfValue dictionary;
  dictionary.kind = Kind::Dictionary;
  std::string kept;  // entries the copy keeps as written
  for (const auto& [key, value] : token.value.entries) {
    const std::string name(full_key(decoded_pdf_name(key)));
    if (name == "Decode" || name == "Interpolate")
      kept += "/" + name + " " + std::string(content.substr(value.begin, value.end - value.begin)) + " ";
    dictionary.entries.emplace_back(name, in_full(value));
  }
  const PdfValue* space = dictionary.find("ColorSpace");
  const auto space_text = space ? inline_space_text(file, content, *space, colour_spaces) : std::nullopt;
  if (!space_text) return std::nullopt;
  if (token.data_end < token.data_begin || token.data_end > content.size()) return std::nullopt;
  const auto data = std::span(reinterpret_cast<const std::uint8_t*>(content.data()) + token.data_begin,
                              token.data_end - token.data_begin);
  const auto paint = white_paint(file, dictionary, space, colour_spaces, content);
  const auto samples = painted_samples(file, dictionary, data, m, covers, paint);
  if (!samples) return std::nullopt;
  const auto packed = deflated(*samples, 1);
  if (!packed) return std::nullopt;
  return stream_object(*packed, fmt::format("/Type /XObject /Subtype /Image /Width {} /Height {} "
                                            "/BitsPerComponent {} /ColorSpace {} {}/Filter /FlateDecode ",
                                            dictionary.find("Width")->text, dictionary.find("Height")->text,
                                            picture_bits(dictionary), *space_text, kept));
}

}  // namespace tavorin::pdf
