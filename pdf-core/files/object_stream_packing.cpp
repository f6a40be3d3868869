/*
 * Rewrites a file so that its objects of generation 0 that are not streams go into compressed
 * object streams, and its cross-references into one compressed stream. Objects are taken in the
 * order numbers_in_use gives. Streams and objects of other generations are written at once, with
 * their offsets recorded in `places`; the rest are kept aside as text. The object streams follow,
 * numbered after every number in use, and last comes the cross-reference stream, whose rows are
 * built from `places`.
 */
#include "files/object_stream_packing.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include "files/deflated.h"
#include "files/saved_pdf_objects.h"

namespace tavorin::pdf {

namespace {

constexpr std::size_t kObjectsPerStream = 100;

// The version to write: the file's own, at least 1.5 (object streams came then).
std::string packed_version(std::span<const std::uint8_t> bytes) {
  // The header's "x.y" is compared as text, so %PDF-1.7 keeps 1.7, while %PDF-1.4 or a file
  // shorter than eight bytes gets 1.5.
  const std::string_view start(reinterpret_cast<const char*>(bytes.data()),
                               std::min<std::size_t>(bytes.size(), 8));
  if (start.size() == 8 && start.starts_with("%PDF-") && start.substr(5, 3) > "1.4") {
    return std::string(start.substr(5, 3));
  }
  return "1.5";
}

// The file's own object and cross-reference streams are left out: the objects they held are
// written again, and the new cross-reference stream replaces theirs.
bool is_packing_stream(const PdfObject& object) {
  const PdfValue* type = object.value.find("Type");
  return object.is_stream && type && type->kind == PdfValue::Kind::Name &&
         (type->text == "ObjStm" || type->text == "XRef");
}

// A cross-reference stream row: type, field 2 (`width` bytes), field 3 (2 bytes).
void add_row(std::string& rows, int type, std::uint64_t second, std::uint32_t third, int width) {
  // Field 2 is written big-endian in `width` bytes: with width 3, the offset 70000 (0x011170)
  // gives the bytes 01 11 70.
  rows += static_cast<char>(type);
  for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
    rows += static_cast<char>((second >> shift) & 0xff);
  rows += static_cast<char>((third >> 8) & 0xff);
  rows += static_cast<char>(third & 0xff);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> packed_in_object_streams(std::span<const std::uint8_t> bytes) {
  auto file = SavedPdf::read(bytes, CrossReferences::TablesAndStreams);
  if (!file || file->trailer().find("Encrypt")) return std::nullopt;

  struct Place {
    int type = 0;  // 1: at an offset, 2: in an object stream
    std::uint64_t where = 0;
    std::uint32_t third = 0;  // generation, or index in the object stream
  };
  std::map<std::uint32_t, Place> places;
  std::string out = fmt::format("%PDF-{}\n%\xE2\xE3\xCF\xD3\n", packed_version(bytes));
  std::vector<std::pair<std::uint32_t, std::string_view>> packed;
  for (const std::uint32_t number : file->numbers_in_use()) {
    auto object = file->object(number);
    if (!object) return std::nullopt;
    if (is_packing_stream(*object)) continue;
    // PDF lets an object stream hold only objects of generation 0 that are not streams.
    if (!object->is_stream && object->generation == 0) {
      packed.emplace_back(number, file->text_of(object->value));
      continue;
    }
    places[number] = {1, out.size(), object->generation};
    out += fmt::format("{} {} obj\n", number, object->generation);
    out.append(file->text_of(object->value));
    if (object->is_stream) {
      const auto data = file->stream_data(*object);
      if (!data) return std::nullopt;
      out += "\nstream\n";
      out.append(reinterpret_cast<const char*>(data->data()), data->size());
      out += "\nendstream";
    }
    out += "\nendobj\n";
  }
  const PdfValue* size = file->trailer().find("Size");
  // New numbers start at the trailer's Size, raised past the highest number given a place and past
  // the last one packed. So with Size 10 and object 12 written directly, the first object stream
  // is 13.
  std::uint32_t next = size && size->number() ? static_cast<std::uint32_t>(*size->number()) : 1;
  if (!places.empty() && next <= places.rbegin()->first) next = places.rbegin()->first + 1;
  if (!packed.empty() && next <= packed.back().first) next = packed.back().first + 1;

  for (std::size_t first = 0; first < packed.size(); first += kObjectsPerStream) {
    const std::size_t count = std::min(kObjectsPerStream, packed.size() - first);
    const std::uint32_t stream_number = next++;
    std::string header, body;
    for (std::size_t i = 0; i < count; ++i) {
      const auto& [number, text] = packed[first + i];
      // The header lists "number offset" pairs, with offsets counted from the start of the body,
      // which /First places right after the header. Objects 5 "<<>>" and 7 give a header starting
      // "5 0 7 5 ".
      header += fmt::format("{} {} ", number, body.size());
      body.append(text);
      body += '\n';
      places[number] = {2, stream_number, static_cast<std::uint32_t>(i)};
    }
    const auto data = deflated(header + body);
    if (!data) return std::nullopt;
    places[stream_number] = {1, out.size(), 0};
    out +=
        fmt::format("{} 0 obj\n<< /Type /ObjStm /N {} /First {} /Filter /FlateDecode /Length {} >>\nstream\n",
                    stream_number, count, header.size(), data->size());
    out += *data;
    out += "\nendstream\nendobj\n";
  }

  const std::uint32_t xref_number = next++;
  const std::size_t xref_at = out.size();
  places[xref_number] = {1, xref_at, 0};
  // The width is the fewest bytes that hold the cross-reference stream's own offset, the last and
  // largest written: 70000 needs three.
  int width = 1;
  while (width < 8 && (xref_at >> (width * 8)) != 0) ++width;
  std::string rows;
  // Every number from 0 up to next gets a row. A number never given a place is free, and object 0
  // carries generation 65535 as the head of the free list.
  for (std::uint32_t number = 0; number < next; ++number) {
    const auto found = places.find(number);
    if (found == places.end()) {
      add_row(rows, 0, 0, number == 0 ? 65535 : 0, width);
    } else {
      add_row(rows, found->second.type, found->second.where, found->second.third, width);
    }
  }
  const auto data = deflated(rows);
  if (!data) return std::nullopt;
  std::string kept;
  // Only Root, Info and ID are carried over. Size is written afresh and no Prev is kept, since
  // this one stream covers every object.
  for (const char* key : {"Root", "Info", "ID"}) {
    if (const PdfValue* value = file->trailer().find(key))
      kept += fmt::format(" /{} {}", key, file->text_of(*value));
  }
  out += fmt::format(
      "{} 0 obj\n<< /Type /XRef /Size {} /W [1 {} 2]{} /Filter /FlateDecode /Length {} >>\nstream\n",
      xref_number, next, width, kept, data->size());
  out += *data;
  out += fmt::format("\nendstream\nendobj\nstartxref\n{}\n%%EOF\n", xref_at);
  return std::vector<std::uint8_t>(out.begin(), out.end());
}

}  // namespace tavorin::pdf
