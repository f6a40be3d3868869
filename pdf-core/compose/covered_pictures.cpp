#include "compose/covered_pictures.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>

#include "compose/dct_samples.h"
#include "compose/update_object_text.h"
#include "files/deflated.h"
#include "files/pdf_syntax.h"
#include "files/saved_pdf_streams.h"

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;

constexpr std::size_t kMostSamples = 256u << 20;

// Components a pixel of the colour space `value` has; 0 when not one read here.
int components(const SavedPdf& file, const PdfValue* value) {
  if (!value) return 0;
  if (value->kind == Kind::Name) {
    if (value->text == "DeviceGray" || value->text == "G") return 1;
    if (value->text == "DeviceRGB" || value->text == "RGB") return 3;
    if (value->text == "DeviceCMYK" || value->text == "CMYK") return 4;
    return 0;
  }
  std::optional<PdfValue> array;
  if (value->kind == Kind::Reference) {
    auto object = file.object(value->object);
    if (object && !object->is_stream) array = object->value;
  } else {
    array = *value;
  }
  if (!array || array->kind != Kind::Array || array->items.size() != 2 ||
      array->items[0].kind != Kind::Name || array->items[0].text != "ICCBased" ||
      array->items[1].kind != Kind::Reference) {
    return 0;
  }
  auto profile = file.object(array->items[1].object);
  if (!profile || !profile->is_stream) return 0;
  const PdfValue* n = profile->value.find("N");
  const int count = n ? static_cast<int>(n->number().value_or(0)) : 0;
  return count == 1 || count == 3 || count == 4 ? count : 0;
}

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

bool inside(const PdfRect& r, double x, double y) {
  return x >= r.left && x <= r.right && y >= r.bottom && y <= r.top;
}

// The samples of a picture described by `dictionary` (its colour space
// `space`) stored as `data`, with the pixels drawn by `m` wholly under one
// of `covers` painted white; nothing when none is, or when they cannot be
// read.
std::optional<std::string> painted_samples(const SavedPdf& file, const PdfValue& dictionary,
                                           const PdfValue* space, std::span<const std::uint8_t> data,
                                           const ContentMatrix& m, const std::vector<PdfRect>& covers,
                                           std::optional<char> paint = std::nullopt) {
  const PdfValue* mask = dictionary.find("ImageMask");
  if (mask && mask->kind == Kind::Boolean && mask->text == "true") return std::nullopt;
  const PdfValue* bits = dictionary.find("BitsPerComponent");
  const PdfValue* width_value = dictionary.find("Width");
  const PdfValue* height_value = dictionary.find("Height");
  if (!bits || bits->number() != 8.0 || !width_value || !height_value) return std::nullopt;
  const int n = components(file, space);
  const double width = width_value->number().value_or(0), height = height_value->number().value_or(0);
  if (n == 0 || !(width >= 1 && height >= 1 && width * height * n <= kMostSamples)) return std::nullopt;
  const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  // A JPEG copy is written losslessly: only the covered pixels change.
  auto samples = jpeg_alone(dictionary) ? dct_samples(data, n, w, h, kMostSamples)
                                        : decoded_stream_data(data, dictionary, kMostSamples);
  const std::size_t row = w * static_cast<std::size_t>(n);
  if (!samples || samples->size() < row * h) return std::nullopt;

  // A pixel is painted when its four corners lie under one cover: the
  // picture's row 0 is its top, at v = 1 of the unit square.
  auto corner_under = [&](std::size_t i, std::size_t j, const PdfRect& r) {
    const double u = static_cast<double>(i) / w, v = 1.0 - static_cast<double>(j) / h;
    return inside(r, m[0] * u + m[2] * v + m[4], m[1] * u + m[3] * v + m[5]);
  };
  // White in every colour space read here: full components, or none of CMYK.
  if (!paint) paint = n == 4 ? '\0' : '\xff';
  bool changed = false;
  for (std::size_t j = 0; j < h; ++j) {
    for (std::size_t i = 0; i < w; ++i) {
      const bool under = std::any_of(covers.begin(), covers.end(), [&](const PdfRect& r) {
        return corner_under(i, j, r) && corner_under(i + 1, j, r) && corner_under(i, j + 1, r) &&
               corner_under(i + 1, j + 1, r);
      });
      if (!under) continue;
      std::fill_n(samples->begin() + static_cast<std::ptrdiff_t>(j * row + i * n), n, *paint);
      changed = true;
    }
  }
  if (!changed) return std::nullopt;
  samples->resize(row * h);
  return samples;
}

