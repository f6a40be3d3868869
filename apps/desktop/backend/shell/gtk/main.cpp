// The process entry: the engine library's default location and the web
// view's way of painting are set before GTK starts any thread, then the
// application runs until its window closes. The process then ends at once,
// without tearing anything down: open documents and the engine are left to
// the operating system; only the private copies made for printing are
// removed first.
#include <gtk/gtk.h>
#include <time.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/exit_cleanup.h"
#include "core/page_painting.h"
#include "gtk/shell_app.h"
#include "platform/platform_values.h"
#include "startup/startup_files.h"

namespace {

// The engine library packaged with the application, unless the variable
// already names one (any value, the empty one included, is left alone).
void default_engine_location() {
  if (std::getenv("TAVORIN_PDFIUM_LIB") != nullptr) return;
  auto exe = tavorin::platform::executable_dir();
  if (!exe) return;
  std::error_code error;
  const auto library =
      std::filesystem::weakly_canonical(*exe / tavorin::platform::kResourceDirFromExecutable / "resources" /
                                            tavorin::platform::kPdfiumLibraryName,
                                        error);
  if (error || !std::filesystem::exists(library, error)) return;
  if (::setenv("TAVORIN_PDFIUM_LIB", library.c_str(), 1) != 0) {
    std::fprintf(stderr, "не удалось запустить приложение: TAVORIN_PDFIUM_LIB не задаётся\n");
    std::_Exit(101);
  }
}

}  // namespace

int main(int argc, char** argv) {
  tavorin::shell::LaunchOptions options;
  ::clock_gettime(CLOCK_REALTIME, &options.started);
  // Before any other thread: the private print copies go with the process
  // whichever way it ends (the end below skips every destructor).
  tavorin::shell::remove_folders_on_every_exit();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  for (const std::string& argument : arguments) {
    if (argument == "--automation") options.automation = true;
  }
  if (options.automation) options.automation_switches = tavorin::shell::read_automation_switches(arguments);
  options.startup_files = tavorin::backend::startup_file_args(arguments);

  default_engine_location();
  tavorin::shell::choose_page_painting();

  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr,
                 "не удалось запустить приложение: нет доступа к графическому сеансу "
                 "(DISPLAY или WAYLAND_DISPLAY не заданы или недоступны)\n");
    std::_Exit(101);
  }
  // GTK has set the locale from the environment; numbers stay in the C form.
  std::setlocale(LC_NUMERIC, "C");
  const int status = tavorin::shell::ShellApp::run(std::move(options), argv);
  tavorin::shell::remove_folders_for_exit();
  std::fflush(nullptr);
  std::_Exit(status);
}
