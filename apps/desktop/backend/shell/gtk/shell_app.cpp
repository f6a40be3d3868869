#include "gtk/shell_app.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

#include "core/app_config.h"
#include "core/page_script.h"
#include "core/print_files.h"
#include "gtk/desktop_appearance.h"
#include "gtk/page_window.h"
#include "gtk/previous_instance.h"
#include "gtk/process_restart.h"
#include "gtk/web_context.h"
#include "startup/diagnostic_log.h"
#include "startup/open_files.h"
#include "startup/picture_cache.h"
#include "state/app_state.h"

namespace tavorin::shell {

namespace {

// The web view probe starts this long after the setup step started it.
constexpr auto kProbeDelay = std::chrono::seconds(3);
// How long a session driven over WebDriver waits for the last instance to end.
constexpr auto kPreviousInstanceLimit = std::chrono::seconds(30);

}  // namespace

void run_on_main_loop(SerialWorker::MainTask task) {
  GMainContext* main_context = g_main_context_default();
  if (g_main_context_is_owner(main_context)) {
    task();
    return;
  }
  // A source of its own, so the task can never run on the calling thread.
  g_autoptr(GSource) source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        (*static_cast<SerialWorker::MainTask*>(data))();
        return G_SOURCE_REMOVE;
      },
      new SerialWorker::MainTask(std::move(task)),
      [](gpointer data) { delete static_cast<SerialWorker::MainTask*>(data); });
  g_source_attach(source, main_context);  // the context keeps a reference of its own
}

ShellApp::ShellApp(LaunchOptions options) : options_(std::move(options)), worker_(run_on_main_loop) {}

int ShellApp::run(LaunchOptions options, char** argv) {
  // Lives until the process ends; the process exits without tearing it down.
  auto* shell = new ShellApp(std::move(options));
  shell->application_ = ObjectRef<GtkApplication>::adopt(
      gtk_application_new(std::string(kApplicationId).c_str(), G_APPLICATION_HANDLES_OPEN));
  GApplication* app = G_APPLICATION(shell->application_.get());
  g_signal_connect(app, "startup", G_CALLBACK(on_startup), shell);
  g_signal_connect(app, "activate", G_CALLBACK(on_activate), shell);
  g_signal_connect(app, "open", G_CALLBACK(on_open), shell);
  g_signal_connect(app, "shutdown", G_CALLBACK(on_shutdown), shell);

  if (shell->options_.automation) {
    // A session must drive its own instance, not hand its request to a running one.
    // The instance of the session before may still be ending: its name goes with it.
    (void)wait_until_name_is_free(std::string(kApplicationId), kPreviousInstanceLimit);
    g_autoptr(GError) error = nullptr;
    if (!g_application_register(app, nullptr, &error)) {
      std::fprintf(stderr, "не удалось запустить приложение: %s\n", error->message);
      return 101;
    }
    if (g_application_get_is_remote(app)) {
      std::fprintf(stderr,
                   "не удалось запустить приложение: TavorinPDF уже запущен в этом сеансе; "
                   "для управления через WebDriver нужен отдельный сеанс D-Bus\n");
      return 101;
    }
  }

  // GApplication sees only the program and the files: a second launch hands
  // the files to the running instance, which queues them for the page.
  std::vector<char*> forwarded{argv[0]};
  for (std::string& file : shell->options_.startup_files) forwarded.push_back(file.data());
  forwarded.push_back(nullptr);
  const int status = g_application_run(app, static_cast<int>(forwarded.size() - 1), forwarded.data());
  if (shell->restart_requested_) restart_process(app, argv);
  return status;
}

void ShellApp::on_startup(GApplication*, ShellApp* self) {
  // The icon the desktop file installs under the application's identifier.
  gtk_window_set_default_icon_name(std::string(kApplicationId).c_str());
  follow_desktop_appearance();
  self->web_context_ = create_web_context(*self);
}

void ShellApp::on_activate(GApplication*, ShellApp* self) {
  if (!self->started_) {
    self->start();
    return;
  }
  self->present_main_window();
}

