// The one answer each command request gets.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "errors/core_error.h"

namespace tavorin::backend {

struct JsonAnswer {
  std::string text;  // the answer as JSON text
};

// Raw bytes (the render commands). Allocated without clearing, so a render
// writes its pixels straight into it.
struct RawAnswer {
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t size = 0;
};

// A failed command: answered as the JSON object {"code", "message"}.
struct ErrorAnswer {
  pdf::CommandError error;
};

// A fault found before a command body ran (argument errors): plain text.
struct Rejection {
  std::string text;
};

// The name is not a command; the shell answers "Command {} not found".
struct NotACommand {
  std::string name;
};

using Answer = std::variant<JsonAnswer, RawAnswer, ErrorAnswer, Rejection, NotACommand>;

// {"code": ..., "message": ...} for a command error; a kind outside 0..8 counts as "io".
std::string command_error_to_json(const pdf::CommandError& error);

// "Command {} not found".
std::string not_found_text(std::string_view name);

// Shorthands for bodies.
inline Answer error_answer(const pdf::CoreError& error) {
  return ErrorAnswer{pdf::command_error_from_core(error)};
}

}  // namespace tavorin::backend
