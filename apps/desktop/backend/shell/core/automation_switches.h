// Test-only switches, read only when the application runs under automation
// (--automation): they answer the native dialogs and choose the printer so
// an end-to-end test can save and print without a person.
//   --automation-save-to=PATH     the save dialog answers PATH
//   --automation-folder=PATH      the folder dialog answers PATH
//   --automation-print-to=PATH    printing skips the print dialog and prints
//                                 to a file at PATH (the print-to-file printer):
//                                 PostScript when PATH ends in ".ps", else PDF
//   --automation-print-pages=LIST with --automation-print-to, the pages the
//                                 dialog would have been given ("1-3,5")
//   --automation-print-drawn      printing draws the pages even for a printer
//                                 that takes PDF as it is
//   --automation-open=PATH        the file-open dialog answers PATH; given
//                                 again, it answers all of them in order
// Builds made for tests (TAVORIN_TEST_SWITCHES) also read the updater's:
// they replace whom it asks, whom it trusts and the key it checks with, so a
// shipped program never has them.
//   --automation-update-endpoint=URL  the updater asks only URL for its manifest
//   --automation-update-ca=PATH   the updater trusts the roots in PATH
//   --automation-update-key=KEY   the updater verifies with KEY (Base64 of a
//                                 minisign public-key file)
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
  std::optional<std::string> print_pages;
  bool print_drawn = false;
  std::vector<std::string> open_files;
  std::optional<std::string> update_endpoint;
  std::optional<std::string> update_ca;
  std::optional<std::string> update_key;
};

// Whether this build reads the updater's switches (a build made for tests).
bool reads_update_switches();

// Whether `argument` is one of these switches (so it is no file to open).
bool is_automation_switch(std::string_view argument);

// The switches among `arguments`; a later switch of one kind wins.
AutomationSwitches read_automation_switches(const std::vector<std::string>& arguments);

}  // namespace tavorin::shell
