/*
 * Runs the page's updater requests on detached threads against one process-wide Updater, and posts
 * each answer and each download progress event back to the GLib main loop. The Updater is a
 * function-local static built on first use from the build's settings; automation overrides apply
 * only when that first use passes them. run_updater_operation makes that call before any thread
 * starts. ProgressRelay turns the updater's per-chunk callbacks into throttled page events, and
 * failures become error answers carrying the wire name of the error code.
 */
#include "gtk/updater_operations.h"

#include <glib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "core/app_config.h"
#include "gtk/shell_app.h"
#include "identity/app_folders.h"
#include "json/json_writer.h"
#include "platform/platform_values.h"
#include "update_settings.h"  // generated: the endpoints and the public key
#include "updater/update_manifest.h"
#include "updater/updater.h"

namespace tavorin::shell {

namespace {

using json::json_string;

// The first call settles the settings: the build's, and under automation the
// test's own endpoint, roots and key when it gives them.
Updater& the_updater(const AutomationSwitches* test_settings = nullptr) {
  // The settings lambda runs once, at the first call; later calls' arguments are ignored.
  static Updater updater([test_settings] {
    UpdaterSettings settings;
    settings.product = std::string(kProductName);
    settings.current_version = std::string(kVersion);
    settings.platform = std::string(kUpdatePlatform);
    for (std::string_view endpoint : kUpdateEndpoints) settings.endpoints.emplace_back(endpoint);
    settings.public_key = std::string(kUpdatePublicKey);
    if (auto exe = platform::executable_dir()) settings.executable_dir = *exe;
    // Without an executable or cache folder, the matching setting keeps its default.
    if (auto cache = platform::cache_dir()) settings.download_dir = *cache / "updates";
    if (test_settings) {
      // A test endpoint replaces the whole endpoint list, not just its first entry.
      if (test_settings->update_endpoint) settings.endpoints = {*test_settings->update_endpoint};
      if (test_settings->update_ca) settings.ca_file = *test_settings->update_ca;
      if (test_settings->update_key) settings.public_key = *test_settings->update_key;
    }
    return settings;
  }());
  return updater;
}

// Runs `work` on the main thread.
template <typename Work>
void on_main_thread(Work work) {
  // The work goes to the heap because g_idle_add carries only a raw pointer. The idle callback
  // takes ownership and deletes it after one run, and G_SOURCE_REMOVE keeps it from running again.
  auto* task = new Work(std::move(work));
  g_idle_add(
      [](gpointer data) -> gboolean {
        std::unique_ptr<Work> owned(static_cast<Work*>(data));
        (*owned)();
        return G_SOURCE_REMOVE;
      },
      task);
}

void answer_later(std::shared_ptr<IpcReply> reply, IpcAnswer answer) {
  on_main_thread([reply, answer = std::move(answer)]() mutable { reply->send(std::move(answer)); });
}

void emit_later(ShellApp& shell, std::string payload) {
  // The shell is captured by reference, so it must still exist when the main loop runs this task.
  on_main_thread([&shell, payload = std::move(payload)] { shell.emit(kUpdateDownloadEvent, payload); });
}

// The page's progress events; chunks are gathered so that at most about ten
// events a second cross to the page, their sum unchanged.
class ProgressRelay {
 public:
  explicit ProgressRelay(ShellApp& shell) : shell_(shell) {}

  DownloadEvents events() {
    return DownloadEvents{
        .started =
            [this](std::optional<std::uint64_t> length) {
              emit_later(shell_, length ? "{\"event\":\"Started\",\"data\":{\"contentLength\":" +
                                              std::to_string(*length) + "}}"
                                        : std::string("{\"event\":\"Started\",\"data\":{}}"));
            },
        .progress =
            [this](std::uint64_t bytes) {
              // Example: 16 KiB chunks every 10 ms add up until 100 ms have passed since the last
              // flush, so one Progress event carries about 160 KiB. No bytes are dropped, only
              // grouped.
              pending_ += bytes;
              const auto now = std::chrono::steady_clock::now();
              if (now - last_ >= std::chrono::milliseconds(100)) flush(now);
            },
        .finished =
            [this] {
              // Flushing before Finished sends any bytes still pending, so the page's Progress sum
              // equals the bytes received.
              flush(std::chrono::steady_clock::now());
              emit_later(shell_, "{\"event\":\"Finished\"}");
            },
    };
  }

 private:
  void flush(std::chrono::steady_clock::time_point now) {
    // The time is reset even when nothing is pending. last_ begins at the clock's zero point, so
    // the first chunk is usually flushed at once.
    last_ = now;
    if (pending_ == 0) return;
    emit_later(shell_,
               "{\"event\":\"Progress\",\"data\":{\"chunkLength\":" + std::to_string(pending_) + "}}");
    pending_ = 0;
  }

  ShellApp& shell_;
  std::uint64_t pending_ = 0;
  std::chrono::steady_clock::time_point last_{};
};

// A failure as the error object {code, message}: the page words the code,
// the message goes to the diagnostic log.
IpcAnswer failure_answer(const UpdateError& error) {
  json::JsonWriter out;
  out.begin_object();
  out.key("code");
  out.string(update_error_name(error.code));
  out.key("message");
  out.string(error.detail);
  out.end_object();
  // The error answer has status 400 and a body such as {"code":"update_network","message":"..."}.
  return IpcAnswer{AnswerForm::Error, 400, out.take(), {}};
}

// Only the plain version number of the unsigned manifest goes to the page.
IpcAnswer check_answer() {
  auto found = the_updater().check();
  if (!found) return failure_answer(found.error());
  // A check that succeeds with no offer answers null; an offer answers
  // {"version":...,"currentVersion":...}.
  if (!*found) return json_answer("null");
  json::JsonWriter out;
  out.begin_object();
  out.key("version");
  out.string((*found)->version);
  out.key("currentVersion");
  out.string(kVersion);
  out.end_object();
  return json_answer(out.take());
}

IpcAnswer install_answer() {
  auto installed = the_updater().install();
  return installed ? json_answer("null") : failure_answer(installed.error());
}

IpcAnswer download_answer(ShellApp& shell, bool then_install) {
  // The relay lives only for this call, and its events hold a pointer to it.
  ProgressRelay relay(shell);
  auto downloaded = the_updater().download(relay.events());
  if (!downloaded) return failure_answer(downloaded.error());
  // Install runs only after a successful download; a download failure answers that error and skips
  // the install.
  return then_install ? install_answer() : json_answer("null");
}

}  // namespace

bool is_updater_operation(std::string_view operation) { return operation.starts_with("plugin:updater|"); }

void run_updater_operation(ShellApp& shell, std::string_view operation, IpcReply reply) {
  // Settling the updater here, on the main thread and before any worker uses it, puts the
  // automation overrides in place before its first use.
  if (shell.automation()) the_updater(&shell.automation_switches());
  auto shared = std::make_shared<IpcReply>(std::move(reply));
  const std::string name(operation);
  // The name is copied into a string because the string_view need not outlive this call. The
  // thread is detached, so its only way back is answer_later on the main thread.
  std::thread([&shell, shared, name] {
    if (name == "plugin:updater|check") return answer_later(shared, check_answer());
    if (name == "plugin:updater|download") return answer_later(shared, download_answer(shell, false));
    if (name == "plugin:updater|download_and_install")
      return answer_later(shared, download_answer(shell, true));
    if (name == "plugin:updater|install") return answer_later(shared, install_answer());
    // Any other updater name is refused, still by way of the main loop.
    answer_later(shared, rejection_answer(name + " is not available in this application"));
  }).detach();
}

}  // namespace tavorin::shell
