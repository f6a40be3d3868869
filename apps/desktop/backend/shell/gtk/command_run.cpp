#include "gtk/command_run.h"

#include <glib.h>

#include <span>
#include <string_view>
#include <utility>

#include "core/command_payload.h"
#include "gtk/shell_app.h"
#include "protocol/invoke_handler.h"

namespace tavorin::shell {

namespace {

// The answer's bytes into a memory file when they are large and the page
// takes them beside the reply; the answer then carries no bytes itself.
void set_large_answer_aside(CommandOutcome& outcome, AnswerFileLender& lender,
                            const IpcRequestOptions& options) {
  const bool bytes = outcome.answer.form == AnswerForm::Raw || outcome.answer.form == AnswerForm::Bytes;
  outcome.file = lender.take(outcome.answer.raw);
  if (outcome.file) {
    outcome.answer = IpcAnswer{outcome.answer.form, 200, {}, {}, outcome.answer.head_size};
  } else if (options.handoff && bytes && outcome.answer.raw.size >= kHandoffMinimumBytes) {
    outcome.sealed = seal_raw_answer(std::span(outcome.answer.raw.data.get(), outcome.answer.raw.size));
    // Released here rather than on the main thread: the page gets the file.
    if (outcome.sealed)
      outcome.answer = IpcAnswer{outcome.answer.form, 200, {}, {}, outcome.answer.head_size};
  }
}

}  // namespace

CommandOutcome run_command(ShellApp& shell, CommandRequest& request) {
  CommandOutcome outcome;
  AnswerFileLender lender(request.files, kHandoffMinimumBytes);
  backend::CommandContext context = shell.command_context();
  if (request.options.handoff) context.lender = &lender;
  const gint64 started = g_get_monotonic_time();
  std::optional<std::span<const std::uint8_t>> beside;
  if (request.beside) beside = request.beside->bytes();
  const backend::Payload payload = command_payload(request.body, request.options, beside);
  outcome.answer =
      to_ipc_answer(backend::invoke_handler(request.name, payload, context), request.options.framed_answers);
  request.beside.reset();
  outcome.command_ms = static_cast<double>(g_get_monotonic_time() - started) / 1000.0;
  set_large_answer_aside(outcome, lender, request.options);
  return outcome;
}

}  // namespace tavorin::shell
