// Native dialogs for the page: open files (several, with filters) or one
// folder, save (asking before replacing a file), and a message box. Each is
// shown without blocking the event loop and answers through its callback.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavorin::shell {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot; matched in any letter case
};

struct OpenDialogOptions {
  std::string title;
  bool multiple = false;
  bool directory = false;
  std::vector<FileFilter> filters;
  std::string default_path;
};

struct SaveDialogOptions {
  std::string title;
  std::vector<FileFilter> filters;
  std::string default_path;  // a name, or a path whose folder the dialog opens in
};

enum class MessageKind { Info, Warning, Error };

// The chosen paths (none when cancelled).
void show_open_dialog(GtkWindow* parent, const OpenDialogOptions& options,
                      std::function<void(std::vector<std::string>)> done);
// The chosen path, or nothing when cancelled.
void show_save_dialog(GtkWindow* parent, const SaveDialogOptions& options,
                      std::function<void(std::optional<std::string>)> done);
void show_message_dialog(GtkWindow* parent, const std::string& title, const std::string& text,
                         MessageKind kind, std::function<void()> done);

// A glob that matches the extension in any letter case: "pdf" -> "*.[pP][dD][fF]".
std::string case_insensitive_pattern(std::string_view extension);

}  // namespace tavorin::shell
