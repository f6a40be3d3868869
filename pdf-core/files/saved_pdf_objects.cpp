/*
 * Reads the cross-reference structure of a saved PDF held in memory and appends incremental
 * updates to it. SavedPdf::read starts at the last startxref and walks sections from newest to
 * oldest through each trailer's Prev, taking classic tables, cross-reference streams and hybrids
 * of both into offsets_. The first entry seen for a number wins, and free markers stay in until
 * the walk ends. Objects are parsed on demand at their offsets or out of object streams, which are
 * unpacked once, cached, and given positions past the file's end so text_of can map a value's
 * range back to its bytes. DictionaryText and append_update rewrite a trailer and append new
 * objects with a fresh table that points back at the old one.
 */
#include "files/saved_pdf_objects.h"

#include "files/pdf_syntax.h"
#include "files/saved_pdf_streams.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <set>

#include <fmt/format.h>

namespace tavorin::pdf {

namespace {

std::optional<std::size_t> find_startxref(std::span<const std::uint8_t> bytes) {
  const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // The last "startxref" in the bytes belongs to the newest section.
  const std::size_t at = all.rfind("startxref");
  if (at == std::string_view::npos) return std::nullopt;
  // 9 is the length of "startxref"; the offset is the token after it.
  PdfSyntaxReader parser(bytes, at + 9);
  const auto offset = unsigned_integer(parser.token());
  if (!offset || *offset >= bytes.size()) return std::nullopt;
  return static_cast<std::size_t>(*offset);
}

// Cross-reference and object streams unpacked in all, past which a file is not read.
constexpr std::size_t kMostUnpacked = std::size_t{256} << 20;
// The generation that marks a free entry while the sections are read.
constexpr std::uint32_t kFree = UINT32_MAX;

// A whole number written directly, or nothing.
std::optional<std::uint64_t> whole(const PdfValue* value) {
  if (!value || value->kind != PdfValue::Kind::Number) return std::nullopt;
  return unsigned_integer(value->text);
}

// The dictionary and data of the stream object at `at`, whose length is
// written directly (as a cross-reference stream's is).
std::optional<std::pair<PdfValue, std::span<const std::uint8_t>>> direct_stream_at(
    std::span<const std::uint8_t> bytes, std::size_t at) {
  PdfSyntaxReader parser(bytes, at);
  // The object header "number generation obj" must come before the dictionary.
  if (!unsigned_integer(parser.token()) || !unsigned_integer(parser.token()) || parser.token() != "obj")
    return std::nullopt;
  auto dictionary = parser.value();
  if (!dictionary || dictionary->kind != PdfValue::Kind::Dictionary || parser.token() != "stream")
    return std::nullopt;
  std::size_t begin = parser.position();
  // The data starts after the keyword's end of line, which may be CR LF or LF alone.
  if (begin < bytes.size() && bytes[begin] == '\r') ++begin;
  if (begin < bytes.size() && bytes[begin] == '\n') ++begin;
  const auto length = whole(dictionary->find("Length"));
  // Only a direct whole Length is accepted. Checking begin first keeps bytes.size() - begin from
  // wrapping, so the data must lie inside the file.
  if (!length || begin > bytes.size() || *length > bytes.size() - begin) return std::nullopt;
  return std::pair{std::move(*dictionary), bytes.subspan(begin, static_cast<std::size_t>(*length))};
}

// `value` and all it holds placed `by` bytes further.
void moved_by(PdfValue& value, std::size_t by) {
  // Shifts the recorded range of this value and every nested item, used to give object-stream
  // values places past the file's end.
  value.begin += by;
  value.end += by;
  for (PdfValue& item : value.items) moved_by(item, by);
  for (auto& entry : value.entries) moved_by(entry.second, by);
}

}  // namespace

const PdfValue* PdfValue::find(std::string_view key) const {
  // Linear search; with a repeated key the first one wins.
  for (const auto& [name, value] : entries) {
    if (name == key) return &value;
  }
  return nullptr;
}

std::optional<double> PdfValue::number() const {
  if (kind != Kind::Number) return std::nullopt;
  double value = 0;
  // The whole text must be consumed: "12" gives 12, "12x" gives nothing.
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || stop != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<SavedPdf> SavedPdf::read(std::span<const std::uint8_t> bytes, CrossReferences follow) {
  SavedPdf file(bytes);
  const auto start = find_startxref(bytes);
  if (!start) return std::nullopt;
  file.startxref_ = *start;
  // Caps the rows of all cross-reference streams together at the file size plus 2^20.
  file.stream_rows_left_ = bytes.size() + (std::size_t{1} << 20);
  std::set<std::size_t> visited;
  std::size_t budget = kMostUnpacked;
  bool newest = true;
  for (std::optional<std::size_t> section = start; section;) {
    // Each section offset is read once, so a Prev chain that loops ends in failure rather than
    // running forever.
    if (!visited.insert(*section).second) return std::nullopt;
    PdfValue trailer;
    PdfSyntaxReader parser(bytes, *section);
    // "xref" starts a classic table; anything else must be a cross-reference stream, accepted only
    // when streams are followed.
    if (parser.token() == "xref") {
      if (!file.read_table(parser, follow, visited, budget, trailer)) return std::nullopt;
    } else if (follow != CrossReferences::TablesAndStreams ||
               !file.read_stream_section(*section, budget, &trailer)) {
      return std::nullopt;
    }
    // Only the newest section's trailer is kept; older trailers serve only to find Prev.
    if (newest) file.trailer_ = trailer;
    newest = false;
    section.reset();
    if (const PdfValue* previous = trailer.find("Prev")) {
      const auto offset = previous->number();
      // Prev is read as a number that may have a fraction and is truncated; it must point inside
      // the file.
      if (!offset || *offset < 0 || *offset >= static_cast<double>(bytes.size())) return std::nullopt;
      section = static_cast<std::size_t>(*offset);
    }
  }
  // Free markers stayed in so an older section could not bring back a number a newer one freed;
  // now they are dropped.
  std::erase_if(file.offsets_, [](const auto& entry) { return entry.second.generation == kFree; });
  return file;
}

bool SavedPdf::read_table(PdfSyntaxReader& parser, CrossReferences follow, std::set<std::size_t>& visited,
                          std::size_t& budget, PdfValue& trailer) {
  struct Row {
    std::uint32_t number;
    std::uint64_t offset, generation;
    bool in_use;
  };
  std::vector<Row> rows;
  for (;;) {
    const std::string_view word = parser.token();
    if (word == "trailer") break;
    const auto first = unsigned_integer(word);
    const auto count = unsigned_integer(parser.token());
    // Each entry takes at least 18 bytes: a count past that is not a table.
    if (!first || !count || *count > (bytes_.size() - parser.position()) / 18 ||
        *first + *count > UINT32_MAX) {
      return false;
    }
    for (std::uint64_t i = 0; i < *count; ++i) {
      const auto offset = unsigned_integer(parser.token());
      const auto generation = unsigned_integer(parser.token());
      const std::string_view type = parser.token();
      if (!offset || !generation || (type != "n" && type != "f")) return false;
      // Rows are collected first and taken only after the trailer shows whether a cross-reference
      // stream follows.
      rows.push_back({static_cast<std::uint32_t>(*first + i), *offset, *generation, type == "n"});
    }
  }
  auto read = parser.value();
  if (!read || read->kind != PdfValue::Kind::Dictionary) return false;
  trailer = std::move(*read);
  // A newer section's entry wins, and it is read first.
  auto take = [&](const Row& row) {
    // emplace never overwrites, so an entry from a newer section or an earlier row stays. An
    // in-use row pointing past the file is skipped and leaves the number open for older sections.
    if (row.in_use && !offsets_.contains(row.number) && row.offset < bytes_.size()) {
      offsets_.emplace(row.number, Entry{static_cast<std::size_t>(row.offset),
                                         static_cast<std::uint32_t>(row.generation)});
    } else if (!row.in_use) {
      offsets_.emplace(row.number, Entry{0, kFree});
    }
  };
  const PdfValue* stream = trailer.find("XRefStm");
  if (!stream) {
    for (const Row& row : rows) take(row);
    return true;
  }
  // A hybrid file: its table lists the objects every reader finds, the
  // stream those packed in object streams (which the table lists as free).
  const auto at = whole(stream);
  // A hybrid needs streams to be followed, an offset inside the file, and one not yet read.
  if (follow != CrossReferences::TablesAndStreams || !at || *at >= bytes_.size() ||
      !visited.insert(static_cast<std::size_t>(*at)).second) {
    return false;
  }
  // Order matters: in-use table rows, then the stream, then the table's free rows, so objects the
  // table lists as free but the stream places in object streams are not hidden by free markers.
  for (const Row& row : rows) {
    if (row.in_use) take(row);
  }
  // nullptr: the stream's dictionary does not replace the table's trailer.
  if (!read_stream_section(static_cast<std::size_t>(*at), budget, nullptr)) return false;
  for (const Row& row : rows) {
    if (!row.in_use) take(row);
  }
  return true;
}

bool SavedPdf::read_stream_section(std::size_t at, std::size_t& budget, PdfValue* trailer) {
  auto stream = direct_stream_at(bytes_, at);
  if (!stream) return false;
  const PdfValue& dictionary = stream->first;
  const PdfValue* type = dictionary.find("Type");
  // Only a stream whose Type is XRef is taken as cross-reference data.
  if (!type || type->kind != PdfValue::Kind::Name || type->text != "XRef") return false;
  // Decoding is held to the remaining budget, and what it produced is taken from that budget.
  const auto data = decoded_stream_data(stream->second, dictionary, budget);
  if (!data) return false;
  budget -= data->size();
  const auto size = whole(dictionary.find("Size"));
  const PdfValue* widths = dictionary.find("W");
  if (!size || *size > UINT32_MAX || !widths || widths->kind != PdfValue::Kind::Array ||
      widths->items.size() != 3)
    return false;
  std::size_t width[3] = {}, row = 0;
  for (int i = 0; i < 3; ++i) {
    const auto read = whole(&widths->items[i]);
    // At most 8 bytes per field, so a field fits in a uint64.
    if (!read || *read > 8) return false;
    width[i] = static_cast<std::size_t>(*read);
    row += width[i];
  }
  // Rows of zero bytes are refused, which also keeps the division below from being by zero.
  if (row == 0) return false;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;  // first number, count
  if (const PdfValue* index = dictionary.find("Index")) {
    if (index->kind != PdfValue::Kind::Array || index->items.size() % 2 != 0) return false;
    // A missing or non-whole Index value becomes UINT64_MAX and fails the range check below.
    for (std::size_t i = 0; i < index->items.size(); i += 2)
      ranges.emplace_back(whole(&index->items[i]).value_or(UINT64_MAX),
                          whole(&index->items[i + 1]).value_or(UINT64_MAX));
  } else {
    ranges.emplace_back(0, *size);
  }
  std::uint64_t rows = 0;
  for (const auto& [first, count] : ranges) {
    // Each range must lie within Size. The running total must fit the data: with W [1 2 1] a row
    // is 4 bytes, so 100 bytes hold at most 25 rows.
    if (first > *size || count > *size - first) return false;
    rows += count;
    if (rows > data->size() / row) return false;
  }
  // Entries cost no bytes of the file once compressed: their number in all
  // is held to what a file of this size can use.
  if (rows > stream_rows_left_) return false;
  stream_rows_left_ -= static_cast<std::size_t>(rows);
  std::size_t pos = 0;
  // Reads a big-endian field of `bytes` bytes, so 01 02 gives 258. A width of 0 gives the
  // fallback, which makes the type 1 and the other fields 0.
  auto field = [&](std::size_t bytes, std::uint64_t fallback) {
    if (bytes == 0) return fallback;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) value = value << 8 | static_cast<std::uint8_t>((*data)[pos++]);
    return value;
  };
  for (const auto& [first, count] : ranges) {
    for (std::uint64_t i = 0; i < count; ++i) {
      const std::uint64_t kind = field(width[0], 1), second = field(width[1], 0), third = field(width[2], 0);
      const auto number = static_cast<std::uint32_t>(first + i);
      // A number already seen in a newer section or earlier row keeps that entry.
      if (offsets_.contains(number)) continue;
      if (kind == 0) {
        offsets_.emplace(number, Entry{0, kFree});
      } else if (kind == 1 && second < bytes_.size() && third < kFree) {
        offsets_.emplace(number, Entry{static_cast<std::size_t>(second), static_cast<std::uint32_t>(third)});
      } else if (kind == 2 && second > 0 && second < kFree && second != number) {
        offsets_.emplace(number,
                         Entry{static_cast<std::size_t>(third), 0, static_cast<std::uint32_t>(second)});
      }
    }
  }
  if (trailer) *trailer = dictionary;
  return true;
}

std::optional<PdfObject> SavedPdf::object(std::uint32_t number) const {
  const auto found = offsets_.find(number);
  if (found == offsets_.end()) return std::nullopt;
  // Packed objects are read out of their object stream.
  if (found->second.in_stream) return packed_object(number, found->second);
  PdfSyntaxReader parser(bytes_, found->second.offset);
  const auto read_number = unsigned_integer(parser.token());
  const auto read_generation = unsigned_integer(parser.token());
  // The header at the offset must name the same number and generation, or the entry is treated as
  // wrong.
  if (read_number != number || read_generation != found->second.generation || parser.token() != "obj") {
    return std::nullopt;
  }
  auto value = parser.value();
  if (!value) return std::nullopt;
  PdfObject object{number, found->second.generation, std::move(*value), false};
  // The token after the value shows whether it is a stream's dictionary.
  object.is_stream = parser.token() == "stream";
  if (object.is_stream) {
    // The data starts after the end of the keyword's line: CR LF or LF.
    std::size_t at = parser.position();
    if (at < bytes_.size() && bytes_[at] == '\r') ++at;
    if (at < bytes_.size() && bytes_[at] == '\n') ++at;
    object.data_begin = at;
  }
  return object;
}

std::vector<std::uint32_t> SavedPdf::numbers_in_use() const {
  std::vector<std::uint32_t> numbers;
  numbers.reserve(offsets_.size());
  // After read, free entries are gone, so every entry here is in use, direct or packed.
  for (const auto& [number, entry] : offsets_) numbers.push_back(number);
  return numbers;
}

bool SavedPdf::packs_objects() const {
  return std::any_of(offsets_.begin(), offsets_.end(),
                     [](const auto& entry) { return entry.second.in_stream; });
}

const SavedPdf::ObjectStream* SavedPdf::object_stream(std::uint32_t number) const {
  // A cached empty slot means the stream failed to unpack, or is being unpacked now, and gives
  // nullptr.
  if (const auto known = object_streams_.find(number); known != object_streams_.end())
    return known->second ? &*known->second : nullptr;
  // Nothing while it is unpacked: a stream that needs itself is unreadable.
  std::optional<ObjectStream>& slot = object_streams_[number];
  const auto entry = offsets_.find(number);
  // An object stream must itself be a direct object.
  if (entry == offsets_.end() || entry->second.in_stream) return nullptr;
  const auto stream = object(number);
  if (!stream || !stream->is_stream) return nullptr;
  const PdfValue* type = stream->value.find("Type");
  if (!type || type->kind != PdfValue::Kind::Name || type->text != "ObjStm") return nullptr;
  // Its length is never packed in an object stream itself.
  if (const PdfValue* length = stream->value.find("Length");
      length && length->kind == PdfValue::Kind::Reference) {
    const auto held = offsets_.find(length->object);
    if (held != offsets_.end() && held->second.in_stream) return nullptr;
  }
  const auto data = stream_data(*stream);
  // Streams are no longer unpacked once the running total reaches kMostUnpacked; each decode gets
  // only what is left of it.
  if (!data || unpacked_bytes_ >= kMostUnpacked) return nullptr;
  auto unpacked = decoded_stream_data(*data, stream->value, kMostUnpacked - unpacked_bytes_);
  if (!unpacked) return nullptr;
  const auto count = whole(stream->value.find("N"));
  const auto first = whole(stream->value.find("First"));
  // Each pair of numbers takes at least four bytes of the header.
  if (!count || !first || *first > unpacked->size() || *count > (*first + 1) / 4) return nullptr;
  ObjectStream out;
  const std::span header(reinterpret_cast<const std::uint8_t*>(unpacked->data()),
                         static_cast<std::size_t>(*first));
  PdfSyntaxReader parser(header, 0);
  for (std::uint64_t i = 0; i < *count; ++i) {
    const auto held = unsigned_integer(parser.token());
    const auto offset = unsigned_integer(parser.token());
    // Offsets count from First and must fall inside the data after the header.
    if (!held || !offset || *held > UINT32_MAX || *offset >= unpacked->size() - *first) return nullptr;
    out.objects.emplace_back(static_cast<std::uint32_t>(*held), static_cast<std::size_t>(*first + *offset));
  }
  out.data = std::move(*unpacked);
  // Places sit past the file and past earlier unpacked streams, one byte apart: with a 1000-byte
  // file and a 300-byte first stream, the places are 1000 and 1301.
  out.place = bytes_.size() + unpacked_bytes_;
  unpacked_bytes_ += out.data.size() + 1;
  // Lets text_of find which stream a place belongs to.
  stream_places_.emplace(out.place, number);
  slot = std::move(out);
  return &*slot;
}

std::optional<PdfObject> SavedPdf::packed_object(std::uint32_t number, const Entry& entry) const {
  const ObjectStream* stream = object_stream(entry.in_stream);
  // The entry's offset is an index into the stream's object list, and that slot must hold this
  // number.
  if (!stream || entry.offset >= stream->objects.size() || stream->objects[entry.offset].first != number)
    return std::nullopt;
  const std::span data(reinterpret_cast<const std::uint8_t*>(stream->data.data()), stream->data.size());
  PdfSyntaxReader parser(data, stream->objects[entry.offset].second);
  auto value = parser.value();
  if (!value) return std::nullopt;
  // Moves the value's range to the stream's place so text_of can resolve it.
  moved_by(*value, stream->place);
  return PdfObject{number, 0, std::move(*value), false};
}

std::optional<std::span<const std::uint8_t>> SavedPdf::stream_data(const PdfObject& object) const {
  if (!object.is_stream) return std::nullopt;
  const PdfValue* length = object.value.find("Length");
  std::optional<double> size = length ? length->number() : std::nullopt;
  if (length && length->kind == PdfValue::Kind::Reference) {
    const auto stored = this->object(length->object);
    // An indirect Length is taken from the object it refers to, when that is not a stream.
    if (stored && !stored->is_stream) size = stored->value.number();
  }
  // The size is at most bytes_.size(), so the subtraction cannot wrap; the data must end inside
  // the file.
  if (!size || *size < 0 || *size > static_cast<double>(bytes_.size()) ||
      object.data_begin > bytes_.size() - static_cast<std::size_t>(*size)) {
    return std::nullopt;
  }
  return bytes_.subspan(object.data_begin, static_cast<std::size_t>(*size));
}

std::string_view SavedPdf::text_of(const PdfValue& value) const {
  // A begin past the file's bytes lies in an unpacked object stream; the last place at or below
  // begin gives that stream.
  if (value.begin >= bytes_.size() && !stream_places_.empty()) {
    auto place = stream_places_.upper_bound(value.begin);
    if (place == stream_places_.begin()) return {};
    --place;
    const std::string& data = object_streams_.at(place->second)->data;
    const std::size_t from = value.begin - place->first;
    // The range must end inside that stream's data, or the text is empty.
    if (value.end < value.begin || value.end - place->first > data.size()) return {};
    return {data.data() + from, value.end - value.begin};
  }
  if (value.end > bytes_.size() || value.begin > value.end) return {};
  return {reinterpret_cast<const char*>(bytes_.data()) + value.begin, value.end - value.begin};
}

DictionaryText::DictionaryText(const SavedPdf& file, const PdfValue& dictionary) {
  // Keeps each key with the raw bytes of its value, in the dictionary's order.
  for (const auto& [key, value] : dictionary.entries)
    entries_.emplace_back(key, std::string(file.text_of(value)));
}

void DictionaryText::set(std::string_view key, std::string value_text) {
  // An existing key is replaced in place; a new one goes at the end.
  for (auto& [name, text] : entries_) {
    if (name == key) {
      text = std::move(value_text);
      return;
    }
  }
  entries_.emplace_back(std::string(key), std::move(value_text));
}

void DictionaryText::remove(std::string_view key) {
  std::erase_if(entries_, [&](const auto& entry) { return entry.first == key; });
}

std::string DictionaryText::text() const {
  std::string out = "<<";
  // Gives "<</A 1 /B 2>>": the space after the last entry is dropped, and with no entries the
  // result is "<<>>".
  for (const auto& [key, value] : entries_) out += fmt::format("/{} {} ", key, value);
  if (out.back() == ' ') out.pop_back();
  return out + ">>";
}

void append_update(std::vector<std::uint8_t>& bytes, const SavedPdf& file,
                   const std::map<std::uint32_t, std::pair<std::uint32_t, std::string>>& objects) {
  // The trailer is read first: appending may move the bytes `file` reads.
  DictionaryText trailer(file, file.trailer());
  // Prev points the new table at the old one, so readers still find every older object.
  trailer.set("Prev", std::to_string(file.startxref()));
  // New objects take numbers from the old size on: the size grows past them.
  const PdfValue* size = file.trailer().find("Size");
  // A trailer without a numeric Size counts as size 0.
  const double old_size = size && size->number() ? *size->number() : 0;
  // With old Size 10 and highest new number 12, Size becomes 13; a highest number of 5 leaves Size
  // as it was.
  if (!objects.empty() && objects.rbegin()->first + 1.0 > old_size) {
    trailer.set("Size", std::to_string(objects.rbegin()->first + 1));
  }
  auto append = [&](std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); };
  // The first new object starts on a line of its own.
  if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') append("\n");
  std::map<std::uint32_t, std::size_t> offsets;
  for (const auto& [number, object] : objects) {
    // Each object's offset is recorded before its text is appended.
    offsets[number] = bytes.size();
    append(fmt::format("{} {} obj\n{}\nendobj\n", number, object.first, object.second));
  }
  const std::size_t xref = bytes.size();
  append("xref\n");
  // Runs of consecutive numbers form one subsection: 4, 5, 6 and 9 give "4 3" and "9 1".
  for (auto run = objects.begin(); run != objects.end();) {
    auto end = std::next(run);
    while (end != objects.end() && end->first == std::prev(end)->first + 1) ++end;
    append(fmt::format("{} {}\n", run->first, std::distance(run, end)));
    for (; run != end; ++run)
      append(fmt::format("{:010} {:05} n\r\n", offsets[run->first], run->second.first));
  }
  // startxref points at the new table so readers start at this update.
  append(fmt::format("trailer\n{}\nstartxref\n{}\n%%EOF\n", trailer.text(), xref));
}

std::optional<PdfValue> dictionary_of(const SavedPdf& file, const PdfValue* value) {
  if (!value) return std::nullopt;
  // A direct dictionary is copied; a reference is resolved and must lead to a dictionary.
  if (value->kind == PdfValue::Kind::Dictionary) return *value;
  if (value->kind != PdfValue::Kind::Reference) return std::nullopt;
  auto object = file.object(value->object);
  if (!object || object->value.kind != PdfValue::Kind::Dictionary) return std::nullopt;
  return std::move(object->value);
}

}  // namespace tavorin::pdf
