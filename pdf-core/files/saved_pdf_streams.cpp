/*
 * Undoes the filters of stream data in a saved file and joins a page's content streams.
 * decoded_stream reads a stream object through SavedPdf::stream_data and handles no filter, or a
 * lone FlateDecode without a predictor. decoded_stream_data works on bytes and a dictionary: it
 * peels a leading ASCIIHex or ASCII85 filter and recurses on a copy of the dictionary with that
 * filter removed, then goes through flate_decoded_data, which inflates and undoes a TIFF or PNG
 * predictor. page_content gathers a page's stream references and joins their decoded_stream
 * results. Each step fails as a whole: one unreadable part yields nothing.
 */
#include "files/saved_pdf_streams.h"

#include <zlib.h>

#include <cstdlib>
#include <vector>

#include "files/ascii_filters.h"
#include "files/pdf_syntax.h"

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;

// 256 MiB (256 << 20) is the ceiling decoded_stream uses, since it passes no limit of its own.
constexpr std::size_t kMaxDecoded = std::size_t{256} << 20;

// Inflates into chunks of four times the input size, at least 64 KiB: 10,000 input bytes grow the
// output 64 KiB at a time, and 100,000 bytes grow it 400,000 at a time. Once the output reaches
// `most`, the loop stops with the status still Z_OK, so the result is nothing rather than a
// cut-off prefix. The last chunk may still carry the output past `most`, which callers check.
std::optional<std::string> inflated(std::span<const std::uint8_t> data, std::size_t most = kMaxDecoded) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return std::nullopt;
  std::string out;
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  int status = Z_OK;
  while (status == Z_OK) {
    if (out.size() >= most) break;
    const std::size_t had = out.size();
    out.resize(had + std::max<std::size_t>(data.size() * 4, 64 * 1024));
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + had);
    stream.avail_out = static_cast<uInt>(out.size() - had);
    status = inflate(&stream, Z_NO_FLUSH);
    // Trims the chunk to what inflate wrote, so the next chunk starts right after real data.
    out.resize(out.size() - stream.avail_out);
    // Data that stops short of its end marker is taken as far as it goes.
    if (status == Z_BUF_ERROR && stream.avail_in == 0) status = Z_STREAM_END;
  }
  // Frees zlib's state on every path that follows a successful init.
  inflateEnd(&stream);
  if (status != Z_STREAM_END) return std::nullopt;
  return out;
}

// The one filter named by `filter` (a name, or an array of one name).
std::optional<std::string> single_filter(const PdfValue& filter) {
  // A lone name is the filter, and an array must hold exactly one name. An empty array gives an
  // empty string, which callers treat as no filter; two or more filters, or any other kind, give
  // nothing.
  if (filter.kind == Kind::Name) return filter.text;
  if (filter.kind == Kind::Array && filter.items.size() == 1 && filter.items[0].kind == Kind::Name) {
    return filter.items[0].text;
  }
  if (filter.kind == Kind::Array && filter.items.empty()) return std::string();
  return std::nullopt;
}

// Whether decode parameters may ask for a predictor, in which case decoded_stream refuses the
// stream. Only an array's first element is looked at. A value that is not a dictionary, such as a
// reference, counts as a predictor because it is not resolved. Predictor 1, or none, means no
// predictor.
bool has_predictor(const PdfValue* parameters) {
  if (!parameters || parameters->kind == Kind::Null) return false;
  const PdfValue* dictionary = parameters;
  if (parameters->kind == Kind::Array) {
    if (parameters->items.empty()) return false;
    dictionary = &parameters->items[0];
  }
  if (dictionary->kind == Kind::Null) return false;
  if (dictionary->kind != Kind::Dictionary) return true;  // by reference: not looked into
  const PdfValue* predictor = dictionary->find("Predictor");
  return predictor && predictor->number().value_or(0) > 1;
}

