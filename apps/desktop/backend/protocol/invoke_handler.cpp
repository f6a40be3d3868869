/*
 * Handles one request: it looks the command up, then turns the payload into arguments and runs the
 * command once. An unknown name returns NotACommand before any parsing. JSON text is parsed into a
 * local value, and its byte references are resolved when a byte region came along. An
 * already-parsed value is passed through, and a bytes payload runs the command with null
 * arguments.
 */
#include "protocol/invoke_handler.h"

#include <fmt/format.h>

#include "json/json_reader.h"
#include "protocol/byte_references.h"
#include "protocol/command_table.h"

namespace tavorin::backend {

Answer invoke_handler(std::string_view command, const Payload& payload, CommandContext& context) {
  const CommandFn* run = CommandTable::instance().find(command);
  if (!run) return NotACommand{std::string(command)};

  Invocation call{command, nullptr, &context};
  // `parsed` lives in this frame, so the pointer in call.args stays valid while the command runs.
  json::JsonValue parsed;
  switch (payload.form) {
    case Payload::Form::JsonText: {
      // An empty body stands for no arguments.
      const std::string_view text = payload.json_text.empty() ? std::string_view("{}") : payload.json_text;
      auto read = json::read_json(text);
      if (!read) return Rejection{fmt::format("invalid JSON for command `{}`: {}", command, read.error())};
      parsed = std::move(*read);
      // Without a byte region, a {"$bytes":...} object stays an ordinary object.
      if (payload.byte_region) {
        if (auto resolved = resolve_byte_references(parsed, *payload.byte_region); !resolved) {
          return Rejection{fmt::format("invalid bytes for command `{}`: {}", command, resolved.error())};
        }
      }
      call.args = &parsed;
      break;
    }
    case Payload::Form::Parsed: call.args = payload.parsed; break;
    case Payload::Form::Bytes: call.args = nullptr; break;
  }
  return (*run)(call);
}

}  // namespace tavorin::backend
