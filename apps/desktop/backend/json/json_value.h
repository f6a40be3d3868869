// A parsed JSON value. Integers keep their distinction from floating-point
// numbers; an array whose elements are all integers 0..255 is held packed as
// bytes (picture and font arguments run to tens of millions of elements);
// object members are kept sorted by key, each key once (its last value).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tavorin::json {

class JsonValue;

struct NegativeInt {
  std::int64_t value;  // always < 0
};

using JsonArray = std::vector<JsonValue>;
using JsonBytes = std::vector<std::uint8_t>;
using JsonMember = std::pair<std::string, JsonValue>;
using JsonObject = std::vector<JsonMember>;  // sorted by key, keys unique

enum class JsonKind : std::uint8_t { Null, Bool, UInt, NegInt, Float, String, Array, Object };

class JsonValue {
 public:
  JsonValue() = default;
  explicit JsonValue(bool b) : data_(b) {}
  explicit JsonValue(std::uint64_t u) : data_(u) {}
  explicit JsonValue(NegativeInt n) : data_(n) {}
  explicit JsonValue(double f) : data_(f) {}
  explicit JsonValue(std::string s) : data_(std::move(s)) {}
  explicit JsonValue(JsonArray a) : data_(std::move(a)) {}
  explicit JsonValue(JsonBytes b) : data_(std::move(b)) {}
  explicit JsonValue(JsonObject o) : data_(std::move(o)) {}

  JsonKind kind() const;
  bool is_null() const { return data_.index() == 0; }

  bool as_bool() const { return std::get<bool>(data_); }
  std::uint64_t as_uint() const { return std::get<std::uint64_t>(data_); }
  std::int64_t as_negative() const { return std::get<NegativeInt>(data_).value; }
  double as_float() const { return std::get<double>(data_); }
  const std::string& as_string() const { return std::get<std::string>(data_); }
  std::string& as_string() { return std::get<std::string>(data_); }
  const JsonObject& as_object() const { return std::get<JsonObject>(data_); }
  JsonObject& as_object() { return std::get<JsonObject>(data_); }

  // Arrays: either packed bytes or general elements.
  bool is_packed_bytes() const { return std::holds_alternative<JsonBytes>(data_); }
  const JsonBytes& packed_bytes() const { return std::get<JsonBytes>(data_); }
  JsonBytes& packed_bytes() { return std::get<JsonBytes>(data_); }
  const JsonArray& elements() const { return std::get<JsonArray>(data_); }
  JsonArray& elements() { return std::get<JsonArray>(data_); }

  // The member with `key`, or null when absent or when this is no object.
  const JsonValue* find(std::string_view key) const;
  JsonValue* find(std::string_view key) {
    return const_cast<JsonValue*>(static_cast<const JsonValue&>(*this).find(key));
  }

 private:
  std::variant<std::monostate, bool, std::uint64_t, NegativeInt, double, std::string, JsonArray, JsonBytes,
               JsonObject>
      data_;
};

// A borrowed view of one value or of one element of a packed byte array, so
// decoders walk both kinds of array alike.
class JsonRef {
 public:
  JsonRef(const JsonValue& value) : node_(&value) {}  // NOLINT: implicit on purpose
  static JsonRef packed(std::uint8_t byte) {
    JsonRef ref;
    ref.byte_ = byte;
    return ref;
  }

  JsonKind kind() const { return node_ ? node_->kind() : JsonKind::UInt; }
  bool is_null() const { return node_ && node_->is_null(); }
  bool as_bool() const { return node_->as_bool(); }
  std::uint64_t as_uint() const { return node_ ? node_->as_uint() : byte_; }
  std::int64_t as_negative() const { return node_->as_negative(); }
  double as_float() const { return node_->as_float(); }
  const std::string& as_string() const { return node_->as_string(); }
  const JsonObject& as_object() const { return node_->as_object(); }

  std::size_t array_size() const;
  JsonRef element(std::size_t index) const;
  // The packed bytes when this array is held packed, else null.
  const JsonBytes* packed_bytes() const;
  const JsonValue* node() const { return node_; }

 private:
  JsonRef() = default;
  const JsonValue* node_ = nullptr;
  std::uint8_t byte_ = 0;
};

// How error messages describe a value: "null", "boolean `true`", "integer `5`",
// "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe(JsonRef value);

}  // namespace tavorin::json