// The rows of PNG-predicted data with their predictors undone: each row a
// tag byte (none, sub, up, average, Paeth) and `row` bytes of `pixel` bytes
// a pixel. Nothing when the rows do not fill the data or a tag is unknown.
std::optional<std::string> png_rows_undone(const std::string& data, std::size_t row, std::size_t pixel) {
  // Each row takes row + 1 bytes, so the data must split evenly: with row 3, 8 bytes are two rows
  // and 9 bytes are refused. `above` starts as zeros, so the first row predicts from a row of
  // zeros.
  if (row == 0 || data.size() % (row + 1) != 0) return std::nullopt;
  std::string out;
  out.reserve(data.size() / (row + 1) * row);
  std::vector<std::uint8_t> above(row, 0), current(row);
  for (std::size_t at = 0; at < data.size(); at += row + 1) {
    const auto tag = static_cast<std::uint8_t>(data[at]);
    if (tag > 4) return std::nullopt;
    for (std::size_t i = 0; i < row; ++i) {
      const auto raw = static_cast<std::uint8_t>(data[at + 1 + i]);
      // Bytes left of the first pixel, and above the first row, count as 0.
      const int left = i >= pixel ? current[i - pixel] : 0;
      const int up = above[i];
      const int up_left = i >= pixel ? above[i - pixel] : 0;
      int guess = 0;
      if (tag == 1) guess = left;
      if (tag == 2) guess = up;
      // Integer halving floors, so left 5 and up 8 guess 6.
      if (tag == 3) guess = (left + up) / 2;
      if (tag == 4) {
        const int p = left + up - up_left;
        const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - up_left);
        // Paeth picks the neighbour nearest to left + up - up_left, with ties going to left first,
        // then up.
        guess = pa <= pb && pa <= pc ? left : pb <= pc ? up : up_left;
      }
      // The stored byte is the difference modulo 256, so adding the guess in 8 bits restores it.
      current[i] = static_cast<std::uint8_t>(raw + guess);
    }
    out.append(current.begin(), current.end());
    // The finished row becomes the one above. Old bytes left in `current` are all overwritten
    // before being read, because left only reads positions already done in this row.
    std::swap(above, current);
  }
  return out;
}

// The rows of TIFF-predicted data (predictor 2) with their predictor
// undone: each component of a row, past the first pixel, stored as its
// difference from the same component of the pixel to its left, modulo
// 2^bits, the rows padded to whole bytes. Nothing when the rows do not fill
// the data.
std::optional<std::string> tiff_rows_undone(std::string data, std::size_t columns, std::size_t colors,
                                            std::size_t bits) {
  // Rows are padded to whole bytes: 3 columns of 2 colours at 4 bits are 24 bits, which is a row
  // of 3 bytes.
  const std::size_t row = (columns * colors * bits + 7) / 8;
  if (row == 0 || data.size() % row != 0) return std::nullopt;
  const std::size_t count = columns * colors;  // components in a row
  // Each row is restored in place from left to right, so every component adds to a neighbour that
  // is already restored.
  for (std::size_t at = 0; at < data.size(); at += row) {
    auto* line = reinterpret_cast<std::uint8_t*>(data.data() + at);
    if (bits == 8) {
      // Components start at `colors` because the first pixel of a row is stored as is.
      for (std::size_t i = colors; i < count; ++i)
        line[i] = static_cast<std::uint8_t>(line[i] + line[i - colors]);
    } else if (bits == 16) {
      for (std::size_t i = colors; i < count; ++i) {
        // 16-bit components are big-endian byte pairs, added modulo 65536.
        const unsigned sum = ((line[2 * i] << 8 | line[2 * i + 1]) +
                              (line[2 * (i - colors)] << 8 | line[2 * (i - colors) + 1])) &
                             0xffffu;
        line[2 * i] = static_cast<std::uint8_t>(sum >> 8);
        line[2 * i + 1] = static_cast<std::uint8_t>(sum);
      }
    } else {
      // Below 8 bits, components are packed from the high bits down. Since bits is a power of two
      // (flate_decoded_data refuses others), no component straddles a byte. With 4 bits, component
      // 0 sits at shift 4 and component 1 at shift 0 of the same byte.
      const unsigned mask = (1u << bits) - 1;
      auto shift = [&](std::size_t i) { return static_cast<unsigned>(8 - bits - (i * bits) % 8); };
      auto get = [&](std::size_t i) { return (line[i * bits / 8] >> shift(i)) & mask; };
      for (std::size_t i = colors; i < count; ++i) {
        const unsigned sum = (get(i) + get(i - colors)) & mask;
        std::uint8_t& byte = line[i * bits / 8];
        // Clears the component's bits and writes the sum, leaving the byte's other components as
        // they are.
        byte = static_cast<std::uint8_t>((byte & ~(mask << shift(i))) | (sum << shift(i)));
      }
    }
  }
  return data;
}