// An inline picture's key or name value written out in full.
std::string_view full_name(std::string_view name) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"BPC", "BitsPerComponent"}, {"CS", "ColorSpace"},      {"D", "Decode"},
      {"DP", "DecodeParms"},       {"F", "Filter"},           {"H", "Height"},
      {"IM", "ImageMask"},         {"I", "Interpolate"},      {"W", "Width"},
      {"G", "DeviceGray"},         {"RGB", "DeviceRGB"},      {"CMYK", "DeviceCMYK"},
      {"AHx", "ASCIIHexDecode"},   {"A85", "ASCII85Decode"},  {"LZW", "LZWDecode"},
      {"Fl", "FlateDecode"},       {"RL", "RunLengthDecode"}, {"CCF", "CCITTFaxDecode"},
      {"DCT", "DCTDecode"}};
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

}  // namespace

std::optional<std::string> painted_picture(const SavedPdf& file, const PdfObject& stream,
                                           const ContentMatrix& m, const std::vector<PdfRect>& covers,
                                           const std::function<std::uint32_t(std::string)>& new_object) {
  const auto data = file.stream_data(stream);
  if (!data) return std::nullopt;
  const PdfValue& dictionary = stream.value;
  const auto samples = painted_samples(file, dictionary, dictionary.find("ColorSpace"), *data, m, covers);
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
  if (mask_data) {
    const PdfValue grey{.kind = Kind::Name, .text = "DeviceGray"};
    const auto mask_samples = painted_samples(file, mask->value, &grey, *mask_data, m, covers, '\0');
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
    const std::string name(full_name(decoded_pdf_name(key)));
    if (name == "Decode" || name == "Interpolate")
      kept += "/" + name + " " + std::string(content.substr(value.begin, value.end - value.begin)) + " ";
    dictionary.entries.emplace_back(name, in_full(value));
  }
  // A colour space other than a device's is named in the resources.
  const PdfValue* space = dictionary.find("ColorSpace");
  std::string space_text;
  if (space && space->kind == Kind::Name && components(file, space) == 0) {
    space = nullptr;
    if (colour_spaces) {
      for (const auto& [key, value] : colour_spaces->entries) {
        if (decoded_pdf_name(key) == dictionary.find("ColorSpace")->text) space = &value;
      }
    }
    if (!space) return std::nullopt;
    space_text = std::string(file.text_of(*space));
  } else if (space && space->kind == Kind::Name) {
    space_text = "/" + space->text;
  } else {
    return std::nullopt;  // a colour space written out inline: not read here
  }
  if (token.data_end < token.data_begin || token.data_end > content.size()) return std::nullopt;
  const auto data = std::span(reinterpret_cast<const std::uint8_t*>(content.data()) + token.data_begin,
                              token.data_end - token.data_begin);
  const auto samples = painted_samples(file, dictionary, space, data, m, covers);
  if (!samples) return std::nullopt;
  const auto packed = deflated(*samples, 1);
  if (!packed) return std::nullopt;
  return stream_object(*packed, fmt::format("/Type /XObject /Subtype /Image /Width {} /Height {} "
                                            "/BitsPerComponent 8 /ColorSpace {} {}/Filter /FlateDecode ",
                                            dictionary.find("Width")->text, dictionary.find("Height")->text,
                                            space_text, kept));
}

}  // namespace tavorin::pdf
