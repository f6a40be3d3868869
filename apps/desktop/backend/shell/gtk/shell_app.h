// The running application on GTK: one GtkApplication (a second launch hands
// its files to the first), the web context with the page's schemes, the
// windows showing the page, and the backend's managed values.
#pragma once

#include <gtk/gtk.h>
#include <time.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "core/automation_switches.h"
#include "core/serial_worker.h"
#include "gtk/object_ref.h"
#include "protocol/invocation.h"
#include "state/app_handle.h"

namespace tavorin::shell {

class PageWindow;

struct LaunchOptions {
  std::vector<std::string> startup_files;  // the files among the arguments (startup_file_args)
  bool automation = false;                 // driven by WebKitWebDriver (--automation)
  AutomationSwitches automation_switches;  // test-only answers; filled only under automation
  timespec started{};                      // when the process started, on the system clock
};

class ShellApp final : public backend::AppHandle {
 public:
  // Builds and runs the application; answers the event loop's exit code.
  // Called once, on the main thread, from the process entry; `argv` is the
  // process's own (a restart starts it again with its options).
  static int run(LaunchOptions options, char** argv);

  // Sends an event to every page (backend::AppHandle), on the main loop
  // whichever thread asks.
  void emit(std::string_view event, std::string_view payload_json) override;

  // The managed values commands ask for; empty until the setup step ran.
  backend::CommandContext& command_context() { return commands_; }
  // The thread the page's commands run on, one at a time in arrival order.
  SerialWorker& worker() { return worker_; }
  // The window showing `view`, or null when the view is not ours.
  PageWindow* find_window(WebKitWebView* view);
  WebKitWebContext* web_context() const { return web_context_.get(); }
  bool automation() const { return options_.automation; }
  const AutomationSwitches& automation_switches() const { return options_.automation_switches; }

  // A window for the automation session (WebKitWebDriver asked for one).
  WebKitWebView* create_automation_window();
  // Called by a window when it has been destroyed.
  void forget_window(PageWindow* window);
  // Ends the event loop, then starts the application again in place.
  void restart();

 private:
  explicit ShellApp(LaunchOptions options);

  static void on_startup(GApplication* app, ShellApp* self);
  static void on_activate(GApplication* app, ShellApp* self);
  static void on_open(GApplication* app, GFile** files, int count, const char* hint, ShellApp* self);
  static void on_shutdown(GApplication* app, ShellApp* self);

  // The first activation: the window, then the setup step.
  void start();
  // Once, before the page's first command: empties the picture cache, in
  // self-test mode writes the start line and starts the web view probe,
  // and registers the state and the queue of start-up files.
  void on_setup();
  void present_main_window();
  void probe_web_views();
  PageWindow& add_window(bool controlled_by_automation);

  LaunchOptions options_;
  ObjectRef<GtkApplication> application_;
  ObjectRef<WebKitWebContext> web_context_;
  std::vector<std::unique_ptr<PageWindow>> windows_;
  bool started_ = false;
  bool restart_requested_ = false;
  bool automation_hold_ = false;         // kept up without a window until the session's last one closes
  bool probe_waits_for_window_ = false;  // the probe found no window and takes the first one to come

  std::unique_ptr<backend::AppState> state_;
  std::unique_ptr<backend::PendingFileQueue> queue_;
  backend::CommandContext commands_;
  SerialWorker worker_;
};

// Runs `task` on the main loop: at once when called there, else as soon as
// the loop gets to it (ahead of idle work such as redraws).
void run_on_main_loop(SerialWorker::MainTask task);

}  // namespace tavorin::shell
