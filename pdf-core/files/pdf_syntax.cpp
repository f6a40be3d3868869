/*
 * Reads PDF syntax: character classes; the decoding of names, strings and unsigned integers; and
 * PdfSyntaxReader. The reader parses one value at pos_ into a PdfValue holding its kind, its text
 * or children, and the begin and end byte offsets of its own text. Arrays and dictionaries recurse
 * through value with a depth counter. A number becomes a reference only when "generation R"
 * follows it; otherwise the reader steps back.
 */
#include "files/pdf_syntax.h"

#include <charconv>
#include <cstring>

namespace tavorin::pdf {

namespace {
// Values nested deeper than this make value return nothing, keeping the recursion bounded.
constexpr int kMaxNesting = 64;
}  // namespace

bool is_pdf_white_space(std::uint8_t c) {
  return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
}
// NUL is excluded because strchr would match the terminating zero of its set.
bool is_pdf_delimiter(std::uint8_t c) { return c != 0 && std::strchr("()<>[]{}/%", c) != nullptr; }

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Each # followed by two hex digits becomes that byte, so #23F1 reads #F1. #00, and a # without
// two hex digits after it, are kept as written.
std::string decoded_pdf_name(std::string_view written) {
  std::string out;
  out.reserve(written.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (written[i] == '#' && i + 2 < written.size()) {
      const int high = hex_digit_value(written[i + 1]), low = hex_digit_value(written[i + 2]);
      if (high >= 0 && low >= 0 && high + low > 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += written[i];
  }
  return out;
}

namespace {

// Characters that are not hex digits are skipped, and an odd last digit is taken as followed by 0:
// <ABC> gives 0xAB 0xC0.
std::string hex_string_bytes(std::string_view digits) {
  std::string out;
  int high = -1;
  for (const char c : digits) {
    const int digit = hex_digit_value(c);
    if (digit < 0) continue;  // white space, and any stray character
    if (high < 0) {
      high = digit;
    } else {
      out += static_cast<char>(high * 16 + digit);
      high = -1;
    }
  }
  if (high >= 0) out += static_cast<char>(high * 16);
  return out;
}

bool is_octal_digit(char c) { return c >= '0' && c <= '7'; }

std::string literal_string_bytes(std::string_view body) {
  std::string out;
  out.reserve(body.size());
  const auto skip_lf_after_cr = [&](std::size_t& i) {
    if (i + 1 < body.size() && body[i + 1] == '\n') ++i;
  };
  for (std::size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (c == '\r') {  // CR and CR LF written inside a string stand for LF
      out += '\n';
      skip_lf_after_cr(i);
      continue;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= body.size()) break;  // a lone backslash at the end is ignored
    c = body[i];
    switch (c) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      // A backslash before an end of line joins the two lines, and both are dropped.
      case '\r': skip_lf_after_cr(i); break;  // a line continued
      case '\n': break;
      default:
        if (is_octal_digit(c)) {
          int code = c - '0';
          // At most three octal digits are read, so \101 is A and \0053 is byte 5 followed by 3.
          for (int digits = 1; digits < 3 && i + 1 < body.size() && is_octal_digit(body[i + 1]); ++digits) {
            code = code * 8 + (body[++i] - '0');
          }
          out += static_cast<char>(code & 0xFF);  // a code above 255 keeps its low byte
        } else {
          out += c;  // \( \) \\ and a backslash before any other character
        }
    }
  }
  return out;
}

}  // namespace

// `written` includes its delimiters, and a text starting with << is a dictionary, not a hex
// string.
std::optional<std::string> decoded_pdf_string(std::string_view written) {
  if (written.size() < 2) return std::nullopt;
  const std::string_view inside = written.substr(1, written.size() - 2);
  if (written.front() == '<' && written.back() == '>' && !written.starts_with("<<"))
    return hex_string_bytes(inside);
  if (written.front() == '(' && written.back() == ')') return literal_string_bytes(inside);
  return std::nullopt;
}

// Only plain digits are taken. A sign, a value past 64 bits or anything after the digits gives
// nothing.
std::optional<std::uint64_t> unsigned_integer(std::string_view text) {
  std::uint64_t value = 0;
  if (text.empty()) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A comment runs to the end of its line, and the end-of-line character is then skipped as white
// space.
void PdfSyntaxReader::skip_space() {
  while (pos_ < bytes_.size()) {
    if (is_pdf_white_space(bytes_[pos_])) {
      ++pos_;
    } else if (bytes_[pos_] == '%') {
      while (pos_ < bytes_.size() && bytes_[pos_] != '\r' && bytes_[pos_] != '\n') ++pos_;
    } else {
      break;
    }
  }
}

// The word is empty when pos_ stands at a delimiter or at the end.
std::string_view PdfSyntaxReader::token() {
  skip_space();
  const std::size_t start = pos_;
  while (pos_ < bytes_.size() && !is_pdf_white_space(bytes_[pos_]) && !is_pdf_delimiter(bytes_[pos_])) ++pos_;
  return view(start, pos_);
}

// begin is set after leading space and end after the value, so view(begin, end) is the value's own
// text.
std::optional<PdfValue> PdfSyntaxReader::value(int depth) {
  if (depth > kMaxNesting) return std::nullopt;
  skip_space();
  if (pos_ >= bytes_.size()) return std::nullopt;
  PdfValue out;
  out.begin = pos_;
  const std::uint8_t c = bytes_[pos_];
  if (c == '<' && pos_ + 1 < bytes_.size() && bytes_[pos_ + 1] == '<') {
    if (!dictionary(out, depth)) return std::nullopt;
  } else if (c == '<') {
    // A hex string runs to the first > with no check of its digits; one never closed gives
    // nothing.
    out.kind = PdfValue::Kind::String;
    while (pos_ < bytes_.size() && bytes_[pos_] != '>') ++pos_;
    if (pos_ >= bytes_.size()) return std::nullopt;
    ++pos_;
  } else if (c == '(') {
    if (!literal_string()) return std::nullopt;
    out.kind = PdfValue::Kind::String;
  } else if (c == '[') {
    ++pos_;
    out.kind = PdfValue::Kind::Array;
    for (;;) {
      skip_space();
      if (pos_ >= bytes_.size()) return std::nullopt;
      if (bytes_[pos_] == ']') break;
      auto item = value(depth + 1);
      if (!item) return std::nullopt;
      out.items.push_back(std::move(*item));
    }
    ++pos_;
  } else if (c == '/') {
    ++pos_;
    out.kind = PdfValue::Kind::Name;
    const std::size_t start = pos_;
    // A name's text is kept as written, #xx escapes included; decoded_pdf_name decodes it.
    while (pos_ < bytes_.size() && !is_pdf_white_space(bytes_[pos_]) && !is_pdf_delimiter(bytes_[pos_]))
      ++pos_;
    out.text = std::string(view(start, pos_));
  } else {
    // An empty word means a delimiter that starts no value, such as ) or {, and the read fails.
    const std::string_view word = token();
    if (word.empty()) return std::nullopt;
    out.text = std::string(word);
    if (word == "null") {
      out.kind = PdfValue::Kind::Null;
    } else if (word == "true" || word == "false") {
      out.kind = PdfValue::Kind::Boolean;
    } else if (word.find_first_not_of("0123456789+-.") == std::string_view::npos) {
      // Any word made only of digits, signs and points is a Number, such as 1.2.3. Only then is a
      // reference tried.
      out.kind = PdfValue::Kind::Number;
      reference_after(out, word);
    } else {
      out.kind = PdfValue::Kind::Keyword;
    }
  }
  out.end = pos_;
  return out;
}

std::string_view PdfSyntaxReader::view(std::size_t from, std::size_t to) const {
  return {reinterpret_cast<const char*>(bytes_.data()) + from, to - from};
}

bool PdfSyntaxReader::dictionary(PdfValue& out, int depth) {
  pos_ += 2;
  out.kind = PdfValue::Kind::Dictionary;
  for (;;) {
    skip_space();
    // Two bytes must remain to test for >>.
    if (pos_ + 1 >= bytes_.size()) return false;
    if (bytes_[pos_] == '>' && bytes_[pos_ + 1] == '>') break;
    auto key = value(depth + 1);
    // Keys must be names. A repeated key is kept as a further entry, in order.
    if (!key || key->kind != PdfValue::Kind::Name) return false;
    auto item = value(depth + 1);
    if (!item) return false;
    out.entries.emplace_back(std::move(key->text), std::move(*item));
  }
  pos_ += 2;
  return true;
}

// Called with pos_ at ( which makes the count 1. Nested parentheses must balance, and an escaped
// character is stepped over without counting, so (a\)b) ends at its last ).
bool PdfSyntaxReader::literal_string() {
  int open = 0;
  while (pos_ < bytes_.size()) {
    const std::uint8_t c = bytes_[pos_++];
    if (c == '\\') {
      ++pos_;
    } else if (c == '(') {
      ++open;
    } else if (c == ')' && --open == 0) {
      return pos_ <= bytes_.size();
    }
  }
  return false;
}

// "5 0 R" becomes a Reference to object 5, generation 0, provided the number fits 32 bits and the
// generation is at most 65535.
void PdfSyntaxReader::reference_after(PdfValue& out, std::string_view first) {
  const auto number = unsigned_integer(first);
  if (!number || *number > UINT32_MAX) return;
  const std::size_t saved = pos_;
  const auto generation = unsigned_integer(token());
  if (generation && *generation <= 65535 && token() == "R") {
    out.kind = PdfValue::Kind::Reference;
    out.object = static_cast<std::uint32_t>(*number);
    out.generation = static_cast<std::uint32_t>(*generation);
    return;
  }
  // In any other case, such as "5 0 obj" or "[1 2 3]", the position returns to just after the
  // first number. The words read ahead are then parsed again as values of their own.
  pos_ = saved;
}

}  // namespace tavorin::pdf
