/*
 * Mends files the engine wrote, in one of two ways. mend_engine_save_in_place passes each bare
 * token to shortened_float_text and writes any shorter text over it, padded with spaces, so no
 * offset moves; it refuses files whose /Annots holds direct dictionaries. mended_engine_save
 * rereads the file through SavedPdf and writes a new file. There, object texts go through
 * mended_value_text, direct dictionaries in /Annots arrays become objects of their own numbered
 * from /Size up, and a new table and trailer are built. Both walkers step over strings, hex
 * strings, comments and names, so only bare tokens change.
 */
#include "files/engine_save_mending.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <string>

#include "files/pdf_number_text.h"
#include "files/pdf_syntax.h"
#include "files/saved_pdf_objects.h"

namespace tavorin::pdf {

namespace {

// A token ends at PDF white space or at a delimiter.
bool ends_token(std::uint8_t c) { return is_pdf_white_space(c) || is_pdf_delimiter(c); }

// The end of the literal string opening at `at` ('('), past its ')'.
std::size_t literal_string_end(std::string_view text, std::size_t at) {
  // Nesting is counted so balanced parentheses inside the string do not close it, and a backslash
  // skips the next character, so "\)" does not close it. A string with no closing parenthesis runs
  // to the end of the text.
  int depth = 0;
  for (std::size_t i = at; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '(') {
      ++depth;
    } else if (text[i] == ')' && --depth == 0) {
      return i + 1;
    }
  }
  return text.size();
}

// The version the file's first line names ("1.7"), or 1.4 when it names none.
std::string header_version(std::span<const std::uint8_t> bytes) {
  const std::string_view start(reinterpret_cast<const char*>(bytes.data()),
                               std::min<std::size_t>(bytes.size(), 16));
  // The three characters after "%PDF-" are taken, for example "1.7" from "%PDF-1.7".
  if (start.starts_with("%PDF-") && start.size() >= 8) return std::string(start.substr(5, 3));
  return "1.4";
}

}  // namespace

std::string mended_value_text(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    // "<<" is tested before a lone "<", so a dictionary is never taken for a hex string.
    if (c == '<' && i + 1 < text.size() && text[i + 1] == '<') {
      out += "<<";
      i += 2;
    } else if (c == '(') {
      const std::size_t end = literal_string_end(text, i);
      out.append(text.substr(i, end - i));
      i = end;
    } else if (c == '<') {
      // A hex string is copied as it stands, up to its ">", or to the end when there is none.
      const std::size_t close = text.find('>', i);
      const std::size_t end = close == std::string_view::npos ? text.size() : close + 1;
      out.append(text.substr(i, end - i));
      i = end;
    } else if (c == '%') {
      std::size_t end = text.find_first_of("\r\n", i);
      if (end == std::string_view::npos) end = text.size();
      out.append(text.substr(i, end - i));
      i = end;
    } else if (c == '/') {
      // A name: as written (the engine escapes what needs it).
      std::size_t end = i + 1;
      while (end < text.size() && !ends_token(static_cast<std::uint8_t>(text[end]))) ++end;
      out.append(text.substr(i, end - i));
      i = end;
    } else if (!ends_token(static_cast<std::uint8_t>(c))) {
      std::size_t end = i + 1;
      while (end < text.size() && !ends_token(static_cast<std::uint8_t>(text[end]))) ++end;
      const std::string_view token = text.substr(i, end - i);
      if (const auto shorter = shortened_float_text(token)) {
        out += *shorter;
      } else {
        out.append(token);
      }
      i = end;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

namespace {

// Returns the first position at or after `at` that ends a token, or the size of the data.
std::size_t token_end(std::span<const std::uint8_t> bytes, std::size_t at) {
  while (at < bytes.size() && !ends_token(bytes[at])) ++at;
  return at;
}

// Shortens the numbers of the engine's file in place, each padded with
// spaces to its old length so that no offset moves; stream data is skipped
// by its /Length. False (the bytes partly mended, still sound) when a
// stream's length is not written directly before its data.
bool shorten_numbers_in_place(std::span<std::uint8_t> bytes) {
  const auto text = [&](std::size_t from, std::size_t to) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()) + from, to - from);
  };
  constexpr std::size_t kUnknown = SIZE_MAX;
  // `length` holds the /Length value seen in the current object; it is reset at each "obj" and
  // after each stream.
  std::size_t length = kUnknown;
  bool length_next = false;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::uint8_t c = bytes[i];
    if (c == '(') {
      i = literal_string_end(text(0, bytes.size()), i);
    } else if (c == '<') {
      if (i + 1 < bytes.size() && bytes[i + 1] == '<') {
        i += 2;
      } else {
        while (i < bytes.size() && bytes[i] != '>') ++i;
      }
    } else if (c == '%') {
      while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n') ++i;
    } else if (c == '/') {
      const std::size_t end = token_end(bytes, i + 1);
      // Only the token right after /Length is read as the length, since every name resets
      // `length_next`.
      length_next = text(i + 1, end) == "Length";
      i = end;
    } else if (!ends_token(c)) {
      const std::size_t end = token_end(bytes, i);
      const std::string_view token = text(i, end);
      if (length_next) {
        const auto value = unsigned_integer(token);
        // A token that unsigned_integer does not read leaves the length unknown.
        length = value && *value < kUnknown ? static_cast<std::size_t>(*value) : kUnknown;
        length_next = false;
      } else if (token == "obj") {
        length = kUnknown;
      } else if (token == "stream") {
        // The data starts after "stream" and an optional CR and LF.
        std::size_t data = end;
        if (data < bytes.size() && bytes[data] == '\r') ++data;
        if (data < bytes.size() && bytes[data] == '\n') ++data;
        // An unknown length or data running past the end gives false; tokens before this point are
        // already shortened.
        if (data > bytes.size() || length > bytes.size() - data) return false;
        // The stream data is jumped over, so its binary bytes are never read as tokens.
        i = data + length;
        length = kUnknown;
        continue;
      } else if (const auto shorter = shortened_float_text(token)) {
        // The rest of the old token becomes spaces, so the file length and every offset stay the
        // same. For example, a ten-character token replaced by three characters leaves seven
        // spaces.
        std::copy(shorter->begin(), shorter->end(), bytes.begin() + static_cast<std::ptrdiff_t>(i));
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(i + shorter->size()),
                  bytes.begin() + static_cast<std::ptrdiff_t>(end), ' ');
      }
      i = end;
    } else {
      ++i;
    }
  }
  return true;
}