// A whole number in [least, most] from a direct value, `fallback` when absent.
std::optional<std::uint64_t> parameter(const PdfValue& parameters, std::string_view key,
                                       std::uint64_t fallback, std::uint64_t least, std::uint64_t most) {
  // An absent key gives the fallback. A value that is not a Number, whose text unsigned_integer
  // does not accept, or that is out of range gives nothing, and the caller then refuses the
  // stream.
  const PdfValue* value = parameters.find(key);
  if (!value) return fallback;
  const auto number = unsigned_integer(value->text);
  if (value->kind != Kind::Number || !number || *number < least || *number > most) return std::nullopt;
  return number;
}

std::optional<std::string> flate_decoded_data(std::span<const std::uint8_t> data, const PdfValue& dictionary,
                                              std::size_t most) {
  const PdfValue* filter = dictionary.find("Filter");
  // An absent or Null Filter becomes the empty name, the same as an empty filter array from
  // single_filter.
  const auto name = filter && filter->kind != Kind::Null ? single_filter(*filter) : std::string();
  if (!name) return std::nullopt;
  if (name->empty()) {
    const PdfValue* parameters = dictionary.find("DecodeParms");
    // Without a filter the data is returned as stored, but it is refused when it has decode
    // parameters or exceeds `most`.
    if ((parameters && parameters->kind != Kind::Null) || data.size() > most) return std::nullopt;
    return std::string(data.begin(), data.end());
  }
  // Only the full and abbreviated FlateDecode names pass; parameters are looked up under
  // DecodeParms alone.
  if (*name != "FlateDecode" && *name != "Fl") return std::nullopt;
  const PdfValue* parameters = dictionary.find("DecodeParms");
  // An array of one parameter dictionary stands for that dictionary. A longer array stays an array
  // and is refused below.
  if (parameters && parameters->kind == Kind::Array && parameters->items.size() == 1)
    parameters = &parameters->items[0];
  if (parameters && parameters->kind == Kind::Null) parameters = nullptr;
  if (parameters && parameters->kind != Kind::Dictionary) return std::nullopt;
  const auto predictor = parameters ? parameter(*parameters, "Predictor", 1, 1, 15) : 1;
  // Accepted predictors are 1 (none), 2 (TIFF) and 10 to 15 (PNG). PNG rows carry their own tags,
  // so all of 10 to 15 are undone alike.
  if (!predictor || (*predictor > 2 && *predictor < 10)) return std::nullopt;
  auto out = inflated(data, most);
  // inflated may overshoot `most` by up to one chunk, so the size is checked again.
  if (!out || out->size() > most) return std::nullopt;
  if (*predictor == 1) return out;
  // A predictor other than 1 can only come from a parameter dictionary, so `parameters` is not
  // null here.
  const auto colors = parameter(*parameters, "Colors", 1, 1, 32);
  const auto bits = parameter(*parameters, "BitsPerComponent", 8, 1, 16);
  // Columns up to one more than the inflated size are allowed, and the row check in the undoing
  // step refuses what does not fit.
  const auto columns = parameter(*parameters, "Columns", 1, 1, out->size() + 1);
  // Bits must be a power of two: 12 gives 12 & 11 = 8 and is refused.
  if (!colors || !bits || !columns || (*bits & (*bits - 1)) != 0) return std::nullopt;
  if (*predictor == 2) return tiff_rows_undone(std::move(*out), *columns, *colors, *bits);
  // 3 colours at 4 bits make 12 bits, so with 4 columns a row is 6 bytes and a pixel is 2.
  const std::uint64_t pixel_bits = *colors * *bits;
  // A pixel counts whole bytes, rounded up (12 bits predict from 2 bytes back), as the engine counts it.
  return png_rows_undone(*out, static_cast<std::size_t>((pixel_bits * *columns + 7) / 8),
                         static_cast<std::size_t>((pixel_bits + 7) / 8));
}

bool is_ascii_filter(const PdfValue& filter) {
  return filter.kind == Kind::Name && (filter.text == "ASCIIHexDecode" || filter.text == "AHx" ||
                                       filter.text == "ASCII85Decode" || filter.text == "A85");
}

}  // namespace

