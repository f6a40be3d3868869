/*
 * Parses JSON text into a JsonValue in one pass: Reader walks p_ from begin_ to end_, read_value
 * picks a reader by the first character, and the first failure is kept in error_ with its byte
 * offset and answered by read_document. Arrays and objects each add one to the depth and are
 * refused beyond options_.max_depth. An array whose elements are all integers 0..255 is stored
 * packed as bytes until some other element appears. Objects come out sorted by key, a repeated key
 * keeping its last value or being refused, as ReadOptions says.
 */
#include "json/json_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "text/code_points.h"

namespace tavorin::json {

namespace {

// One Reader reads one document; each helper moves p_ past what it accepted and on failure leaves
// it at the fault, so the reported offset points there.
class Reader {
 public:
  Reader(std::string_view text, ReadOptions options)
      : p_(text.data()), begin_(text.data()), end_(text.data() + text.size()), options_(options) {}

  // Whitespace around the value is allowed and anything else is not: "1 2" fails with "trailing
  // characters at byte 2".
  std::expected<JsonValue, std::string> read_document() {
    skip_space();
    JsonValue value;
    if (!read_value(value, 0)) return std::unexpected(error_);
    skip_space();
    if (p_ != end_) return std::unexpected(fail("trailing characters"));
    return value;
  }

 private:
  // Callers write `return fail(...), false;`: the comma operator records the message and answers
  // false, and read_document later returns error_.
  std::string fail(std::string_view what) {
    error_ = fmt::format("{} at byte {}", what, p_ - begin_);
    return error_;
  }

  void skip_space() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  // depth is the number of containers around this value; only arrays and objects add to it, so
  // scalars never reach max_depth.
  bool read_value(JsonValue& out, std::size_t depth) {
    if (p_ == end_) return fail("unexpected end of input"), false;
    switch (*p_) {
      case '{': return read_object(out, depth + 1);
      case '[': return read_array(out, depth + 1);
      case '"': {
        std::string text;
        if (!read_string(text)) return false;
        out = JsonValue(std::move(text));
        return true;
      }
      case 't': return read_literal("true", JsonValue(true), out);
      case 'f': return read_literal("false", JsonValue(false), out);
      case 'n': return read_literal("null", JsonValue(), out);
      default:
        if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) return read_number(out);
        return fail("expected a value"), false;
    }
  }