// Whether the engine wrote an annotation as a direct dictionary in a page's /Annots.
bool has_direct_annotations(std::span<const std::uint8_t> bytes) {
  // The match is byte for byte, so only this exact spelling without spaces is found.
  constexpr std::string_view kDirect = "/Annots[<<";
  return std::search(bytes.begin(), bytes.end(), kDirect.begin(), kDirect.end()) != bytes.end();
}

}  // namespace

bool mend_engine_save_in_place(std::vector<std::uint8_t>& bytes) {
  // A file with direct annotations is refused before any byte changes.
  if (has_direct_annotations(bytes)) return false;
  return shorten_numbers_in_place(bytes);
}

std::optional<std::vector<std::uint8_t>> mended_engine_save(std::span<const std::uint8_t> bytes) {
  auto file = SavedPdf::read(bytes);
  if (!file) return std::nullopt;
  // With /Encrypt in the trailer, no annotation is moved out; the text of each object is still
  // mended.
  const bool encrypted = file->trailer().find("Encrypt") != nullptr;
  const std::vector<std::uint32_t> numbers = file->numbers_in_use();

  std::vector<PdfObject> objects;
  objects.reserve(numbers.size());
  std::set<std::uint32_t> annotation_lists;  // arrays of annotations written as objects of their own
  for (const std::uint32_t number : numbers) {
    auto object = file->object(number);
    if (!object) return std::nullopt;
    // The numbers of /Annots arrays that dictionaries refer to are collected, so those array
    // objects get the same splicing when they are written.
    if (const PdfValue* annots = object->value.find("Annots");
        annots && annots->kind == PdfValue::Kind::Reference &&
        object->value.kind == PdfValue::Kind::Dictionary)
      annotation_lists.insert(annots->object);
    objects.push_back(std::move(*object));
  }
  const PdfValue* size = file->trailer().find("Size");
  // `next` is the first number for moved annotations: /Size when it is a number, raised past the
  // last number in use. Example: /Size 10 with object 12 in use gives 13.
  std::uint32_t next = size && size->number() ? static_cast<std::uint32_t>(*size->number()) : 0;
  if (!numbers.empty() && next <= numbers.back()) next = numbers.back() + 1;

  // The second line is a comment of four bytes above 127, the usual sign that the file holds
  // binary data.
  std::string out = fmt::format("%PDF-{}\n%\xE2\xE3\xCF\xD3\n", header_version(bytes));
  std::vector<std::pair<std::uint32_t, std::pair<std::size_t, std::uint32_t>>>
      offsets;  // number, (offset, gen)
  // The offset is recorded before the "N G obj" line, so the table points at the start of the
  // object.
  auto write_object = [&](std::uint32_t number, std::uint32_t generation, std::string_view body) {
    offsets.push_back({number, {out.size(), generation}});
    out += fmt::format("{} {} obj\n", number, generation);
    out.append(body);
    out += "\nendobj\n";
  };
  std::vector<std::pair<std::uint32_t, std::string>> moved;  // annotations given objects of their own

  // The text of `value` with every direct dictionary among the items of
  // `list` written as an object of its own and referred to.
  auto with_annotations_moved = [&](const PdfValue& whole, const PdfValue& list) {
    // Item offsets are positions in the file, like whole.begin, so the text is indexed from
    // whole.begin.
    const std::string_view text = file->text_of(whole);
    std::string spliced;
    std::size_t copied = whole.begin;
    for (const PdfValue& item : list.items) {
      if (item.kind != PdfValue::Kind::Dictionary) continue;
      // The text up to the item is kept and the dictionary is replaced by " N 0 R "; the spaces
      // keep the reference from fusing with its neighbours.
      spliced.append(text.substr(copied - whole.begin, item.begin - copied));
      const std::uint32_t number = next++;
      // Numbers go to moved dictionaries in the order met, the first one taking the first free
      // number.
      moved.emplace_back(number, mended_value_text(file->text_of(item)));
      spliced += fmt::format(" {} 0 R ", number);
      copied = item.end;
    }
    spliced.append(text.substr(copied - whole.begin));
    return spliced;
  };

  for (const PdfObject& object : objects) {
    std::string body;
    const PdfValue* list = nullptr;
    if (!encrypted) {
      if (object.value.kind == PdfValue::Kind::Dictionary) {
        const PdfValue* annots = object.value.find("Annots");
        if (annots && annots->kind == PdfValue::Kind::Array) list = annots;
      } else if (object.value.kind == PdfValue::Kind::Array && annotation_lists.contains(object.number)) {
        list = &object.value;
      }
    }
    // mended_value_text runs after the splicing, so text next to the new references is shortened
    // too.
    body =
        mended_value_text(list ? with_annotations_moved(object.value, *list) : file->text_of(object.value));
    if (object.is_stream) {
      // The stream's bytes come from stream_data and are written between new "stream" and
      // "endstream" lines.
      const auto data = file->stream_data(object);
      if (!data) return std::nullopt;
      body += "\nstream\n";
      body.append(reinterpret_cast<const char*>(data->data()), data->size());
      body += "\nendstream";
    }
    write_object(object.number, object.generation, body);
  }
  // Moved annotations are written after every original object, each with generation 0.
  for (const auto& [number, text] : moved) write_object(number, 0, text);

  // Sorting by number lets runs of consecutive numbers share one subsection.
  std::sort(offsets.begin(), offsets.end());
  const std::size_t xref = out.size();
  // Object 0 gets a subsection of its own as the free head, with generation 65535.
  out += fmt::format("xref\n0 1\n0000000000 65535 f\r\n");
  // Example: the numbers 1, 2, 3 and 7 give the subsection "1 3" followed by "7 1".
  for (auto run = offsets.begin(); run != offsets.end();) {
    auto end = std::next(run);
    while (end != offsets.end() && end->first == std::prev(end)->first + 1) ++end;
    out += fmt::format("{} {}\n", run->first, std::distance(run, end));
    for (; run != end; ++run) out += fmt::format("{:010} {:05} n\r\n", run->second.first, run->second.second);
  }
  // The new file has a single table, so /Prev and /XRefStm are removed; /Size becomes `next`,
  // which covers the moved annotations.
  DictionaryText trailer(*file, file->trailer());
  trailer.remove("Prev");
  trailer.remove("XRefStm");
  trailer.set("Size", std::to_string(next));
  out += fmt::format("trailer\n{}\nstartxref\n{}\n%%EOF\n", mended_value_text(trailer.text()), xref);
  return std::vector<std::uint8_t>(out.begin(), out.end());
}

}  // namespace tavorin::pdf
