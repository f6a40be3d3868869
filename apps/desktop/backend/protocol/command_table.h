// The table of commands: each area registers its commands from its own file
// with a static CommandRegistration. A name registered twice, or a name that
// is not one of the page's commands, stops the program at start-up.
#pragma once

#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "protocol/command_fn.h"

namespace tavorin::backend {

// Every command name the page may call.
std::span<const std::string_view> known_command_names();

class CommandTable {
 public:
  static CommandTable& instance();

  void add(std::string_view name, CommandFn run);
  // The command with exactly this name (byte for byte), or null.
  const CommandFn* find(std::string_view name) const;
  std::vector<std::string_view> names() const;

 private:
  std::unordered_map<std::string_view, CommandFn> commands_;
};

struct CommandRegistration {
  CommandRegistration(std::string_view name, CommandFn run) {
    CommandTable::instance().add(name, std::move(run));
  }
};

}  // namespace tavorin::backend
