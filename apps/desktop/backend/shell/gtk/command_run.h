// A backend command's run on the command worker, from a request that passed
// every check to its answer in the IPC forms. A large raw answer is set
// aside in a memory file for delivery beside the reply: the file the
// command wrote it into, or else a sealed copy.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "core/answer_files.h"
#include "core/ipc_answer.h"
#include "core/ipc_request.h"
#include "core/request_bytes.h"
#include "gtk/raw_handoff.h"

namespace tavorin::shell {

class ShellApp;

struct CommandRequest {
  std::string name;
  std::string body;
  IpcRequestOptions options;
  std::optional<MappedBytes> beside;      // the byte region handed over beside the request
  std::shared_ptr<AnswerFilePool> files;  // the page's memory files for large answers
};

struct CommandOutcome {
  IpcAnswer answer;
  double command_ms = 0;
  std::optional<AnswerFile> file;
  std::expected<SealedAnswer, std::string> sealed = std::unexpected(std::string());
};

// On the worker. The byte region beside the request is let go as soon as
// the command is done.
CommandOutcome run_command(ShellApp& shell, CommandRequest& request);

}  // namespace tavorin::shell