void ShellApp::on_open(GApplication*, GFile** files, int count, const char*, ShellApp* self) {
  if (!self->started_) {
    // The files of the first launch: the setup step queues them from the command line.
    self->start();
    return;
  }
  std::vector<std::string> urls;
  for (int i = 0; i < count; ++i) {
    g_autofree char* uri = g_file_get_uri(files[i]);
    if (uri) urls.emplace_back(uri);
  }
  backend::hand_over_files(self->queue_.get(), *self, urls);
  self->present_main_window();
}

void ShellApp::on_shutdown(GApplication*, ShellApp* self) {
  for (const auto& window : self->windows_) window->save_state();
}

void ShellApp::start() {
  started_ = true;
  if (options_.automation) {
    // WebDriver asks for the windows; until then the application stays up without one.
    g_application_hold(G_APPLICATION(application_.get()));
    automation_hold_ = true;
    on_setup();
    return;
  }
  PageWindow& window = add_window(false);
  window.load_page();
  on_setup();
  window.present();
}

void ShellApp::on_setup() {
  backend::purge_picture_cache(backend::images_cache_dir());
  PrintFiles::remove_stale(g_get_tmp_dir(), options_.started);
  if (backend::selftest_mode()) {
    if (auto folder = app_data_dir()) (void)backend::append_diagnostic_line(*folder, backend::kStartLine);
    std::thread([this] {
      std::this_thread::sleep_for(kProbeDelay);
      g_idle_add(
          [](gpointer data) -> gboolean {
            static_cast<ShellApp*>(data)->probe_web_views();
            return G_SOURCE_REMOVE;
          },
          this);
    }).detach();
  }
  state_ = std::make_unique<backend::AppState>();
  queue_ = std::make_unique<backend::PendingFileQueue>();
  backend::queue_startup_files(*queue_, *this, options_.startup_files);
  // The page asks for these documents once it runs; they are read meanwhile.
  const std::vector<std::string> queued = *queue_->paths.lock();
  for (const std::string& path : queued) {
    if (backend::opens_early(path)) state_->early.start(path);
  }
  commands_ = backend::CommandContext{state_.get(), queue_.get(), this};
}

// Each window reports once its page has loaded: on a busy machine (or when
// WebDriver opens the window late) that can be after the probe's moment.
void ShellApp::probe_web_views() {
  probe_waits_for_window_ = windows_.empty();
  for (const auto& window : windows_) window->evaluate_when_loaded(std::string(kProbeScript));
}

void ShellApp::emit(std::string_view event, std::string_view payload_json) {
  run_on_main_loop([this, script = event_dispatch_script(event, payload_json)] {
    for (const auto& window : windows_) window->evaluate(script);
  });
}

PageWindow& ShellApp::add_window(bool controlled_by_automation) {
  windows_.push_back(std::make_unique<PageWindow>(*this, application_.get(), controlled_by_automation));
  if (std::exchange(probe_waits_for_window_, false))
    windows_.back()->evaluate_when_loaded(std::string(kProbeScript));
  return *windows_.back();
}

WebKitWebView* ShellApp::create_automation_window() {
  PageWindow& window = add_window(true);
  window.load_page();
  window.present();
  return window.view();
}

PageWindow* ShellApp::find_window(WebKitWebView* view) {
  for (const auto& window : windows_) {
    if (window->view() == view) return window.get();
  }
  return nullptr;
}

void ShellApp::forget_window(PageWindow* window) {
  auto found = std::find_if(windows_.begin(), windows_.end(),
                            [&](const auto& owned) { return owned.get() == window; });
  if (found != windows_.end()) windows_.erase(found);
  // Under automation, too, the application ends with its last window (as
  // WebDriver expects when a session closes it).
  if (windows_.empty() && automation_hold_) {
    automation_hold_ = false;
    g_application_release(G_APPLICATION(application_.get()));
  }
}

void ShellApp::present_main_window() {
  if (!windows_.empty()) windows_.front()->present();
}

void ShellApp::restart() {
  if (restart_requested_) return;
  restart_requested_ = true;
  for (const auto& window : windows_) window->save_state();
  g_application_quit(G_APPLICATION(application_.get()));
}

}  // namespace tavorin::shell
