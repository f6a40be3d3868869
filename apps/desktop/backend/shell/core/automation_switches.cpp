/*
 * Reads the automation switches from the command line. Each argument is matched against every
 * switch name, and a repeated valued switch overwrites the earlier one. --automation-open gathers
 * its paths in order. The updater's switches are read only when reads_update_switches() is true.
 */
#include "core/automation_switches.h"

namespace tavorin::shell {

namespace {

constexpr std::string_view kPrefix = "--automation-";

// The value of "--name=VALUE" when `argument` is that switch.
std::optional<std::string> value_of(std::string_view argument, std::string_view name) {
  // The name must be followed directly by '=' and at least one more character, so a bare switch,
  // an empty value or a longer name gives nothing.
  if (!argument.starts_with(name) || argument.size() <= name.size() + 1 || argument[name.size()] != '=') {
    return std::nullopt;
  }
  return std::string(argument.substr(name.size() + 1));
}

}  // namespace

bool reads_update_switches() { return TAVORIN_TEST_SWITCHES != 0; }

// The prefix ends in a dash, so --automation alone is not one of these switches.
bool is_automation_switch(std::string_view argument) { return argument.starts_with(kPrefix); }

AutomationSwitches read_automation_switches(const std::vector<std::string>& arguments) {
  AutomationSwitches switches;
  for (const std::string& argument : arguments) {
    if (auto path = value_of(argument, "--automation-save-to")) switches.save_to = std::move(path);
    if (auto path = value_of(argument, "--automation-folder")) switches.folder = std::move(path);
    if (auto path = value_of(argument, "--automation-print-to")) switches.print_to = std::move(path);
    if (auto pages = value_of(argument, "--automation-print-pages")) switches.print_pages = std::move(pages);
    if (argument == "--automation-print-drawn") switches.print_drawn = true;
    if (auto path = value_of(argument, "--automation-open")) switches.open_files.push_back(std::move(*path));
    if (!reads_update_switches()) continue;
    if (auto url = value_of(argument, "--automation-update-endpoint"))
      switches.update_endpoint = std::move(url);
    if (auto path = value_of(argument, "--automation-update-ca")) switches.update_ca = std::move(path);
    if (auto key = value_of(argument, "--automation-update-key")) switches.update_key = std::move(key);
  }
  return switches;
}

}  // namespace tavorin::shell
