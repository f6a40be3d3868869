// Where the save dialog opens. A document is saved beside itself: the dialog
// opens in the folder of the path it is offered. A name alone (a new
// document, pages of several files) or a folder of the application's own
// (pictures are turned into documents in its cache) opens where the person
// last saved, else in their documents folder, else in their home folder;
// never in the folder the program was started from.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::shell {

struct SavePlaceHints {
  std::optional<std::filesystem::path> last_folder;  // where the last save in this run went
  std::optional<std::filesystem::path> documents;    // the person's documents folder
  std::filesystem::path home;
  std::vector<std::filesystem::path> own_folders;  // the application's cache and the like
};

struct SavePlace {
  std::filesystem::path folder;  // an existing folder, or empty when none of the hints is one
  std::string name;              // the suggested file name, possibly empty
};

SavePlace save_dialog_place(std::string_view default_path, const SavePlaceHints& hints);

}  // namespace tavorin::shell
