// How each answer of a command travels back over the IPC scheme: the form
// named in the "X-Tavorin-Answer" header, a status, and the body.
#pragma once

#include <string>
#include <string_view>

#include "protocol/answer.h"

namespace tavorin::shell {

enum class AnswerForm {
  Json,       // the JSON answer as the body
  Raw,        // raw bytes as the body
  Handoff,    // raw bytes delivered beside the request; the body is empty
  Error,      // the error object {code, message} as the body
  Rejection,  // plain text: argument errors, unknown commands, refused operations
};

std::string_view answer_form_name(AnswerForm form);

struct IpcAnswer {
  AnswerForm form = AnswerForm::Json;
  int status = 200;
  std::string text;        // body of every form but Raw
  backend::RawAnswer raw;  // body of Raw
};

// The wire form of a command's answer.
IpcAnswer to_ipc_answer(backend::Answer answer);

IpcAnswer json_answer(std::string json);
IpcAnswer rejection_answer(std::string text);

}  // namespace tavorin::shell
