/*
 * Dispatches the page's shell requests by operation name, after a per-window permission check and
 * a parse of the JSON body, which must be an object. Simple queries answer at once: name, version,
 * identifier, window title, maximized state and path presence. Dialog operations move the reply
 * into a shared pointer carried by the dialog callback, which answers when the dialog closes.
 * Print and updater operations are handed on whole to their own modules. Every path ends by
 * sending or handing off the reply, and an unmatched name falls through to a final refusal.
 */
#include "gtk/shell_operations.h"

#include <fmt/format.h>

#include <memory>

#include "core/app_config.h"
#include "core/bounded_text.h"
#include "core/path_presence.h"
#include "core/permissions.h"
#include "gtk/native_dialogs.h"
#include "gtk/page_window.h"
#include "gtk/print_operations.h"
#include "gtk/shell_app.h"
#include "gtk/updater_operations.h"
#include "json/json_reader.h"
#include "json/json_writer.h"

namespace tavorin::shell {

namespace {

using json::json_string;
using json::JsonKind;
using json::JsonValue;

// Yields the empty string when the object is null, the key is absent or the member is not a
// string, so callers cannot tell a missing member from an empty one.
std::string string_member(const JsonValue* object, std::string_view key) {
  const JsonValue* value = object ? object->find(key) : nullptr;
  return value && value->kind() == JsonKind::String ? value->as_string() : std::string();
}

// A text the page hands to the window or a dialog: bounded.
std::string text_member(const JsonValue* object, std::string_view key) {
  return bounded_text(string_member(object, key));
}

// False unless the member exists and is the JSON true; a string "true" or a number 1 counts as
// false.
bool bool_member(const JsonValue* object, std::string_view key) {
  const JsonValue* value = object ? object->find(key) : nullptr;
  return value && value->kind() == JsonKind::Bool && value->as_bool();
}

// [{name, extensions: [..]}]; malformed entries are skipped.
std::vector<FileFilter> filters_member(const JsonValue* options) {
  std::vector<FileFilter> filters;
  const JsonValue* list = options ? options->find("filters") : nullptr;
  // A filters member that is absent, not an array or in packed-bytes form gives no filters at all,
  // not a rejection.
  if (!list || list->kind() != JsonKind::Array || list->is_packed_bytes()) return filters;
  for (const JsonValue& entry : list->elements()) {
    if (entry.kind() != JsonKind::Object) continue;
    FileFilter filter{text_member(&entry, "name"), {}};
    const JsonValue* extensions = entry.find("extensions");
    // An entry without a usable extensions array is dropped entirely, even when it has a name.
    if (!extensions || extensions->kind() != JsonKind::Array || extensions->is_packed_bytes()) continue;
    for (const JsonValue& extension : extensions->elements()) {
      if (extension.kind() == JsonKind::String && !extension.as_string().empty()) {
        filter.extensions.push_back(bounded_text(extension.as_string()));
      }
    }
    // Example: {name:"PDF", extensions:["pdf",""]} keeps only "pdf", while {name:"X",
    // extensions:[""]} is left with no extension, so the whole filter is dropped.
    if (!filter.extensions.empty()) filters.push_back(std::move(filter));
  }
  return filters;
}

// The reply travels into a dialog's callback, which GTK may copy.
using SharedReply = std::shared_ptr<IpcReply>;

void open_dialog(PageWindow& window, const JsonValue* options, IpcReply reply) {
  OpenDialogOptions settings;
  settings.title = text_member(options, "title");
  settings.multiple = bool_member(options, "multiple");
  settings.directory = bool_member(options, "directory");
  settings.filters = filters_member(options);
  settings.default_path = text_member(options, "defaultPath");
  // A directory picker answers a single path even when multiple is set, so the answer's shape
  // follows this flag, not settings.multiple.
  const bool multiple = settings.multiple && !settings.directory;
  // Moving the reply into a shared pointer keeps the lambda copyable while every copy still
  // answers through the one reply.
  auto shared = std::make_shared<IpcReply>(std::move(reply));
  show_open_dialog(window.window(), settings, [shared, multiple](std::vector<std::string> paths) {
    json::JsonWriter out;
    // Cancel (no paths) answers null; with multiple, ["a","b"] answers that array; otherwise only
    // the first path, "a", is sent.
    if (paths.empty()) {
      out.null();
    } else if (multiple) {
      out.begin_array();
      for (const std::string& path : paths) out.string(path);
      out.end_array();
    } else {
      out.string(paths.front());
    }
    shared->send(json_answer(out.take()));
  });
}

void save_dialog(PageWindow& window, const JsonValue* options, IpcReply reply) {
  SaveDialogOptions settings;
  settings.title = text_member(options, "title");
  settings.filters = filters_member(options);
  settings.default_path = text_member(options, "defaultPath");
  auto shared = std::make_shared<IpcReply>(std::move(reply));
  show_save_dialog(window.window(), settings, [shared](std::optional<std::string> path) {
    shared->send(json_answer(path ? json_string(*path) : "null"));
  });
}

void message_dialog(PageWindow& window, const JsonValue* args, IpcReply reply) {
  const std::string kind = string_member(args, "kind");
  // Any kind other than "error" or "warning", including a missing one, becomes Info.
  const MessageKind message_kind = kind == "error"     ? MessageKind::Error
                                   : kind == "warning" ? MessageKind::Warning
                                                       : MessageKind::Info;
  std::string title = text_member(args, "title");
  if (title.empty()) title = std::string(kProductName);
  auto shared = std::make_shared<IpcReply>(std::move(reply));
  // The answer is null whichever way the dialog was closed, and it is sent only from the callback.
  show_message_dialog(window.window(), title, text_member(args, "message"), message_kind,
                      [shared] { shared->send(json_answer("null")); });
}

}  // namespace

void run_shell_operation(ShellApp& shell, PageWindow& window, std::string_view operation,
                         std::string_view body, IpcReply reply) {
  // The permission check comes before parsing, so a refused operation gets the same refusal
  // whatever its body holds.
  if (!operation_granted(operation, window.label())) {
    reply.send(rejection_answer(fmt::format("{} not allowed on window \"{}\"", operation, window.label())));
    return;
  }
  // An empty body is read as an empty object, so argument-free calls need not send {}. An
  // unparsable body is refused with the parser's message, and a non-object top level with a fixed
  // one.
  auto parsed = json::read_json(body.empty() ? std::string_view("{}") : body);
  if (!parsed || parsed->kind() != JsonKind::Object) {
    reply.send(rejection_answer(fmt::format("invalid args for {}: {}", operation,
                                            parsed ? std::string("an object is expected") : parsed.error())));
    return;
  }
  const JsonValue* args = &*parsed;

  if (operation == "plugin:app|version") return reply.send(json_answer(json_string(kVersion)));
  if (operation == "plugin:app|name") return reply.send(json_answer(json_string(kProductName)));
  if (operation == "plugin:app|identifier") return reply.send(json_answer(json_string(kApplicationId)));
  if (operation == "plugin:window|title") {
    const char* title = gtk_window_get_title(window.window());
    return reply.send(json_answer(json_string(title ? title : "")));
  }
  if (operation == "plugin:window|is_maximized") {
    return reply.send(json_answer(gtk_window_is_maximized(window.window()) ? "true" : "false"));
  }
  if (operation == "plugin:window|set_title") {
    const JsonValue* value = args->find("value");
    // Unlike the dialogs, set_title refuses a missing or non-string value instead of using an
    // empty one.
    if (!value || value->kind() != JsonKind::String) {
      return reply.send(
          rejection_answer("invalid args `value` for plugin:window|set_title: a string is expected"));
    }
    window.set_title(bounded_text(value->as_string()));
    return reply.send(json_answer("null"));
  }
  if (operation == "plugin:window|destroy") {
    // Answered first: the page goes away with the window.
    reply.send(json_answer("null"));
    window.close_now();
    return;
  }
  // Under automation a test may answer the save and folder dialogs itself.
  const AutomationSwitches& test_answers = shell.automation_switches();
  // Test answers are checked before the real dialogs, so under automation a configured save path
  // answers without any window opening.
  if (operation == "plugin:dialog|save" && test_answers.save_to) {
    return reply.send(json_answer(json_string(*test_answers.save_to)));
  }
  // The folder answer applies only when options.directory is true and the file list only when it
  // is not, so a test may set both.
  if (operation == "plugin:dialog|open" && test_answers.folder &&
      bool_member(args->find("options"), "directory")) {
    return reply.send(json_answer(json_string(*test_answers.folder)));
  }
  // The configured file list is answered as an array whatever the options' multiple flag says.
  if (operation == "plugin:dialog|open" && !test_answers.open_files.empty() &&
      !bool_member(args->find("options"), "directory")) {
    json::JsonWriter out;
    out.begin_array();
    for (const std::string& path : test_answers.open_files) out.string(path);
    out.end_array();
    return reply.send(json_answer(out.take()));
  }
  if (operation == "plugin:dialog|open") return open_dialog(window, args->find("options"), std::move(reply));
  if (operation == "plugin:dialog|save") return save_dialog(window, args->find("options"), std::move(reply));
  if (is_print_operation(operation))
    return run_print_operation(shell, window, operation, *args, std::move(reply));
  if (operation == "plugin:fs|exists") {
    // A missing path member is passed on as the empty string.
    return reply.send(json_answer(path_present(string_member(args, "path")) ? "true" : "false"));
  }
  if (operation == "plugin:dialog|message") return message_dialog(window, args, std::move(reply));
  // Print operations receive the parsed arguments; updater operations receive only the name and
  // the reply.
  if (is_updater_operation(operation)) return run_updater_operation(shell, operation, std::move(reply));
  if (operation == "plugin:process|restart") {
    // As with destroy, the null answer goes out before the restart is asked for.
    reply.send(json_answer("null"));
    shell.restart();
    return;
  }
  // Reached by any granted name that no branch above matched. Names under plugin:updater| never
  // get here, because the updater module answers them.
  reply.send(rejection_answer(fmt::format("{} is not available in this application", operation)));
}

}  // namespace tavorin::shell
