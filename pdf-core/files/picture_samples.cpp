#include "files/picture_samples.h"

#include "files/picture_white.h"
#include "files/saved_pdf_streams.h"
#include "pictures/dct_samples.h"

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

// The picture's bits a component: 1, 2, 4, 8 or 16, or 0 for any other. A
// stencil mask's are 1, given or not.
int picture_bits(const SavedPdf& file, const PdfValue& dictionary) {
  const auto bits = direct(file, dictionary.find("BitsPerComponent"));
  if (is_stencil_mask(dictionary)) return !bits || bits->number() == 1 ? 1 : 0;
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

// The samples a covered pixel takes (see picture_samples); none when the
// colour space is not read.
std::vector<std::uint16_t> covered_paint(const SavedPdf& file, const PdfValue& dictionary, int bits,
                                         CoveredLook look, const PdfValue* named_spaces,
                                         std::optional<std::string_view> inline_content) {
  const auto decode = direct(file, dictionary.find("Decode"));
  const PdfValue* decode_array = decode ? &*decode : nullptr;
  // A stencil mask's decoded 1 leaves the page as it was, whatever it masks.
  if (is_stencil_mask(dictionary)) return samples_for({1}, {{0, 1}}, bits, decode_array);
  if (look == CoveredLook::Clear) return samples_for({0}, {{0, 1}}, bits, decode_array);
  const PdfValue* space = dictionary.find("ColorSpace");
  const auto white = space ? picture_white(file, *space, bits, named_spaces, inline_content) : std::nullopt;
  if (!white) return {};
  return samples_for(white->value, white->range, bits, decode_array);
}

std::optional<double> whole_number(const SavedPdf& file, const PdfValue* value) {
  const auto number = direct(file, value);
  const auto n = number ? number->number() : std::nullopt;
  if (!n || *n < 1 || *n != static_cast<double>(static_cast<std::uint64_t>(*n))) return std::nullopt;
  return n;
}

}  // namespace

bool is_stencil_mask(const PdfValue& dictionary) {
  const PdfValue* mask = dictionary.find("ImageMask");
  return mask && mask->kind == Kind::Boolean && mask->text == "true";
}

std::optional<PictureSamples> picture_samples(const SavedPdf& file, const PdfValue& dictionary,
                                              std::span<const std::uint8_t> data, CoveredLook look,
                                              const PdfValue* named_spaces,
                                              std::optional<std::string_view> inline_content) {
  PictureSamples out;
  out.bits = picture_bits(file, dictionary);
  const auto width = whole_number(file, dictionary.find("Width"));
  const auto height = whole_number(file, dictionary.find("Height"));
  if (out.bits == 0 || !width || !height) return std::nullopt;
  out.paint = covered_paint(file, dictionary, out.bits, look, named_spaces, inline_content);
  const std::size_t n = out.paint.size();
  if (n == 0 || *width * *height * static_cast<double>(n) * out.bits / 8 > kMostSamples) return std::nullopt;
  out.width = static_cast<std::size_t>(*width);
  out.height = static_cast<std::size_t>(*height);
  // A JPEG copy is written losslessly: only the covered pixels change.
  auto samples = out.bits == 8 && jpeg_alone(dictionary)
                     ? dct_samples(data, static_cast<int>(n), out.width, out.height, kMostSamples)
                     : decoded_stream_data(data, with_direct_parameters(file, dictionary), kMostSamples);
  // The decoded samples are read as the dictionary lays them out, whatever
  // rows a predictor's own parameters gave them: as readers draw them.
  if (!samples || samples->size() < out.row_bytes() * out.height) return std::nullopt;
  out.samples = std::move(*samples);
  return out;
}

}  // namespace tavorin::pdf
