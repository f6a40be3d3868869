/*
 * Shows GTK's native open and save choosers and a message box, each answering its caller exactly
 * once through a callback. An open or save call puts the dialog reference and the callback into a
 * heap request and passes it as the "response" signal's data. The handler takes that request back,
 * turns the chosen filenames into UTF-8 text, calls the callback, and so frees both the request
 * and the dialog. A save remembers its folder for the rest of the run, and save_dialog_place uses
 * it, along with the home, documents and cache folders, to pick where the next save dialog opens.
 * The message box answers from its "destroy" signal.
 */
#include "gtk/native_dialogs.h"

#include <filesystem>
#include <memory>
#include <optional>

#include "core/save_dialog_place.h"
#include "gtk/object_ref.h"
#include "identity/app_folders.h"
#include "text/utf8.h"

namespace tavorin::shell {

namespace {

// A shown dialog and what to do with its answer; the request holds the
// dialog until it has answered.
struct OpenRequest {
  // The dialog's only kept reference; it lives exactly as long as the request, which
  // on_open_response deletes.
  ObjectRef<GtkFileChooserNative> dialog;
  std::function<void(std::vector<std::string>)> done;
};

struct SaveRequest {
  ObjectRef<GtkFileChooserNative> dialog;
  std::function<void(std::optional<std::string>)> done;
};

// Each filter becomes one GTK filter with the given name and one case-insensitive glob per
// extension, so "pdf" and "PDF" files both show.
void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const FileFilter& filter : filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const std::string& extension : filter.extensions) {
      gtk_file_filter_add_pattern(gtk_filter, case_insensitive_pattern(extension).c_str());
    }
    gtk_file_chooser_add_filter(chooser, gtk_filter);  // takes the floating reference
  }
}

// The folder the last save of this run went to: where a new document is saved next.
std::optional<std::filesystem::path>& last_save_folder() {
  // A function-local static, so it starts empty on each run and is changed only by
  // on_save_response.
  static std::optional<std::filesystem::path> folder;
  return folder;
}

SavePlaceHints save_place_hints() {
  SavePlaceHints hints;
  hints.last_folder = last_save_folder();
  hints.home = g_get_home_dir();
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  // Without a documents directory from GLib, the fallback is "Documents" under home, whether or
  // not that folder exists.
  hints.documents = documents ? std::filesystem::path(documents) : hints.home / "Documents";
  // Added only when platform::cache_dir yields a folder; otherwise own_folders stays empty.
  if (auto cache = platform::cache_dir()) hints.own_folders.push_back(*cache);
  return hints;
}

// File names are bytes; the page gets text, with U+FFFD for what is not UTF-8.
std::string path_text(const char* filename) { return text::utf8_lossy(filename); }

void on_open_response(GtkNativeDialog* dialog, int response, gpointer data) {
  // Takes back ownership of the request made in show_open_dialog, so the request and its dialog
  // reference are freed when this returns, after done has run.
  std::unique_ptr<OpenRequest> request(static_cast<OpenRequest*>(data));
  std::vector<std::string> paths;
  // A cancel or a closed dialog gives a response other than ACCEPT, and done then receives an
  // empty vector.
  if (response == GTK_RESPONSE_ACCEPT) {
    g_autoptr(GSList) names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* name = names; name; name = name->next) {
      // The strings and the list are both owned by the caller: g_autofree frees each name after it
      // is converted, and g_autoptr frees the list nodes.
      g_autofree char* owned = static_cast<char*>(name->data);  // each name is ours, as is the list
      paths.push_back(path_text(owned));
    }
  }
  request->done(std::move(paths));
}

void on_save_response(GtkNativeDialog* dialog, int response, gpointer data) {
  std::unique_ptr<SaveRequest> request(static_cast<SaveRequest*>(data));
  std::optional<std::string> path;
  if (response == GTK_RESPONSE_ACCEPT) {
    g_autofree char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (name) {
      path = path_text(name);
      // Taken from the raw filename rather than the lossy text, so the next save opens in the
      // exact folder even when its name is not valid UTF-8.
      last_save_folder() = std::filesystem::path(name).parent_path();
    }
  }
  request->done(std::move(path));
}

}  // namespace

