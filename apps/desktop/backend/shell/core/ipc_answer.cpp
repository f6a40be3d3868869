/*
 * Turns a command's answer into its wire form: to_ipc_answer picks form, status and body for each
 * alternative of backend::Answer, and answer_form_name gives the name sent for a form. JSON, raw
 * and framed answers carry status 200, errors and rejections 400.
 */
#include "core/ipc_answer.h"

#include <variant>

#include "protocol/byte_references.h"

namespace tavorin::shell {

std::string_view answer_form_name(AnswerForm form) {
  switch (form) {
    case AnswerForm::Json: return "json";
    case AnswerForm::Raw: return "raw";
    case AnswerForm::Bytes: return "bytes";
    case AnswerForm::Handoff: return "handoff";
    case AnswerForm::Error: return "error";
    case AnswerForm::Rejection: return "rejection";
  }
  // Reached only by a value outside the enumerators, which is reported as a rejection.
  return "rejection";
}

IpcAnswer json_answer(std::string json) { return IpcAnswer{AnswerForm::Json, 200, std::move(json), {}}; }

IpcAnswer rejection_answer(std::string text) {
  return IpcAnswer{AnswerForm::Rejection, 400, std::move(text), {}};
}

IpcAnswer to_ipc_answer(backend::Answer answer, bool framed_bytes) {
  return std::visit(
      [framed_bytes](auto&& value) -> IpcAnswer {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, backend::JsonAnswer>) {
          // Framing is chosen only when asked for and the answer holds at least one byte buffer;
          // otherwise the answer stays plain JSON.
          if (framed_bytes && !value.bytes.empty()) {
            backend::FramedAnswer framed = backend::frame_answer(std::move(value));
            return IpcAnswer{AnswerForm::Bytes, 200, {}, std::move(framed.body), framed.head_size};
          }
          return json_answer(backend::plain_answer_text(std::move(value)));
        } else if constexpr (std::is_same_v<T, backend::RawAnswer>) {
          return IpcAnswer{AnswerForm::Raw, 200, {}, std::move(value)};
        } else if constexpr (std::is_same_v<T, backend::ErrorAnswer>) {
          return IpcAnswer{AnswerForm::Error, 400, backend::command_error_to_json(value.error), {}};
        } else if constexpr (std::is_same_v<T, backend::Rejection>) {
          return rejection_answer(std::move(value.text));
        } else {
          // Every remaining alternative, the unknown command among them, becomes a rejection whose
          // text names the command.
          return rejection_answer(backend::not_found_text(value.name));
        }
      },
      std::move(answer));
}

}  // namespace tavorin::shell
