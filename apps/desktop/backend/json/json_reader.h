// Our JSON reader. The command protocol needs rules no library gives
// together: a repeated key keeps its last value (or is refused, in strict
// mode), object members are visited in ascending key order, an integer is
// told from a floating-point number by its text, and arrays of byte values
// are stored packed.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "json/json_value.h"

namespace tavorin::json {

struct ReadOptions {
  bool reject_duplicate_keys = false;  // strict mode, for files we wrote ourselves
  std::size_t max_depth = 128;
};

// Parses one complete JSON text (surrounding white space allowed). The error
// names what went wrong and the byte offset.
std::expected<JsonValue, std::string> read_json(std::string_view text, ReadOptions options = {});

}  // namespace tavorin::json
