/*
 * Writes a command error as the compact JSON object {"code","message"}, and builds the text for an
 * unknown command name.
 */
#include "protocol/answer.h"

#include "json/json_writer.h"

namespace tavorin::backend {

std::string command_error_to_json(const pdf::CommandError& error) {
  static constexpr const char* kCodes[] = {
      "io",     "password_required", "malformed",  "no_transparency", "no_such_page", "engine_init",
      "pdfium", "cancelled",         "unsupported"};
  // The kind indexes the nine code names, so kind 2 gives "malformed"; any kind of 9 or more falls
  // back to "io".
  const char* code = error.kind < std::size(kCodes) ? kCodes[error.kind] : "io";
  json::JsonWriter out;
  out.begin_object().field("code", std::string_view(code)).field("message", std::string_view(error.message));
  out.end_object();
  return out.take();
}

std::string not_found_text(std::string_view name) { return "Command " + std::string(name) + " not found"; }

}  // namespace tavorin::backend
