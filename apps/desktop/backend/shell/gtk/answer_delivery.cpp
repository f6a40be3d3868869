#include "gtk/answer_delivery.h"

#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "gtk/raw_handoff.h"
#include "gtk/shell_app.h"

namespace tavorin::shell {

namespace {

// Answers the reply once the page holds the bytes, or refuses with why not.
HandoffDone reply_when_delivered(IpcReply reply, const IpcAnswer& answer) {
  // A Bytes answer names the size of its head beside the delivery.
  std::optional<std::size_t> head;
  if (answer.form == AnswerForm::Bytes) head = answer.head_size;
  return [reply = std::move(reply), head](std::expected<std::uint64_t, std::string> delivered) mutable {
    if (delivered) return reply.send_handoff(*delivered, head);
    reply.send(rejection_answer("ответ не передан странице: " + delivered.error()));
  };
}

void hand_off_sealed_copy(WebKitWebView* view, SealedAnswer sealed, HandoffDone done) {
  hand_off_raw_answer(view, sealed.fd(), sealed.size(), std::move(done));
}

// The file is used again once the helper has read it, and only for this page.
void hand_off_answer_file(WebKitWebView* view, AnswerFile file, std::shared_ptr<AnswerFilePool> files,
                          HandoffDone done) {
  auto reader = file.open_for_reading();
  if (!reader) return done(std::unexpected(reader.error()));
  const std::size_t size = file.size();
  hand_off_raw_answer(view, *reader, size,
                      [done = std::move(done), files = std::move(files),
                       file = std::move(file)](std::expected<std::uint64_t, std::string> delivered) mutable {
                        if (delivered) files->give_back(std::move(file));
                        done(std::move(delivered));
                      });
  ::close(*reader);
}

}  // namespace

void deliver_command_outcome(ShellApp& shell, WebKitWebView* view, IpcReply reply, CommandOutcome outcome,
                             std::shared_ptr<AnswerFilePool> files) {
  reply.set_command_duration(outcome.command_ms);
  // Without a memory file (not asked for, too small, or not made) the
  // bytes go in the body.
  if (!outcome.file && !outcome.sealed) return reply.send(std::move(outcome.answer));
  if (!shell.find_window(view)) return reply.send(rejection_answer("окно страницы уже закрыто"));
  HandoffDone done = reply_when_delivered(std::move(reply), outcome.answer);
  if (outcome.file)
    return hand_off_answer_file(view, std::move(*outcome.file), std::move(files), std::move(done));
  hand_off_sealed_copy(view, std::move(*outcome.sealed), std::move(done));
}

}  // namespace tavorin::shell
