// The one reply an IPC request gets. A reply that is dropped unanswered
// answers a refusal, so the page never waits for nothing.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <optional>

#include "core/ipc_answer.h"
#include "gtk/object_ref.h"

namespace tavorin::shell {

class IpcReply {
 public:
  explicit IpcReply(WebKitURISchemeRequest* request);
  ~IpcReply();
  IpcReply(IpcReply&& other) noexcept = default;
  IpcReply& operator=(IpcReply&&) = delete;
  IpcReply(const IpcReply&) = delete;

  WebKitURISchemeRequest* request() const { return request_.get(); }
  // How long the command's body ran, sent as "Server-Timing: command;dur=<ms>".
  void set_command_duration(double milliseconds) { command_ms_ = milliseconds; }
  void send(IpcAnswer answer);
  // Raw bytes delivered beside the request under `id`; `head` is the size
  // of the JSON head when they are a Bytes answer.
  void send_handoff(std::uint64_t id, std::optional<std::size_t> head = std::nullopt);
  // The answer to a CORS preflight.
  void send_preflight();

 private:
  void finish(int status, const char* content_type, GBytes* body, AnswerForm form, const char* handoff_id,
              std::optional<std::size_t> head = std::nullopt);

  ObjectRef<WebKitURISchemeRequest> request_;  // null once answered
  double command_ms_ = -1;
};

}  // namespace tavorin::shell