std::optional<std::string> decoded_stream_data(std::span<const std::uint8_t> data, const PdfValue& dictionary,
                                               std::size_t most) {
  const PdfValue* filter = dictionary.find("Filter");
  // The first filter is an array's first element, or the lone filter itself.
  const PdfValue* first =
      filter && filter->kind == Kind::Array && !filter->items.empty() ? &filter->items[0] : filter;
  if (!first || !is_ascii_filter(*first)) return flate_decoded_data(data, dictionary, most);
  // Printable data is undone first; what it spelled goes through the filters after it.
  const bool hex = first->text == "ASCIIHexDecode" || first->text == "AHx";
  auto spelled = hex ? ascii_hex_decoded(data, most) : ascii85_decoded(data, most);
  if (!spelled) return std::nullopt;
  // A copy of the dictionary, with the first filter and its parameters removed, drives the rest;
  // the caller's dictionary is left unchanged.
  PdfValue rest = dictionary;
  for (auto& [key, value] : rest.entries) {
    if (key != "Filter" && key != "DecodeParms") continue;
    // Dropping the first element keeps the remaining filters paired with their own parameters, and
    // an array left empty becomes Null.
    if (value.kind == Kind::Array && !value.items.empty()) {
      value.items.erase(value.items.begin());
      if (value.items.empty()) value = PdfValue{};
    } else if (key == "Filter" || value.kind == Kind::Null) {
      value = PdfValue{};  // Null: no filter left, no parameters
    } else {
      return std::nullopt;  // parameters for a filter that takes none
    }
  }
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(spelled->data()), spelled->size());
  // Recursing lets a second ASCII filter be undone in turn. Each call removes one filter, so the
  // depth is bounded by the array's length. For [/AHx /FlateDecode], the second call sees /Filter
  // [/FlateDecode].
  return decoded_stream_data(bytes, rest, most);
}

// Unlike decoded_stream_data, this reads the data through the file and falls back to DP when
// DecodeParms is absent. It undoes no ASCII filter or predictor, and its limit is kMaxDecoded.
std::optional<std::string> decoded_stream(const SavedPdf& file, const PdfObject& stream) {
  const auto data = file.stream_data(stream);
  if (!data) return std::nullopt;
  const PdfValue* filter = stream.value.find("Filter");
  if (!filter || filter->kind == Kind::Null) return std::string(data->begin(), data->end());
  const auto name = single_filter(*filter);
  if (!name) return std::nullopt;
  if (name->empty()) return std::string(data->begin(), data->end());
  if (*name != "FlateDecode" && *name != "Fl") return std::nullopt;
  const PdfValue* parameters = stream.value.find("DecodeParms");
  if (!parameters) parameters = stream.value.find("DP");
  if (has_predictor(parameters)) return std::nullopt;
  return inflated(*data);
}

std::optional<std::string> page_content(const SavedPdf& file, const PdfValue& page) {
  const PdfValue* contents = page.find("Contents");
  // An absent or Null Contents is a page that draws nothing, not a failure.
  if (!contents || contents->kind == Kind::Null) return std::string();
  std::vector<PdfValue> streams;
  if (contents->kind == Kind::Reference) {
    const auto object = file.object(contents->object);
    if (!object) return std::nullopt;
    if (object->is_stream) {
      // The reference itself is kept so the loop handles every case alike; the object is looked up
      // again there.
      streams.push_back(*contents);
    } else if (object->value.kind == Kind::Array) {
      // An indirect array's items are used as they are, and each must itself be a reference.
      streams = object->value.items;
    } else {
      return std::nullopt;
    }
  } else if (contents->kind == Kind::Array) {
    streams = contents->items;
  } else {
    return std::nullopt;
  }
  std::string content;
  for (std::size_t i = 0; i < streams.size(); ++i) {
    // Every element must be a reference to a stream; a direct or non-stream entry fails the whole
    // page.
    if (streams[i].kind != Kind::Reference) return std::nullopt;
    const auto object = file.object(streams[i].object);
    if (!object || !object->is_stream) return std::nullopt;
    auto data = decoded_stream(file, *object);
    if (!data) return std::nullopt;
    // A line break goes between streams and none after the last, so streams "a" and "b" give
    // "a\nb".
    if (i > 0) content += '\n';
    content += *data;
  }
  return content;
}

}  // namespace tavorin::pdf