// Letters are lowercased with c | 0x20 only after the ASCII test, so other bytes pass through
// unchanged, and glob metacharacters get a backslash. For example, "Pdf" gives "*.[pP][dD][fF]"
// and "t?x" gives "*.[tT]\?[xX]".
std::string case_insensitive_pattern(std::string_view extension) {
  std::string pattern = "*.";
  for (const char c : extension) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter) {
      const char lower = static_cast<char>(c | 0x20);
      pattern += '[';
      pattern += lower;
      pattern += static_cast<char>(lower - 'a' + 'A');
      pattern += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
      pattern += '\\';
      pattern += c;
    } else {
      pattern += c;
    }
  }
  return pattern;
}

void show_open_dialog(GtkWindow* parent, const OpenDialogOptions& options,
                      std::function<void(std::vector<std::string>)> done) {
  // In folder mode, multiple selection and the filters are both ignored below.
  const GtkFileChooserAction action =
      options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* title =
      options.title.empty() ? (options.directory ? "Выберите папку" : "Открыть") : options.title.c_str();
  auto dialog = ObjectRef<GtkFileChooserNative>::adopt(
      gtk_file_chooser_native_new(title, parent, action, nullptr, nullptr));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
  gtk_file_chooser_set_select_multiple(chooser, options.multiple && !options.directory);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (!options.directory) add_filters(chooser, options.filters);
  if (!options.default_path.empty()) {
    std::error_code error;
    // An existing directory becomes the folder the dialog opens in; anything else, including a
    // path that does not exist, is set as the preselected file name.
    if (std::filesystem::is_directory(options.default_path, error)) {
      gtk_file_chooser_set_current_folder(chooser, options.default_path.c_str());
    } else {
      gtk_file_chooser_set_filename(chooser, options.default_path.c_str());
    }
  }
  GtkNativeDialog* shown = GTK_NATIVE_DIALOG(dialog.get());
  gtk_native_dialog_set_modal(shown, TRUE);
  // The request (and with it the dialog) is freed by the response handler.
  auto* request = new OpenRequest{std::move(dialog), std::move(done)};
  g_signal_connect(shown, "response", G_CALLBACK(on_open_response), request);
  gtk_native_dialog_show(shown);
}

void show_save_dialog(GtkWindow* parent, const SaveDialogOptions& options,
                      std::function<void(std::optional<std::string>)> done) {
  const char* title = options.title.empty() ? "Сохранить" : options.title.c_str();
  auto dialog = ObjectRef<GtkFileChooserNative>::adopt(
      gtk_file_chooser_native_new(title, parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  add_filters(chooser, options.filters);
  // Always a folder of the person's: left alone, the dialog would open in the working folder.
  const SavePlace place = save_dialog_place(options.default_path, save_place_hints());
  // An empty folder or name from save_dialog_place leaves that part at GTK's default.
  if (!place.folder.empty()) gtk_file_chooser_set_current_folder(chooser, place.folder.c_str());
  if (!place.name.empty()) gtk_file_chooser_set_current_name(chooser, place.name.c_str());
  GtkNativeDialog* shown = GTK_NATIVE_DIALOG(dialog.get());
  gtk_native_dialog_set_modal(shown, TRUE);
  // The request (and with it the dialog) is freed by the response handler.
  auto* request = new SaveRequest{std::move(dialog), std::move(done)};
  g_signal_connect(shown, "response", G_CALLBACK(on_save_response), request);
  gtk_native_dialog_show(shown);
}

void show_message_dialog(GtkWindow* parent, const std::string& title, const std::string& text,
                         MessageKind kind, std::function<void()> done) {
  // Info is used for any kind other than Error and Warning.
  const GtkMessageType type = kind == MessageKind::Error     ? GTK_MESSAGE_ERROR
                              : kind == MessageKind::Warning ? GTK_MESSAGE_WARNING
                                                             : GTK_MESSAGE_INFO;
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
      GTK_BUTTONS_OK, "%s", text.c_str());
  if (!title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  // Answered once the dialog is gone, whether by its button or with its window.
  auto* callback = new std::function<void()>(std::move(done));
  // The response handler only destroys the dialog, and the callback runs from "destroy", so it
  // fires even when the dialog goes with its parent window (DESTROY_WITH_PARENT).
  g_signal_connect(
      dialog, "response",
      G_CALLBACK(+[](GtkDialog* shown, int, gpointer) { gtk_widget_destroy(GTK_WIDGET(shown)); }), nullptr);
  g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* finish = static_cast<std::function<void()>*>(data);
                     (*finish)();
                     // The heap copy made above is freed right after its call.
                     delete finish;
                   }),
                   callback);
  gtk_widget_show(dialog);
}

}  // namespace tavorin::shell
