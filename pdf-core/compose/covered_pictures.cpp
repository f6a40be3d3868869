#include "compose/covered_pictures.h"

#include <algorithm>
#include <cmath>

#include "compose/dct_samples.h"
#include "compose/update_object_text.h"
#include "files/deflated.h"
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

}  // namespace

std::optional<std::string> painted_picture(const SavedPdf& file, const PdfObject& stream,
                                           const ContentMatrix& m, const std::vector<PdfRect>& covers) {
  const PdfValue& dictionary = stream.value;
  const PdfValue* mask = dictionary.find("ImageMask");
  if (mask && mask->kind == Kind::Boolean && mask->text == "true") return std::nullopt;
  const PdfValue* bits = dictionary.find("BitsPerComponent");
  const PdfValue* width_value = dictionary.find("Width");
  const PdfValue* height_value = dictionary.find("Height");
  if (!bits || bits->number() != 8.0 || !width_value || !height_value) return std::nullopt;
  const int n = components(file, dictionary.find("ColorSpace"));
  const double width = width_value->number().value_or(0), height = height_value->number().value_or(0);
  if (n == 0 || !(width >= 1 && height >= 1 && width * height * n <= kMostSamples)) return std::nullopt;
  const auto data = file.stream_data(stream);
  if (!data) return std::nullopt;
  const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  // A JPEG copy is written losslessly: only the covered pixels change.
  auto samples = jpeg_alone(dictionary) ? dct_samples(*data, n, w, h, kMostSamples)
                                        : decoded_stream_data(*data, dictionary, kMostSamples);
  const std::size_t row = w * static_cast<std::size_t>(n);
  if (!samples || samples->size() < row * h) return std::nullopt;

  // A pixel is painted when its four corners lie under one cover: the
  // picture's row 0 is its top, at v = 1 of the unit square.
  auto corner_under = [&](std::size_t i, std::size_t j, const PdfRect& r) {
    const double u = static_cast<double>(i) / w, v = 1.0 - static_cast<double>(j) / h;
    return inside(r, m[0] * u + m[2] * v + m[4], m[1] * u + m[3] * v + m[5]);
  };
  // White in every colour space read here: full components, or none of CMYK.
  const char paint = n == 4 ? '\0' : '\xff';
  bool changed = false;
  for (std::size_t j = 0; j < h; ++j) {
    for (std::size_t i = 0; i < w; ++i) {
      const bool under = std::any_of(covers.begin(), covers.end(), [&](const PdfRect& r) {
        return corner_under(i, j, r) && corner_under(i + 1, j, r) && corner_under(i, j + 1, r) &&
               corner_under(i + 1, j + 1, r);
      });
      if (!under) continue;
      std::fill_n(samples->begin() + static_cast<std::ptrdiff_t>(j * row + i * n), n, paint);
      changed = true;
    }
  }
  if (!changed) return std::nullopt;
  samples->resize(row * h);
  DictionaryText copy(file, dictionary);
  for (const char* key : {"Length", "Filter", "DecodeParms", "DL"}) copy.remove(key);
  const auto packed = deflated(*samples, 1);
  if (!packed) return std::nullopt;
  const std::string text = copy.text();
  const std::string entries = text.size() > 4 ? text.substr(2, text.size() - 4) + " " : "";
  return stream_object(*packed, entries + "/Filter /FlateDecode ");
}

}  // namespace tavorin::pdf
