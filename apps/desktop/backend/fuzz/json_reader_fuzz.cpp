// libFuzzer entry for the JSON reader: any bytes as the arguments of a
// command or a sidecar file. It must answer a value or an error text,
// without crashing, hanging or running out of stack; a value it answers
// must survive being written and read again unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json/json_reader.h"
#include "json/json_writer.h"

namespace {

using namespace tavorin::json;

void write_value(JsonWriter& out, const JsonValue& value) {
  switch (value.kind()) {
    case JsonKind::Null: out.null(); break;
    case JsonKind::Bool: out.boolean(value.as_bool()); break;
    case JsonKind::UInt: out.uint(value.as_uint()); break;
    case JsonKind::NegInt: out.integer(value.as_negative()); break;
    case JsonKind::Float: out.f64(value.as_float()); break;
    case JsonKind::String: out.string(value.as_string()); break;
    case JsonKind::Array:
      if (value.is_packed_bytes()) {
        out.bytes(value.packed_bytes());
      } else {
        out.begin_array();
        for (const JsonValue& element : value.elements()) write_value(out, element);
        out.end_array();
      }
      break;
    case JsonKind::Object:
      out.begin_object();
      for (const auto& [key, member] : value.as_object()) {
        out.key(key);
        write_value(out, member);
      }
      out.end_object();
      break;
  }
}

std::string written(const JsonValue& value) {
  JsonWriter out;
  write_value(out, value);
  return out.take();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto lenient = read_json(text);
  auto strict = read_json(text, ReadOptions{.reject_duplicate_keys = true});
  if (strict && !lenient) std::abort();  // strict refuses more, never less
  if (!lenient) {
    if (lenient.error().empty()) std::abort();
    return 0;
  }
  // What we write we read back: a second round changes nothing.
  const std::string once = written(*lenient);
  auto again = read_json(once, ReadOptions{.reject_duplicate_keys = true});
  if (!again) std::abort();
  if (written(*again) != once) std::abort();
  return 0;
}