  // Only the word itself is matched: in "nullx" the x is left for the caller, which then fails on
  // it.
  bool read_literal(std::string_view word, JsonValue value, JsonValue& out) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0) {
      return fail("expected a value"), false;
    }
    p_ += word.size();
    out = std::move(value);
    return true;
  }

  // Follows the JSON grammar: optional '-', a lone 0 or a run of digits, optional fraction,
  // optional exponent; "1." and "1e" fail, while "01" reads 0 and leaves the 1 for the caller to
  // refuse.
  bool read_number(JsonValue& out) {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_ || *p_ < '0' || *p_ > '9') return fail("invalid number"), false;
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    bool is_float = false;
    if (p_ != end_ && *p_ == '.') {
      is_float = true;
      ++p_;
      if (p_ == end_ || *p_ < '0' || *p_ > '9') return fail("invalid number"), false;
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      is_float = true;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || *p_ < '0' || *p_ > '9') return fail("invalid number"), false;
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    // Without fraction or exponent a value becomes UInt up to 2^64-1 or NegInt down to -2^63;
    // anything beyond, like 18446744073709551616, falls through to a double.
    if (!is_float) {
      // Whole numbers are integers when they fit 64 bits; "-0" is not one.
      if (!negative) {
        std::uint64_t value = 0;
        const auto result = std::from_chars(start, p_, value);
        if (result.ec == std::errc() && result.ptr == p_) {
          out = JsonValue(value);
          return true;
        }
      } else {
        std::int64_t value = 0;
        const auto result = std::from_chars(start, p_, value);
        // value < 0 sends "-0", which parses as 0, on to the double path, where it becomes -0.0.
        if (result.ec == std::errc() && result.ptr == p_ && value < 0) {
          out = JsonValue(NegativeInt{value});
          return true;
        }
      }
    }
    double value = 0;
    const auto result = std::from_chars(start, p_, value);
    if (result.ptr != p_) return fail("invalid number"), false;
    // Out-of-range magnitudes become infinite (or zero) rather than errors.
    if (result.ec == std::errc::result_out_of_range) {
      const std::string_view digits(start, static_cast<std::size_t>(p_ - start));
      const std::size_t exponent = digits.find_first_of("eE");
      // A '-' right after the exponent letter marks underflow: "1e-400" gives 0.0 and "-1e-400"
      // gives -0.0, while "1e400" gives HUGE_VAL.
      const bool tiny =
          exponent != std::string_view::npos && exponent + 1 < digits.size() && digits[exponent + 1] == '-';
      value = tiny ? (negative ? -0.0 : 0.0) : (negative ? -HUGE_VAL : HUGE_VAL);
    }
    out = JsonValue(value);
    return true;
  }

  static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Exactly four hex digits in either case, so "00E9" gives 0xE9; p_ moves only when all four are
  // valid.
  bool read_hex4(unsigned& out) {
    if (end_ - p_ < 4) return fail("invalid escape"), false;
    out = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = hex_digit(p_[i]);
      if (digit < 0) return fail("invalid escape"), false;
      out = out * 16 + static_cast<unsigned>(digit);
    }
    p_ += 4;
    return true;
  }

  // Writes the code point in one to four bytes chosen by its range; 0xE9 becomes C3 A9, that is
  // 0xC0 | (0xE9 >> 6) and 0x80 | (0xE9 & 0x3F).
  static void append_utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // Checks one UTF-8 sequence starting at p_ and copies it.
  bool copy_utf8(std::string& out) {
    const auto decoded = text::decode_utf8_at(std::string_view(p_, static_cast<std::size_t>(end_ - p_)), 0);
    if (!decoded) return fail("invalid UTF-8 in string"), false;
    out.append(p_, decoded->length);
    p_ += decoded->length;
    return true;
  }

  // Entered with p_ on the opening quote and leaves it just past the closing one; `out` receives
  // the text with escapes resolved.
  bool read_string(std::string& out) {
    ++p_;  // opening quote
    while (true) {
      // Copy the plain run in one go.
      const char* run = p_;
      // The run stops at a quote, a backslash, a control byte or any non-ASCII byte, each of which
      // is handled below.
      while (p_ != end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20 &&
             static_cast<unsigned char>(*p_) < 0x80) {
        ++p_;
      }
      out.append(run, p_);
      if (p_ == end_) return fail("unterminated string"), false;
      const char c = *p_;
      if (c == '"') {
        ++p_;
        return true;
      }
      // Raw bytes below 0x20 must be escaped in JSON, so a literal tab or newline inside a string
      // fails.
      if (static_cast<unsigned char>(c) < 0x20) return fail("control character in string"), false;
      if (static_cast<unsigned char>(c) >= 0x80) {
        if (!copy_utf8(out)) return false;
        continue;
      }
      // Escape.
      ++p_;
      if (p_ == end_) return fail("unterminated string"), false;
      const char e = *p_++;
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned unit;
          if (!read_hex4(unit)) return false;
          char32_t code = unit;
          if (unit >= 0xD800 && unit <= 0xDBFF) {
            unsigned low;
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u')
              return fail("lone surrogate in string"), false;
            p_ += 2;
            if (!read_hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return fail("lone surrogate in string"), false;
            code = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
          } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return fail("lone surrogate in string"), false;
          }
          append_utf8(out, code);
          break;
        }
        default: return fail("invalid escape"), false;
      }
    }
  }

  // A byte value 0..255 written as a plain integer, read without the general
  // number path. Leaves p_ unchanged and answers -1 when the element is
  // anything else.
  int try_byte() {
    // Up to three digits with no leading zero: "7", "0" and "255" are bytes, while "256", "1234",
    // "01", "-1", "2.5" and "3e2" answer -1 and are left to the general path.
    const char* q = p_;
    if (q == end_ || *q < '0' || *q > '9') return -1;
    int value = *q++ - '0';
    if (value != 0) {
      for (int i = 0; i < 2 && q != end_ && *q >= '0' && *q <= '9'; ++i) value = value * 10 + (*q++ - '0');
    }
    if (q != end_ && ((*q >= '0' && *q <= '9') || *q == '.' || *q == 'e' || *q == 'E')) return -1;
    if (value > 255) return -1;
    p_ = q;
    return value;
  }

  // Picture arguments hold tens of millions of byte values. Rather than
  // doubling (which briefly needs three times the final size), a large
  // packed array counts its remaining elements once and reserves exactly.
  static constexpr std::size_t kCountAheadFrom = 1 << 16;

  // The count is only a reservation hint: a nested or malformed array makes
  // it too small or too large, never wrong in what is read, and capacity
  // that is never written is never backed by memory.
  void reserve_rest(JsonBytes& bytes) const {
    // The first ']' after p_ closes a flat byte array, so the elements still to come number its
    // commas plus one.
    const void* close = std::memchr(p_, ']', static_cast<std::size_t>(end_ - p_));
    if (!close) return;
    bytes.reserve(bytes.size() + count_commas(p_, static_cast<const char*>(close)) + 1);
  }

  // Commas in [from, to), eight bytes at a time.
  static std::size_t count_commas(const char* from, const char* to) {
    // XOR turns each comma byte into zero; per byte, adding 0x7F to its low seven bits sets the
    // high bit unless they are all zero, OR with the byte catches a high bit already set, and the
    // complement leaves the high bit only in bytes that were zero, which popcount then counts.
    constexpr std::uint64_t kCommas = 0x2C2C2C2C2C2C2C2Cull;
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    std::size_t count = 0;
    while (to - from >= 8) {
      std::uint64_t word;
      std::memcpy(&word, from, 8);
      const std::uint64_t x = word ^ kCommas;  // zero bytes where the commas are
      const std::uint64_t zero_bytes = ~(((x & kLow7) + kLow7) | x | kLow7);
      count += static_cast<std::size_t>(__builtin_popcountll(zero_bytes));
      from += 8;
    }
    for (; from != to; ++from) count += *from == ',';
    return count;
  }

  bool read_array(JsonValue& out, std::size_t depth) {
    if (depth > options_.max_depth) return fail("nesting too deep"), false;
    ++p_;  // [
    skip_space();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      out = JsonValue(JsonArray{});
      return true;
    }
    // Packed fast path while every element is a byte value.
    JsonBytes bytes;
    bool counted = false;
    while (true) {
      const int byte = try_byte();
      if (byte < 0) break;
      // The scan runs at most once, when the vector is full with at least 65536 bytes, that is
      // just before push_back would grow it.
      if (!counted && bytes.size() == bytes.capacity() && bytes.size() >= kCountAheadFrom) {
        reserve_rest(bytes);
        counted = true;
      }
      bytes.push_back(static_cast<std::uint8_t>(byte));
      skip_space();
      if (p_ == end_) return fail("unterminated array"), false;
      if (*p_ == ']') {
        ++p_;
        out = JsonValue(std::move(bytes));
        return true;
      }
      if (*p_ != ',') return fail("expected ',' or ']'"), false;
      ++p_;
      skip_space();
    }
    // General path; bytes read so far become ordinary elements.
    JsonArray elements;
    // For [1, 2, "x"] the bytes 1 and 2 become UInt elements, and p_, already on the quote, is
    // read by the loop below.
    elements.reserve(bytes.size() + 1);
    for (const std::uint8_t b : bytes) elements.emplace_back(static_cast<std::uint64_t>(b));
    bytes = {};
    while (true) {
      JsonValue element;
      if (!read_value(element, depth)) return false;
      elements.push_back(std::move(element));
      skip_space();
      if (p_ == end_) return fail("unterminated array"), false;
      if (*p_ == ']') {
        ++p_;
        out = JsonValue(std::move(elements));
        return true;
      }
      if (*p_ != ',') return fail("expected ',' or ']'"), false;
      ++p_;
      skip_space();
    }
  }

  bool read_object(JsonValue& out, std::size_t depth) {
    if (depth > options_.max_depth) return fail("nesting too deep"), false;
    ++p_;  // {
    JsonObject members;
    skip_space();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      out = JsonValue(std::move(members));
      return true;
    }
    while (true) {
      // Keys must be strings; {a:1} and {"a":1,} both fail here.
      if (p_ == end_ || *p_ != '"') return fail("expected a key"), false;
      std::string key;
      if (!read_string(key)) return false;
      skip_space();
      if (p_ == end_ || *p_ != ':') return fail("expected ':'"), false;
      ++p_;
      skip_space();
      JsonValue value;
      if (!read_value(value, depth)) return false;
      members.emplace_back(std::move(key), std::move(value));
      skip_space();
      if (p_ == end_) return fail("unterminated object"), false;
      if (*p_ == '}') {
        ++p_;
        break;
      }
      if (*p_ != ',') return fail("expected ',' or '}'"), false;
      ++p_;
      skip_space();
    }
    // Sorted by key; of equal keys the last one written stays.
    std::stable_sort(members.begin(), members.end(),
                     [](const JsonMember& a, const JsonMember& b) { return a.first < b.first; });
    // Stable sorting keeps equal keys in input order, so this pass meets the last one last:
    // {"b":1,"a":2,"a":3} becomes a:3, b:1, or fails when duplicates are refused.
    JsonObject unique;
    unique.reserve(members.size());
    for (auto& member : members) {
      if (!unique.empty() && unique.back().first == member.first) {
        if (options_.reject_duplicate_keys) {
          // p_ is past the closing '}' by now, so the reported offset is the object's end, not the
          // repeated key.
          return fail(fmt::format("duplicate key \"{}\"", member.first)), false;
        }
        unique.back().second = std::move(member.second);
      } else {
        unique.push_back(std::move(member));
      }
    }
    out = JsonValue(std::move(unique));
    return true;
  }

  const char* p_;
  const char* begin_;
  const char* end_;
  ReadOptions options_;
  std::string error_;
};

}  // namespace

std::expected<JsonValue, std::string> read_json(std::string_view text, ReadOptions options) {
  return Reader(text, options).read_document();
}

}  // namespace tavorin::json
