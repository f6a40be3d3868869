/*
 * Rewrites a PDF so its packable objects sit in compressed object streams and its cross-references
 * in a compressed cross-reference stream. Objects that cannot be packed are copied out plainly
 * first, each with its offset recorded in an Entry. Object streams are numbered from the old /Size
 * upward, followed by the cross-reference stream. The xref rows are built from the Entry map with
 * the PNG "up" predictor and then compressed.
 */
#include "testing/packed_pdf.h"

#include <zlib.h>

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "files/saved_pdf_objects.h"

namespace tavorin::testing {

namespace {

// One cross-reference stream row: type 0 is free, 1 is an object at a byte offset, 2 is an object
// inside an object stream.
struct Entry {
  std::uint8_t type;
  std::uint32_t second;  // offset, or the object stream's number
  std::uint16_t third;   // generation, or the index in the stream
};

}  // namespace

std::string flate_compressed(std::string_view data) {
  // compressBound gives the largest size compress can produce. compress writes the real size back
  // into `size`, and the string is trimmed to it.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
           static_cast<uLong>(data.size()));
  out.resize(size);
  return out;
}

std::string packed_in_object_streams(const std::string& pdf, std::size_t per_stream) {
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(pdf.data()), pdf.size());
  const auto file = pdf::SavedPdf::read(bytes);
  const pdf::PdfValue* size = file ? file->trailer().find("Size") : nullptr;
  // A zero `per_stream` is refused too, because the grouping loop below would never advance.
  if (!size || !size->number() || per_stream == 0) return {};
  // New object numbers start at the old /Size, so they cannot collide with existing objects.
  auto next = static_cast<std::uint32_t>(*size->number());
  std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  std::map<std::uint32_t, Entry> entries;
  std::vector<std::pair<std::uint32_t, std::string>> packable;
  for (std::uint32_t number = 1; number < next; ++number) {
    const auto object = file->object(number);
    if (!object) continue;
    const std::string text(file->text_of(object->value));
    // Only non-stream objects of generation 0 may live in object streams, so streams and other
    // generations are copied out plainly with their offsets.
    if (!object->is_stream && object->generation == 0) {
      packable.emplace_back(number, text);
      continue;
    }
    entries[number] = {1, static_cast<std::uint32_t>(out.size()),
                       static_cast<std::uint16_t>(object->generation)};
    out += fmt::format("{} {} obj\n{}\n", number, object->generation, text);
    if (const auto data = file->stream_data(*object)) {
      out += "stream\n";
      out.append(data->begin(), data->end());
      out += "\nendstream\n";
    }
    out += "endobj\n";
  }
  for (std::size_t from = 0; from < packable.size(); from += per_stream) {
    const std::uint32_t stream = next++;
    std::string header, body;
    const std::size_t count = std::min(per_stream, packable.size() - from);
    for (std::size_t i = 0; i < count; ++i) {
      const auto& [number, text] = packable[from + i];
      // The header pairs each object number with its offset inside `body`. /First is the header's
      // length, so the offsets count from the first object.
      header += fmt::format("{} {} ", number, body.size());
      body += text + "\n";
      // Type 2 rows store the object stream's number and the object's index within it.
      entries[number] = {2, stream, static_cast<std::uint16_t>(i)};
    }
    const std::string data = flate_compressed(header + body);
    entries[stream] = {1, static_cast<std::uint32_t>(out.size()), 0};
    out +=
        fmt::format("{} 0 obj\n<< /Type /ObjStm /N {} /First {} /Filter /FlateDecode /Length {} >>\nstream\n",
                    stream, count, header.size(), data.size());
    out += data + "\nendstream\nendobj\n";
  }
  const std::uint32_t xref = next++;
  // The cross-reference stream lists itself, so its offset is taken before it is written.
  entries[xref] = {1, static_cast<std::uint32_t>(out.size()), 0};
  // Rows of 1 + 4 + 2 bytes, each after its "up" tag as the difference from the row above.
  std::string rows, above(7, '\0');
  for (std::uint32_t number = 0; number < next; ++number) {
    const auto found = entries.find(number);
    const Entry entry = found != entries.end()
                            ? found->second
                            : Entry{0, 0, number ? std::uint16_t{0} : std::uint16_t{65535}};
    const std::string row = {static_cast<char>(entry.type),         static_cast<char>(entry.second >> 24),
                             static_cast<char>(entry.second >> 16), static_cast<char>(entry.second >> 8),
                             static_cast<char>(entry.second),       static_cast<char>(entry.third >> 8),
                             static_cast<char>(entry.third)};
    // Tag 2 selects the "up" filter for each row. Every byte is stored as its difference from the
    // byte above, wrapping modulo 256: 0x15 below 0x12 is stored as 0x03. The first row is
    // compared against zeros.
    rows += '\x02';
    for (std::size_t i = 0; i < row.size(); ++i) rows += static_cast<char>(row[i] - above[i]);
    above = row;
  }
  std::string carried;
  for (const auto& [key, value] : file->trailer().entries) {
    // Keys such as /Root, /Info and /ID are carried into the stream dictionary. /Size is written
    // anew, and /Prev is dropped because the output has a single section.
    if (key != "Size" && key != "Prev") carried += fmt::format(" /{} {}", key, file->text_of(value));
  }
  const std::string data = flate_compressed(rows);
  out += fmt::format(
      "{} 0 obj\n<< /Type /XRef /Size {} /W [1 4 2]{} /Filter /FlateDecode /DecodeParms << /Predictor 12 "
      "/Columns 7 >> /Length {} >>\nstream\n",
      xref, next, carried, data.size());
  // startxref points at the cross-reference stream object.
  out += data + fmt::format("\nendstream\nendobj\nstartxref\n{}\n%%EOF\n", entries[xref].second);
  return out;
}

}  // namespace tavorin::testing
