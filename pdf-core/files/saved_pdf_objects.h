// Reading the objects of a PDF file the engine has written (a classic
// cross-reference table, every object on its own), and appending new
// versions of some of them as an incremental update. Used where the engine
// offers no way to change an object before saving. Values keep their place
// in the bytes, so an object can be written again with its untouched parts
// copied byte for byte (strings of an encrypted file stay valid, as they
// are encrypted with the number of the object they belong to).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavorin::pdf {

struct PdfValue {
  enum class Kind { Null, Boolean, Number, Name, String, Array, Dictionary, Reference, Keyword };
  Kind kind = Kind::Null;
  std::size_t begin = 0;  // the value's bytes: [begin, end)
  std::size_t end = 0;
  std::string text;          // a name without its slash, a number or a keyword, as written
  std::uint32_t object = 0;  // a reference's object and generation
  std::uint32_t generation = 0;
  std::vector<PdfValue> items;                            // an array's elements
  std::vector<std::pair<std::string, PdfValue>> entries;  // a dictionary's keys (as written) and values

  // The value of `key` (written without its slash), or null.
  const PdfValue* find(std::string_view key) const;
  // A number's value, or nothing.
  std::optional<double> number() const;
};

// A whole indirect object.
struct PdfObject {
  std::uint32_t number = 0;
  std::uint32_t generation = 0;
  PdfValue value;  // for a stream, its dictionary
  bool is_stream = false;
  std::size_t data_begin = 0;  // a stream's first data byte
};

class SavedPdf {
 public:
  // Nothing when the bytes do not end with a cross-reference table and
  // trailer this reader understands (a cross-reference stream, for one).
  static std::optional<SavedPdf> read(std::span<const std::uint8_t> bytes);

  const PdfValue& trailer() const { return trailer_; }
  // The object `number` in use, or nothing (free, missing or unreadable).
  std::optional<PdfObject> object(std::uint32_t number) const;
  // Whether the cross-reference table lists object `number` as in use
  // (object() may still find it unreadable where the table points).
  bool in_use(std::uint32_t number) const { return offsets_.contains(number); }
  // The bytes a value was read from.
  std::string_view text_of(const PdfValue& value) const;
  // A stream's data as stored (its filters not undone), or nothing when its
  // length cannot be read or runs past the file.
  std::optional<std::span<const std::uint8_t>> stream_data(const PdfObject& object) const;
  std::size_t startxref() const { return startxref_; }

 private:
  SavedPdf(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::span<const std::uint8_t> bytes_;
  std::map<std::uint32_t, std::pair<std::size_t, std::uint32_t>> offsets_;  // number -> (offset, generation)
  PdfValue trailer_;
  std::size_t startxref_ = 0;
};

// A dictionary written anew: its entries in their order, each either its
// old bytes or a replacement; entries can be dropped or added.
class DictionaryText {
 public:
  DictionaryText(const SavedPdf& file, const PdfValue& dictionary);
  void set(std::string_view key, std::string value_text);
  void remove(std::string_view key);
  std::string text() const;

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

// New versions of objects, appended to `bytes` (which `file` was read from)
// as an incremental update: the objects, a cross-reference section for
// them and a trailer that carries the old one's entries and points back,
// its size grown past objects numbered beyond the old one.
void append_update(std::vector<std::uint8_t>& bytes, const SavedPdf& file,
                   const std::map<std::uint32_t, std::pair<std::uint32_t, std::string>>& objects);

}  // namespace tavorin::pdf
