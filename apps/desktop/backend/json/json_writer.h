// Compact JSON written straight into a growing text buffer, members in the
// order the caller writes them. Numbers are written locale-independently.
// Large byte buffers may be left out of the text as slots, so that whoever
// sends the text decides how they travel (as arrays of numbers, or as raw
// bytes beside the text).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tavorin::json {

// A byte buffer whose value belongs at byte `at` of a JSON text; the text
// holds nothing there.
struct ByteSlot {
  std::size_t at = 0;
  std::vector<std::uint8_t> bytes;
};

// `text` with every slot written in as an array of decimal numbers, one a
// byte. Slots are in ascending `at` order.
std::string fill_byte_slots(std::string_view text, std::span<const ByteSlot> slots);

// Shortest text that reads back as the same 32-bit float; integral values
// keep ".0" and are never in exponent form (595 -> "595.0", 1e5 ->
// "100000.0"); a value that is not finite gives "null".
std::string format_f32(float value);
// The same for a double.
std::string format_double(double value);
// Shortest text of a double for messages, integral values with ".0": large
// values stay in exponent form ("1e+39") so a message stays readable.
std::string format_double_brief(double value);

class JsonWriter {
 public:
  explicit JsonWriter(std::size_t reserve = 128) { out_.reserve(reserve); }

  JsonWriter& begin_object();
  JsonWriter& end_object();
  JsonWriter& begin_array();
  JsonWriter& end_array();
  // The key of the next member of the open object.
  JsonWriter& key(std::string_view name);

  JsonWriter& null();
  JsonWriter& boolean(bool value);
  JsonWriter& uint(std::uint64_t value);
  JsonWriter& integer(std::int64_t value);
  JsonWriter& f32(float value);
  JsonWriter& f64(double value);
  JsonWriter& string(std::string_view utf8);
  // An array of decimal numbers, one a byte.
  JsonWriter& bytes(std::span<const std::uint8_t> data);
  // A byte buffer left as a slot of the text (see ByteSlot).
  JsonWriter& byte_slot(std::vector<std::uint8_t> data);
  // Text that is already JSON.
  JsonWriter& raw(std::string_view json);

  // Shorthands for key(name).value(...).
  template <typename T>
  JsonWriter& field(std::string_view name, T value);

  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }
  // The slots left by byte_slot, in the order written.
  std::vector<ByteSlot> take_slots() { return std::move(slots_); }

 private:
  void separate();

  std::string out_;
  std::vector<ByteSlot> slots_;
  std::vector<bool> first_;  // per open container: nothing written in it yet
  bool after_key_ = false;
};

template <typename T>
JsonWriter& JsonWriter::field(std::string_view name, T value) {
  key(name);
  if constexpr (std::is_same_v<T, bool>) {
    return boolean(value);
  } else if constexpr (std::is_same_v<T, float>) {
    return f32(value);
  } else if constexpr (std::is_same_v<T, double>) {
    return f64(value);
  } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
    return uint(value);
  } else if constexpr (std::is_integral_v<T>) {
    return integer(value);
  } else {
    return string(value);
  }
}

// `utf8` as one JSON string, quotes included.
inline std::string json_string(std::string_view utf8) {
  JsonWriter out;
  out.string(utf8);
  return out.take();
}

}  // namespace tavorin::json
