// One command request as a body's argument decoders see it.
#pragma once

#include <string_view>

#include "json/json_value.h"
#include "state/app_handle.h"
#include "state/app_state.h"

namespace tavorin::backend {

class RawAnswerLender;

// The managed values a command may ask for. A null member is "not managed".
struct CommandContext {
  AppState* state = nullptr;
  PendingFileQueue* queue = nullptr;
  AppHandle* app = nullptr;
  // Memory for a raw answer's bytes, when the requester lends any.
  RawAnswerLender* lender = nullptr;
};

struct Invocation {
  std::string_view command;
  // The parsed arguments (an object when well formed); null when the
  // request carried raw bytes instead of JSON.
  // Mutable so that large byte arrays can be taken over without a copy; each
  // key is read once.
  json::JsonValue* args = nullptr;
  CommandContext* context = nullptr;

  bool bytes_payload() const { return args == nullptr; }
  // The value under `key`, or null when absent or the arguments are no object.
  json::JsonValue* find(std::string_view key) const { return args ? args->find(key) : nullptr; }
};

}  // namespace tavorin::backend
