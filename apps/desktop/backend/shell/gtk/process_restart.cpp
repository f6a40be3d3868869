#include "gtk/process_restart.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/exit_cleanup.h"
#include "updater/updater.h"

namespace tavorin::shell {

void restart_process(GApplication* application, char** argv) {
  if (GDBusConnection* bus = g_application_get_dbus_connection(application)) {
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
  }
  std::vector<char*> arguments{argv[0]};
  for (char** argument = argv + 1; *argument; ++argument) {
    if ((*argument)[0] == '-') arguments.push_back(*argument);
  }
  arguments.push_back(nullptr);
  std::fflush(nullptr);
  // The new start replaces this process without its destructors: the print copies go now.
  remove_folders_for_exit();
  // After an update the installed path holds the new version; the running
  // file is the old one, already removed.
  const auto updated = installed_update_executable();
  ::execv(updated ? updated->c_str() : "/proc/self/exe", arguments.data());
  std::fprintf(stderr, "tavorin: the application could not start again: %s\n", std::strerror(errno));
}

}  // namespace tavorin::shell
