// The backend as the page reaches it, for the benchmarks: a fresh state, and
// each request read from its JSON text and run through invoke_handler.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "json/json_reader.h"
#include "protocol/invoke_handler.h"

namespace tavorin::bench {

class BenchApp final : public backend::AppHandle {
 public:
  void emit(std::string_view, std::string_view) override {}
};

struct BenchBackend {
  backend::AppState state;
  backend::PendingFileQueue queue;
  BenchApp app;
  backend::CommandContext context{&state, &queue, &app};

  // Reads the request text and runs the command.
  backend::Answer invoke(std::string_view command, const std::string& args_json) {
    auto args = json::read_json(args_json);
    if (!args) return backend::Rejection{"unreadable request"};
    return backend::invoke_handler(command, backend::Payload::value(*args), context);
  }

  // The JSON answer's text, "raw" for raw bytes, or an "error: ..." line.
  std::string call(std::string_view command, const std::string& args_json) {
    backend::Answer answer = invoke(command, args_json);
    if (auto* ok = std::get_if<backend::JsonAnswer>(&answer)) return ok->text;
    if (auto* error = std::get_if<backend::ErrorAnswer>(&answer)) {
      return "error: " + backend::command_error_to_json(error->error);
    }
    if (auto* rejection = std::get_if<backend::Rejection>(&answer)) return "error: " + rejection->text;
    if (std::holds_alternative<backend::NotACommand>(answer)) return "error: no such command";
    return "raw";
  }
};

}  // namespace tavorin::bench
