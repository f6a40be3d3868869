#include "gtk/previous_instance.h"

#include <gio/gio.h>

namespace tavorin::shell {

namespace {

struct NameWait {
  bool owned = true;
  bool decided = false;  // the watcher has told once
  bool timed_out = false;
};

}  // namespace

bool wait_until_name_is_free(const std::string& name, std::chrono::milliseconds limit) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) return true;  // registering reports the missing bus itself

  // A context of its own: nothing else of the application runs meanwhile.
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  NameWait wait;
  const guint watch = g_bus_watch_name_on_connection(
      bus, name.c_str(), G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const char*, const char*, gpointer data) {
        auto* state = static_cast<NameWait*>(data);
        state->owned = true;
        state->decided = true;
      },
      [](GDBusConnection*, const char*, gpointer data) {
        auto* state = static_cast<NameWait*>(data);
        state->owned = false;
        state->decided = true;
      },
      &wait, nullptr);
  GSource* timeout = g_timeout_source_new(static_cast<guint>(limit.count()));
  g_source_set_callback(
      timeout,
      [](gpointer data) -> gboolean {
        static_cast<NameWait*>(data)->timed_out = true;
        return G_SOURCE_REMOVE;
      },
      &wait, nullptr);
  g_source_attach(timeout, context);
  while (!wait.timed_out && (!wait.decided || wait.owned)) g_main_context_iteration(context, TRUE);
  g_source_destroy(timeout);
  g_source_unref(timeout);
  g_bus_unwatch_name(watch);
  g_main_context_pop_thread_default(context);
  // The watcher's last call may still be queued here; it uses nothing once unwatched.
  while (g_main_context_pending(context)) g_main_context_iteration(context, FALSE);
  g_main_context_unref(context);
  return !wait.owned;
}

}  // namespace tavorin::shell
