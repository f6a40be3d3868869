// Reading PDF syntax from bytes: white space and comments, numbers, names,
// strings, arrays, dictionaries, references and bare words (keywords, and
// in content streams the operators). Values keep their place in the bytes.
// Shared by the reader of saved files and the reader of page content.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "files/saved_pdf_objects.h"

namespace tavorin::pdf {

bool is_pdf_white_space(std::uint8_t c);
bool is_pdf_delimiter(std::uint8_t c);

// The value of one hexadecimal digit, or -1 for any other character.
int hex_digit_value(char c);

// A name's text as written (without its slash), its #xx escapes decoded. An
// escape that is not two hexadecimal digits stays as written, and so does
// #00: a name holds no NUL byte.
std::string decoded_pdf_name(std::string_view written);

// The bytes of a string as written: "(...)" with its escapes read (octal
// codes of up to three digits, line continuations, an end of line of any
// kind as one LF) and nested parentheses kept, or "<...>" in hexadecimal
// (white space skipped, an odd last digit standing for its high half).
// Nothing for anything else.
std::optional<std::string> decoded_pdf_string(std::string_view written);

// A run of decimal digits as a number, or nothing.
std::optional<std::uint64_t> unsigned_integer(std::string_view text);

class PdfSyntaxReader {
 public:
  PdfSyntaxReader(std::span<const std::uint8_t> bytes, std::size_t at) : bytes_(bytes), pos_(at) {}

  std::size_t position() const { return pos_; }
  void set_position(std::size_t at) { pos_ = at; }
  bool at_end() const { return pos_ >= bytes_.size(); }

  void skip_space();
  // A run of regular characters (a number or a keyword), after white space.
  std::string_view token();
  // The next value, after white space; nothing when the bytes do not hold a
  // whole one (or it nests deeper than 64). "N G R" is read as a reference,
  // and a bare word other than a number, true, false or null as a Keyword.
  std::optional<PdfValue> value(int depth = 0);

 private:
  std::string_view view(std::size_t from, std::size_t to) const;
  bool dictionary(PdfValue& out, int depth);
  bool literal_string();
  void reference_after(PdfValue& out, std::string_view first);

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_;
};

}  // namespace tavorin::pdf
