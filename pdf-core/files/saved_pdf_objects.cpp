#include "files/saved_pdf_objects.h"

#include "files/pdf_syntax.h"

#include <charconv>
#include <cstring>
#include <set>

#include <fmt/format.h>

namespace tavorin::pdf {

namespace {

std::optional<std::size_t> find_startxref(std::span<const std::uint8_t> bytes) {
  const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::size_t at = all.rfind("startxref");
  if (at == std::string_view::npos) return std::nullopt;
  PdfSyntaxReader parser(bytes, at + 9);
  const auto offset = unsigned_integer(parser.token());
  if (!offset || *offset >= bytes.size()) return std::nullopt;
  return static_cast<std::size_t>(*offset);
}

}  // namespace

const PdfValue* PdfValue::find(std::string_view key) const {
  for (const auto& [name, value] : entries) {
    if (name == key) return &value;
  }
  return nullptr;
}

std::optional<double> PdfValue::number() const {
  if (kind != Kind::Number) return std::nullopt;
  double value = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || stop != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<SavedPdf> SavedPdf::read(std::span<const std::uint8_t> bytes) {
  SavedPdf file(bytes);
  const auto start = find_startxref(bytes);
  if (!start) return std::nullopt;
  file.startxref_ = *start;
  std::set<std::size_t> visited;
  for (std::optional<std::size_t> section = start; section;) {
    if (!visited.insert(*section).second) return std::nullopt;
    PdfSyntaxReader parser(bytes, *section);
    if (parser.token() != "xref") return std::nullopt;
    for (;;) {
      const std::string_view word = parser.token();
      if (word == "trailer") break;
      const auto first = unsigned_integer(word);
      const auto count = unsigned_integer(parser.token());
      // Each entry takes at least 18 bytes: a count past that is not a table.
      if (!first || !count || *count > (bytes.size() - parser.position()) / 18 ||
          *first + *count > UINT32_MAX) {
        return std::nullopt;
      }
      for (std::uint64_t i = 0; i < *count; ++i) {
        const auto offset = unsigned_integer(parser.token());
        const auto generation = unsigned_integer(parser.token());
        const std::string_view type = parser.token();
        if (!offset || !generation || (type != "n" && type != "f")) return std::nullopt;
        const auto number = static_cast<std::uint32_t>(*first + i);
        // A newer section's entry wins, and it is read first.
        if (type == "n" && !file.offsets_.contains(number) && *offset < bytes.size()) {
          file.offsets_.emplace(
              number, std::pair{static_cast<std::size_t>(*offset), static_cast<std::uint32_t>(*generation)});
        } else if (type == "f") {
          file.offsets_.emplace(number, std::pair{std::size_t{0}, UINT32_MAX});
        }
      }
    }
    auto trailer = parser.value();
    if (!trailer || trailer->kind != PdfValue::Kind::Dictionary || trailer->find("XRefStm"))
      return std::nullopt;
    if (visited.size() == 1) file.trailer_ = *trailer;
    section.reset();
    if (const PdfValue* previous = trailer->find("Prev")) {
      const auto offset = previous->number();
      if (!offset || *offset < 0 || *offset >= static_cast<double>(bytes.size())) return std::nullopt;
      section = static_cast<std::size_t>(*offset);
    }
  }
  std::erase_if(file.offsets_, [](const auto& entry) { return entry.second.second == UINT32_MAX; });
  return file;
}

std::optional<PdfObject> SavedPdf::object(std::uint32_t number) const {
  const auto found = offsets_.find(number);
  if (found == offsets_.end()) return std::nullopt;
  PdfSyntaxReader parser(bytes_, found->second.first);
  const auto read_number = unsigned_integer(parser.token());
  const auto read_generation = unsigned_integer(parser.token());
  if (read_number != number || read_generation != found->second.second || parser.token() != "obj") {
    return std::nullopt;
  }
  auto value = parser.value();
  if (!value) return std::nullopt;
  PdfObject object{number, found->second.second, std::move(*value), false};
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

std::optional<std::span<const std::uint8_t>> SavedPdf::stream_data(const PdfObject& object) const {
  if (!object.is_stream) return std::nullopt;
  const PdfValue* length = object.value.find("Length");
  std::optional<double> size = length ? length->number() : std::nullopt;
  if (length && length->kind == PdfValue::Kind::Reference) {
    const auto stored = this->object(length->object);
    if (stored && !stored->is_stream) size = stored->value.number();
  }
  if (!size || *size < 0 || *size > static_cast<double>(bytes_.size()) ||
      object.data_begin > bytes_.size() - static_cast<std::size_t>(*size)) {
    return std::nullopt;
  }
  return bytes_.subspan(object.data_begin, static_cast<std::size_t>(*size));
}

std::string_view SavedPdf::text_of(const PdfValue& value) const {
  if (value.end > bytes_.size() || value.begin > value.end) return {};
  return {reinterpret_cast<const char*>(bytes_.data()) + value.begin, value.end - value.begin};
}

DictionaryText::DictionaryText(const SavedPdf& file, const PdfValue& dictionary) {
  for (const auto& [key, value] : dictionary.entries)
    entries_.emplace_back(key, std::string(file.text_of(value)));
}

void DictionaryText::set(std::string_view key, std::string value_text) {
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
  for (const auto& [key, value] : entries_) out += fmt::format("/{} {} ", key, value);
  if (out.back() == ' ') out.pop_back();
  return out + ">>";
}

void append_update(std::vector<std::uint8_t>& bytes, const SavedPdf& file,
                   const std::map<std::uint32_t, std::pair<std::uint32_t, std::string>>& objects) {
  // The trailer is read first: appending may move the bytes `file` reads.
  DictionaryText trailer(file, file.trailer());
  trailer.set("Prev", std::to_string(file.startxref()));
  // New objects take numbers from the old size on: the size grows past them.
  const PdfValue* size = file.trailer().find("Size");
  const double old_size = size && size->number() ? *size->number() : 0;
  if (!objects.empty() && objects.rbegin()->first + 1.0 > old_size) {
    trailer.set("Size", std::to_string(objects.rbegin()->first + 1));
  }
  auto append = [&](std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); };
  if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') append("\n");
  std::map<std::uint32_t, std::size_t> offsets;
  for (const auto& [number, object] : objects) {
    offsets[number] = bytes.size();
    append(fmt::format("{} {} obj\n{}\nendobj\n", number, object.first, object.second));
  }
  const std::size_t xref = bytes.size();
  append("xref\n");
  for (auto run = objects.begin(); run != objects.end();) {
    auto end = std::next(run);
    while (end != objects.end() && end->first == std::prev(end)->first + 1) ++end;
    append(fmt::format("{} {}\n", run->first, std::distance(run, end)));
    for (; run != end; ++run)
      append(fmt::format("{:010} {:05} n\r\n", offsets[run->first], run->second.first));
  }
  append(fmt::format("trailer\n{}\nstartxref\n{}\n%%EOF\n", trailer.text(), xref));
}

}  // namespace tavorin::pdf
