// The one answer each command request gets.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "errors/core_error.h"
#include "json/json_writer.h"

namespace tavorin::backend {

struct JsonAnswer {
  std::string text;  // the answer as JSON text
  // Byte buffers of the answer left out of `text` (pictures, fonts): they
  // travel as raw bytes to a requester that reads them so, and are written
  // in as arrays of numbers for any other (byte_references.h).
  std::vector<json::ByteSlot> bytes;
};

// The writer's text and byte slots as one answer.
inline JsonAnswer json_answer(json::JsonWriter& out) {
  auto slots = out.take_slots();
  return JsonAnswer{out.take(), std::move(slots)};
}

// Raw bytes (the render commands). Allocated without clearing, so a render
// writes its pixels straight into it: memory of the answer's own (`data`),
// or memory the requester lent (`lent`, see RawAnswerLender).
struct RawAnswer {
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t size = 0;
  std::uint8_t* lent = nullptr;  // the bytes, when `data` is null

  std::uint8_t* bytes() const { return lent ? lent : data.get(); }
};

// Memory a requester lends a command for the bytes of its raw answer, so
// that they go out without a copy (the shell's memory files, handed to the
// page as they are).
class RawAnswerLender {
 public:
  virtual ~RawAnswerLender() = default;
  // `size` writable bytes that stay valid until the answer has gone out, or
  // null when none are lent: the command then allocates its own.
  virtual std::uint8_t* lend(std::size_t size) = 0;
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
