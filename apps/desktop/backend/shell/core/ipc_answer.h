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
  Bytes,      // a JSON answer with byte buffers: its head, then the bytes
              // (byte_references.h); "X-Tavorin-Head" gives the head's size
  Handoff,    // raw bytes or a Bytes answer delivered beside the request; the body is empty
  Error,      // the error object {code, message} as the body
  Rejection,  // plain text: argument errors, unknown commands, refused operations
};

std::string_view answer_form_name(AnswerForm form);

struct IpcAnswer {
  AnswerForm form = AnswerForm::Json;
  int status = 200;
  std::string text;           // body of every form but Raw and Bytes
  backend::RawAnswer raw;     // body of Raw and Bytes
  std::size_t head_size = 0;  // Bytes: the JSON head's size at the start of `raw`
};

// The wire form of a command's answer. With `framed_bytes` (the requester
// reads byte buffers as raw bytes) a JSON answer carrying byte buffers is
// sent as Bytes; otherwise they are written into its JSON as arrays of
// numbers.
IpcAnswer to_ipc_answer(backend::Answer answer, bool framed_bytes = false);

IpcAnswer json_answer(std::string json);
IpcAnswer rejection_answer(std::string text);

}  // namespace tavorin::shell
