// Test-only switches, read only when the application runs under automation
// (--automation): they answer the native dialogs and choose the printer so
// an end-to-end test can save and print without a person.
//   --automation-save-to=PATH     the save dialog answers PATH
//   --automation-folder=PATH      the folder dialog answers PATH
//   --automation-print-to=PATH    printing skips the print dialog and prints
//                                 to a PDF file at PATH (the print-to-file printer)
//   --automation-print-drawn      printing draws the pages even for a printer
//                                 that takes PDF as it is
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::shell {

struct AutomationSwitches {
  std::optional<std::string> save_to;
  std::optional<std::string> folder;
  std::optional<std::string> print_to;
  bool print_drawn = false;
};

// Whether `argument` is one of these switches (so it is no file to open).
bool is_automation_switch(std::string_view argument);

// The switches among `arguments`; a later switch of one kind wins.
AutomationSwitches read_automation_switches(const std::vector<std::string>& arguments);

}  // namespace tavorin::shell
