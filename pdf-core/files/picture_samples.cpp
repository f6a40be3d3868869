#include "files/picture_samples.h"

#include <zlib.h>

#include <algorithm>

#include "files/picture_white.h"
#include "files/saved_pdf_streams.h"
#include "pictures/dct_samples.h"

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;

constexpr std::size_t kMostSamples = 256u << 20;
// Rows are read from deflated data in bands of about this many bytes.
constexpr std::size_t kBandBytes = 4u << 20;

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

// The picture's data decoded whole, at least the rows `layout` gives.
std::optional<std::string> whole_samples(const SavedPdf& file, const PdfValue& dictionary,
                                         std::span<const std::uint8_t> data, const PictureSamples& layout) {
  const std::size_t n = layout.paint.size();
  // A JPEG copy is written losslessly: only the covered pixels change.
  auto samples = layout.bits == 8 && jpeg_alone(dictionary)
                     ? dct_samples(data, static_cast<int>(n), layout.width, layout.height, kMostSamples)
                     : decoded_stream_data(data, with_direct_parameters(file, dictionary), kMostSamples);
  // The decoded samples are read as the dictionary lays them out, whatever
  // rows a predictor's own parameters gave them: as readers draw them.
  if (!samples || samples->size() < layout.row_bytes() * layout.height) return std::nullopt;
  return samples;
}

// Whether the picture's data is deflated without a predictor, or not
// filtered at all: then its rows can be read a band at a time.
bool inflates_alone(const PdfValue& dictionary) {
  const PdfValue* parameters = dictionary.find("DecodeParms");
  if (parameters && parameters->kind != Kind::Null) return false;
  const PdfValue* filter = dictionary.find("Filter");
  if (!filter || filter->kind == Kind::Null) return true;
  if (filter->kind == Kind::Array && filter->items.empty()) return true;
  if (filter->kind == Kind::Array && filter->items.size() == 1) filter = &filter->items[0];
  return filter->kind == Kind::Name && (filter->text == "FlateDecode" || filter->text == "Fl");
}

}  // namespace

bool is_stencil_mask(const PdfValue& dictionary) {
  const PdfValue* mask = dictionary.find("ImageMask");
  return mask && mask->kind == Kind::Boolean && mask->text == "true";
}

std::optional<PictureSamples> picture_layout(const SavedPdf& file, const PdfValue& dictionary,
                                             CoveredLook look, const PdfValue* named_spaces,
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
  return out;
}

std::optional<PictureSamples> picture_samples(const SavedPdf& file, const PdfValue& dictionary,
                                              std::span<const std::uint8_t> data, CoveredLook look,
                                              const PdfValue* named_spaces,
                                              std::optional<std::string_view> inline_content) {
  auto out = picture_layout(file, dictionary, look, named_spaces, inline_content);
  if (!out) return std::nullopt;
  auto samples = whole_samples(file, dictionary, data, *out);
  if (!samples) return std::nullopt;
  out->samples = std::move(*samples);
  return out;
}

bool each_picture_row(const SavedPdf& file, const PdfValue& dictionary, std::span<const std::uint8_t> data,
                      const PictureSamples& layout, const std::function<void(std::uint8_t* row)>& take) {
  const std::size_t row = layout.row_bytes();
  if (!inflates_alone(dictionary)) {
    auto samples = whole_samples(file, dictionary, data, layout);
    if (!samples) return false;
    for (std::size_t j = 0; j < layout.height; ++j)
      take(reinterpret_cast<std::uint8_t*>(samples->data() + j * row));
    return true;
  }
  // Deflated alone, or not filtered: a band of rows at a time, so a huge
  // picture is never held whole.
  const PdfValue* filter = dictionary.find("Filter");
  const bool plain =
      !filter || filter->kind == Kind::Null || (filter->kind == Kind::Array && filter->items.empty());
  if (plain) {
    if (data.size() < row * layout.height) return false;
    std::vector<std::uint8_t> line(row);
    for (std::size_t j = 0; j < layout.height; ++j) {
      std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(j * row), row, line.begin());
      take(line.data());
    }
    return true;
  }
  const std::size_t band_rows = std::max<std::size_t>(1, kBandBytes / std::max<std::size_t>(row, 1));
  std::vector<std::uint8_t> band(band_rows * row);
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  std::size_t done = 0, held = 0;  // rows handed out; bytes in the band
  int status = Z_OK;
  while (done < layout.height) {
    stream.next_out = band.data() + held;
    stream.avail_out = static_cast<uInt>(band.size() - held);
    status = inflate(&stream, Z_NO_FLUSH);
    held = band.size() - stream.avail_out;
    const std::size_t whole = std::min(held / row, layout.height - done);
    for (std::size_t j = 0; j < whole; ++j) take(band.data() + j * row);
    done += whole;
    std::copy(band.begin() + static_cast<std::ptrdiff_t>(whole * row),
              band.begin() + static_cast<std::ptrdiff_t>(held), band.begin());
    held -= whole * row;
    // Data that stops short of its end marker is taken as far as it goes.
    if (status != Z_OK) break;
  }
  inflateEnd(&stream);
  return done == layout.height;
}

}  // namespace tavorin::pdf
