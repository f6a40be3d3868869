/*
 * Answers questions about a parsed JSON value and about the borrowed view that walks arrays. kind
 * maps the variant's slots to JSON kinds, and find searches an object's sorted members. JsonRef
 * turns each element of a packed byte array into a UInt view. describe writes the short text that
 * error messages use for a value.
 */
#include "json/json_value.h"

#include <algorithm>

#include "json/json_writer.h"

namespace tavorin::json {

JsonKind JsonValue::kind() const {
  switch (data_.index()) {
    case 0: return JsonKind::Null;
    case 1: return JsonKind::Bool;
    case 2: return JsonKind::UInt;
    case 3: return JsonKind::NegInt;
    case 4: return JsonKind::Float;
    case 5: return JsonKind::String;
    // Slots 6 and 7 hold general elements and packed bytes; both report Array, so callers need not
    // know which one the reader chose.
    case 6:
    case 7: return JsonKind::Array;
    // Only the object slot is left at this point.
    default: return JsonKind::Object;
  }
}

const JsonValue* JsonValue::find(std::string_view key) const {
  const auto* object = std::get_if<JsonObject>(&data_);
  if (!object) return nullptr;
  // Binary search is correct only because objects keep their members sorted by key with no
  // repeats; unsorted members would make lookups miss.
  const auto found = std::lower_bound(
      object->begin(), object->end(), key,
      [](const JsonMember& member, std::string_view k) { return std::string_view(member.first) < k; });
  // lower_bound gives the first key not below the one sought, so an exact comparison tells a match
  // from the next key up.
  if (found == object->end() || found->first != key) return nullptr;
  return &found->second;
}

std::size_t JsonRef::array_size() const {
  return node_->is_packed_bytes() ? node_->packed_bytes().size() : node_->elements().size();
}

JsonRef JsonRef::element(std::size_t index) const {
  // A packed byte comes back as a by-value ref with no node, so the returned ref does not point
  // into the vector.
  if (node_->is_packed_bytes()) return packed(node_->packed_bytes()[index]);
  return JsonRef(node_->elements()[index]);
}

const JsonBytes* JsonRef::packed_bytes() const {
  // A ref made by packed has no node and so also reports null.
  return node_ && node_->is_packed_bytes() ? &node_->packed_bytes() : nullptr;
}

std::string describe(JsonRef value) {
  switch (value.kind()) {
    case JsonKind::Null: return "null";
    case JsonKind::Bool: return value.as_bool() ? "boolean `true`" : "boolean `false`";
    case JsonKind::UInt: return "integer `" + std::to_string(value.as_uint()) + "`";
    case JsonKind::NegInt: return "integer `" + std::to_string(value.as_negative()) + "`";
    case JsonKind::Float: return "floating point `" + format_double_brief(value.as_float()) + "`";
    case JsonKind::String: {
      JsonWriter quoted;
      // Quoting through JsonWriter escapes quotes and control characters, so a message shows "x"
      // as a JSON string.
      quoted.string(value.as_string());
      return "string " + quoted.take();
    }
    case JsonKind::Array: return "sequence";
    case JsonKind::Object: return "map";
  }
  return "value";
}

}  // namespace tavorin::json
