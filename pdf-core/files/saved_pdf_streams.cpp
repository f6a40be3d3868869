#include "files/saved_pdf_streams.h"

#include <zlib.h>

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;

constexpr std::size_t kMaxDecoded = std::size_t{256} << 20;

std::optional<std::string> inflated(std::span<const std::uint8_t> data) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return std::nullopt;
  std::string out;
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  int status = Z_OK;
  while (status == Z_OK) {
    if (out.size() >= kMaxDecoded) break;
    const std::size_t had = out.size();
    out.resize(had + std::max<std::size_t>(data.size() * 4, 64 * 1024));
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + had);
    stream.avail_out = static_cast<uInt>(out.size() - had);
    status = inflate(&stream, Z_NO_FLUSH);
    out.resize(out.size() - stream.avail_out);
    // Data that stops short of its end marker is taken as far as it goes.
    if (status == Z_BUF_ERROR && stream.avail_in == 0) status = Z_STREAM_END;
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END) return std::nullopt;
  return out;
}

// The one filter named by `filter` (a name, or an array of one name).
std::optional<std::string> single_filter(const PdfValue& filter) {
  if (filter.kind == Kind::Name) return filter.text;
  if (filter.kind == Kind::Array && filter.items.size() == 1 && filter.items[0].kind == Kind::Name) {
    return filter.items[0].text;
  }
  if (filter.kind == Kind::Array && filter.items.empty()) return std::string();
  return std::nullopt;
}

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

}  // namespace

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
  if (!contents || contents->kind == Kind::Null) return std::string();
  std::vector<PdfValue> streams;
  if (contents->kind == Kind::Reference) {
    const auto object = file.object(contents->object);
    if (!object) return std::nullopt;
    if (object->is_stream) {
      streams.push_back(*contents);
    } else if (object->value.kind == Kind::Array) {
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
    if (streams[i].kind != Kind::Reference) return std::nullopt;
    const auto object = file.object(streams[i].object);
    if (!object || !object->is_stream) return std::nullopt;
    auto data = decoded_stream(file, *object);
    if (!data) return std::nullopt;
    if (i > 0) content += '\n';
    content += *data;
  }
  return content;
}

}  // namespace tavorin::pdf
