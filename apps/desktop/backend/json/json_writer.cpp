/*
 * Builds compact JSON text and formats numbers for it. Each value method first calls separate,
 * which uses a stack of per-container "nothing written yet" flags and an after-key flag to decide
 * whether a comma goes before it. end_object and end_array pop that stack, so every end must match
 * an earlier begin. byte_slot records a text offset instead of writing bytes, and fill_byte_slots
 * later splices those buffers back in as number arrays.
 */
#include "json/json_writer.h"

#include <charconv>
#include <cmath>

namespace tavorin::json {

namespace {

template <typename F>
std::string shortest(F value) {
  char buffer[64];
  // to_chars with no format gives the shortest digits that read back as the same value of type F.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// An integral value is written with its shortest digits and the zeros its
// exponent stands for, never in exponent form: 1e5 is written "100000.0".
template <typename F>
std::string json_number(F value) {
  // JSON has no text for infinity or NaN.
  if (!std::isfinite(value)) return "null";
  if (value != std::trunc(value)) return shortest(value);
  char buffer[64];
  // Scientific form yields the shortest significant digits and a power of ten, for example 1e5 ->
  // "1e+05" and 595 -> "5.95e+02".
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view text(buffer, result.ptr);
  const auto e = text.find('e');
  int exponent = 0;
  // from_chars does not accept a leading '+', so that sign is skipped; "1e+05" gives exponent 5.
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
  std::string out;
  for (const char c : text.substr(0, e)) {
    if (c != '.') out += c;
  }
  // The sign is not a digit: for "-5.95e+02" the count is 3, not 4.
  const int digits = static_cast<int>(out.size()) - (out.front() == '-' ? 1 : 0);
  // The shortest digits of an integral value never reach below the units.
  if (exponent < digits - 1) return shortest(value);
  // Pads zeros until the last digit stands at the units: "1" with exponent 5 gets five zeros ->
  // "100000.0"; "595" with exponent 2 gets none -> "595.0"; zero gives "0.0".
  out.append(static_cast<std::size_t>(exponent - (digits - 1)), '0');
  out += ".0";
  return out;
}

}  // namespace

std::string format_f32(float value) { return json_number(value); }
std::string format_double(double value) { return json_number(value); }
std::string format_double_brief(double value) {
  if (!std::isfinite(value)) return "null";
  std::string text = shortest(value);
  // Only an integral value written without point or exponent gets ".0": 5 -> "5.0", while 1e39
  // keeps "1e+39".
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

void JsonWriter::separate() {
  // A value right after its key needs no comma; the comma, if any, went before the key.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  // At top level the stack is empty and no comma is written; inside a container every value but
  // the first is preceded by one.
  if (!first_.empty()) {
    if (!first_.back()) out_ += ',';
    first_.back() = false;
  }
}

JsonWriter& JsonWriter::begin_object() {
  separate();
  out_ += '{';
  first_.push_back(true);
  return *this;
}

JsonWriter& JsonWriter::end_object() {
  out_ += '}';
  first_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::begin_array() {
  separate();
  out_ += '[';
  first_.push_back(true);
  return *this;
}

JsonWriter& JsonWriter::end_array() {
  out_ += ']';
  first_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  // string runs separate, so the comma between members is placed before the key.
  string(name);
  out_ += ':';
  after_key_ = true;
  return *this;
}

JsonWriter& JsonWriter::null() {
  separate();
  out_ += "null";
  return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
  separate();
  out_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::uint(std::uint64_t value) {
  separate();
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out_.append(buffer, result.ptr);
  return *this;
}

JsonWriter& JsonWriter::integer(std::int64_t value) {
  separate();
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out_.append(buffer, result.ptr);
  return *this;
}

JsonWriter& JsonWriter::f32(float value) {
  separate();
  out_ += format_f32(value);
  return *this;
}

JsonWriter& JsonWriter::f64(double value) {
  separate();
  out_ += format_double(value);
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view utf8) {
  separate();
  out_ += '"';
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char c : utf8) {
    switch (c) {
      case '"': out_ += "\\\""; break;
      case '\\': out_ += "\\\\"; break;
      case '\b': out_ += "\\b"; break;
      case '\f': out_ += "\\f"; break;
      case '\n': out_ += "\\n"; break;
      case '\r': out_ += "\\r"; break;
      case '\t': out_ += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out_ += "\\u00";
          out_ += kHex[(c >> 4) & 0xF];
          out_ += kHex[c & 0xF];
        } else {
          out_ += c;
        }
    }
  }
  out_ += '"';
  return *this;
}

JsonWriter& JsonWriter::bytes(std::span<const std::uint8_t> data) {
  separate();
  // Up to three digits and a comma per byte, plus two brackets.
  out_.reserve(out_.size() + data.size() * 4 + 2);
  out_ += '[';
  // Four chars hold any byte's digits: at most three.
  char buffer[4];
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (i) out_ += ',';
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, data[i]);
    out_.append(buffer, result.ptr);
  }
  out_ += ']';
  return *this;
}

JsonWriter& JsonWriter::byte_slot(std::vector<std::uint8_t> data) {
  separate();
  // The offset is taken after separate, so any comma is already in the text and the slot marks
  // exactly where the array belongs.
  slots_.push_back({out_.size(), std::move(data)});
  return *this;
}

std::string fill_byte_slots(std::string_view text, std::span<const ByteSlot> slots) {
  std::size_t size = text.size();
  // Reserves the same bound per slot that bytes uses.
  for (const ByteSlot& slot : slots) size += slot.bytes.size() * 4 + 2;
  JsonWriter out(size);
  std::size_t from = 0;
  for (const ByteSlot& slot : slots) {
    // The fresh writer has no open container and no pending key, so separate adds nothing and the
    // copied text stays as it was. Slots must be in ascending order, or slot.at - from goes below
    // zero.
    out.raw(text.substr(from, slot.at - from)).bytes(slot.bytes);
    from = slot.at;
  }
  out.raw(text.substr(from));
  return out.take();
}

JsonWriter& JsonWriter::raw(std::string_view json) {
  separate();
  // raw places a comma like any other value, so pre-made JSON can be an array element or a
  // member's value.
  out_ += json;
  return *this;
}

}  // namespace tavorin::json
