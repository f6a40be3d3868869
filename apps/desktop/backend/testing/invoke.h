// Runs commands through invoke_handler in tests, with a fresh state.
#pragma once

#include <string>
#include <string_view>

#include "protocol/invoke_handler.h"

namespace tavorin::backend::testing {

class TestApp final : public AppHandle {
 public:
  void emit(std::string_view event, std::string_view payload_json) override {
    events.emplace_back(std::string(event) + " " + std::string(payload_json));
  }
  std::vector<std::string> events;
};

struct TestBackend {
  AppState state;
  PendingFileQueue queue;
  TestApp app;
  CommandContext context{&state, &queue, &app};

  // Runs `command` with `args_json` and answers a one-line summary:
  // "ok: <json>", "raw: <n bytes>", "error: <{code,message}>", "rejected: <text>".
  std::string run(std::string_view command, std::string_view args_json = "{}");
  Answer invoke(std::string_view command, std::string_view args_json = "{}");
};

}  // namespace tavorin::backend::testing
