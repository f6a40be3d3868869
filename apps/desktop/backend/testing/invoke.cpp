/*
 * Lets tests drive the command dispatcher: invoke passes the JSON arguments as a text payload with
 * the backend's context, and run turns each kind of answer into a one-line string that is easy to
 * compare.
 */
#include "testing/invoke.h"

#include "protocol/byte_references.h"

namespace tavorin::backend::testing {

Answer TestBackend::invoke(std::string_view command, std::string_view args_json) {
  return invoke_handler(command, Payload::text(args_json), context);
}

std::string TestBackend::run(std::string_view command, std::string_view args_json) {
  Answer answer = invoke(command, args_json);
  // The JSON answer is moved into the text conversion since it is not used again.
  if (auto* ok = std::get_if<JsonAnswer>(&answer)) return "ok: " + plain_answer_text(std::move(*ok));
  // Raw answers shrink to their size, so tests compare lengths, not bytes.
  if (auto* raw = std::get_if<RawAnswer>(&answer)) return "raw: " + std::to_string(raw->size) + " bytes";
  if (auto* error = std::get_if<ErrorAnswer>(&answer)) return "error: " + command_error_to_json(error->error);
  if (auto* rejection = std::get_if<Rejection>(&answer)) return "rejected: " + rejection->text;
  // Reached when none of the four checks above matched; std::get then expects a NotACommand.
  return "rejected: " + not_found_text(std::get<NotACommand>(answer).name);
}

}  // namespace tavorin::backend::testing
