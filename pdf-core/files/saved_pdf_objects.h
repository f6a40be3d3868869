// Reading the objects of a PDF file the engine has written (a classic
// cross-reference table, every object on its own; where the caller asks for
// them, also cross-reference streams and objects packed in object streams,
// for reading only), and appending new versions of some of them as an
// incremental update. Used where the engine
// offers no way to change an object before saving. Values keep their place
// in the bytes, so an object can be written again with its untouched parts
// copied byte for byte (strings of an encrypted file stay valid, as they
// are encrypted with the number of the object they belong to).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavorin::pdf {

class PdfSyntaxReader;

struct PdfValue {
  enum class Kind { Null, Boolean, Number, Name, String, Array, Dictionary, Reference, Keyword };
  Kind kind = Kind::Null;
  std::size_t begin = 0;  // the value's bytes: [begin, end)
  std::size_t end = 0;
  std::string text;          // a name without its slash, a number or a keyword, as written
  std::uint32_t object = 0;  // a reference's object and generation
  std::uint32_t generation = 0;
  std::vector<PdfValue> items;                              // an array's elements
  std::vector<std::pair<std::string, PdfValue>> entries{};  // a dictionary's keys (as written) and values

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

// What the reader follows from the end of the file.
enum class CrossReferences {
  TablesOnly,        // classic tables only: a file with a cross-reference stream is not read
  TablesAndStreams,  // tables, cross-reference streams (hybrid files too) and object streams
};

// Not safe to share between threads: objects in object streams are
// unpacked on first use and kept.
class SavedPdf {
 public:
  // Nothing when the bytes do not end with cross-references and a trailer
  // this reader understands (with TablesOnly, a cross-reference stream).
  static std::optional<SavedPdf> read(std::span<const std::uint8_t> bytes,
                                      CrossReferences follow = CrossReferences::TablesOnly);

  const PdfValue& trailer() const { return trailer_; }
  // The object `number` in use, or nothing (free, missing or unreadable).
  std::optional<PdfObject> object(std::uint32_t number) const;
  // Whether the cross-reference table lists object `number` as in use
  // (object() may still find it unreadable where the table points).
  bool in_use(std::uint32_t number) const { return offsets_.contains(number); }
  // The numbers of every object the cross-references list as in use, ascending.
  std::vector<std::uint32_t> numbers_in_use() const;
  // The bytes a value was read from (for an object from an object stream,
  // from the stream's unpacked data).
  std::string_view text_of(const PdfValue& value) const;
  // A stream's data as stored (its filters not undone), or nothing when its
  // length cannot be read or runs past the file.
  std::optional<std::span<const std::uint8_t>> stream_data(const PdfObject& object) const;
  std::size_t startxref() const { return startxref_; }
  // Whether some objects are packed in object streams, which are unpacked
  // on first use: a reader without them changes nothing as it reads, and
  // may be read from several threads at once.
  bool packs_objects() const;

 private:
  // Where an object in use is: at `offset` in the file with `generation`,
  // or (`in_stream` not 0) the `offset`th object of that object stream.
  struct Entry {
    std::size_t offset = 0;
    std::uint32_t generation = 0;
    std::uint32_t in_stream = 0;
  };
  // An object stream's unpacked data, placed after the file's bytes and
  // the streams unpacked before it, so values read from it keep a place.
  struct ObjectStream {
    std::string data;
    std::size_t place = 0;
    std::vector<std::pair<std::uint32_t, std::size_t>> objects;  // number, offset in data
  };

  SavedPdf(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool read_table(PdfSyntaxReader& parser, CrossReferences follow, std::set<std::size_t>& visited,
                  std::size_t& budget, PdfValue& trailer);
  bool read_stream_section(std::size_t at, std::size_t& budget, PdfValue* trailer);
  const ObjectStream* object_stream(std::uint32_t number) const;
  std::optional<PdfObject> packed_object(std::uint32_t number, const Entry& entry) const;

  std::span<const std::uint8_t> bytes_;
  std::map<std::uint32_t, Entry> offsets_;  // number -> where it is (generation UINT32_MAX while free)
  mutable std::map<std::uint32_t, std::optional<ObjectStream>> object_streams_;  // nothing: unreadable
  mutable std::map<std::size_t, std::uint32_t> stream_places_;                   // place -> object stream
  mutable std::size_t unpacked_bytes_ = 0;
  std::size_t stream_rows_left_ = 0;  // entries cross-reference streams may still give
  PdfValue trailer_;
  std::size_t startxref_ = 0;
};

// The dictionary `value` of `file` stands for: itself, or the object it
// refers to; nothing for any other value (null: none).
std::optional<PdfValue> dictionary_of(const SavedPdf& file, const PdfValue* value);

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
