/*
 * Keeps GTK's "prefer dark theme" flag in step with the desktop. Four sources count: the flag as
 * GTK held it at start, GNOME's color-scheme key, the portal's color-scheme setting, and a dark
 * variant in the theme name. follow_desktop_appearance builds one DesktopAppearance that every
 * callback shares. It connects GNOME's key and the theme name to apply, and asks for the portal
 * proxy without waiting. Once the proxy arrives, ReadOne (or Read) fills portal_prefers_dark and
 * SettingChanged keeps it current. apply ORs the sources and writes the flag only when it differs.
 */
#include "gtk/desktop_appearance.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

#include "gtk/object_ref.h"

namespace tavorin::shell {

namespace {

// The portal's colour-scheme values.
constexpr guint32 kPortalPreferDark = 1;

struct DesktopAppearance {
  GtkSettings* gtk = nullptr;  // the default settings, owned by GTK
  ObjectRef<GSettings> gnome;  // null when the schema or its key is not installed
  ObjectRef<GDBusProxy> portal;
  // Read once before apply first runs; reading the flag later would pick up apply's own writes as
  // the user's choice and keep dark on for good.
  bool user_prefers_dark = false;  // the preference GTK read before we touched it
  bool portal_prefers_dark = false;
};

// Case-insensitive suffix test: "Adwaita-dark" and "Adwaita:dark" count as dark, while "Adwaita"
// and a null name do not.
bool is_dark_theme_name(const char* name) {
  if (!name) return false;
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(g_ascii_tolower(c));
  return lower.ends_with("-dark") || lower.ends_with(":dark");
}

bool theme_is_dark(GtkSettings* gtk) {
  g_autofree gchar* name = nullptr;
  g_object_get(gtk, "gtk-theme-name", &name, nullptr);
  // GTK_THEME is checked as well because the environment variable can name a theme different from
  // the settings property.
  return is_dark_theme_name(name) || is_dark_theme_name(std::getenv("GTK_THEME"));
}

bool gnome_prefers_dark(GSettings* gnome) {
  if (!gnome) return false;
  g_autofree gchar* scheme = g_settings_get_string(gnome, "color-scheme");
  return g_strcmp0(scheme, "prefer-dark") == 0;
}

void apply(DesktopAppearance* self) {
  // Any one source saying dark is enough; no source can force light over another's dark.
  const gboolean dark = self->user_prefers_dark || self->portal_prefers_dark ||
                        gnome_prefers_dark(self->gnome.get()) || theme_is_dark(self->gtk);
  gboolean current = FALSE;
  g_object_get(self->gtk, "gtk-application-prefer-dark-theme", &current, nullptr);
  // Writes only on a real change, so the repeated calls from the change signals leave an unchanged
  // flag alone.
  if (current != dark) g_object_set(self->gtk, "gtk-application-prefer-dark-theme", dark, nullptr);
}

ObjectRef<GSettings> gnome_interface_settings() {
  // A missing schema or key gives null rather than calling g_settings_new, which aborts the
  // process for a schema that is not installed.
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return {};
  g_autoptr(GSettingsSchema) schema =
      g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
  if (!schema || !g_settings_schema_has_key(schema, "color-scheme")) return {};
  return ObjectRef<GSettings>::adopt(g_settings_new_full(schema, nullptr, nullptr));
}

// The portal answers a variant holding the value (ReadOne), or, from older
// portals (Read), a variant holding a variant holding it.
void take_portal_value(DesktopAppearance* self, GVariant* value) {
  if (!value) return;
  // Unwraps nested variants one level per call until a plain value remains.
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
    g_autoptr(GVariant) inner = g_variant_get_variant(value);
    take_portal_value(self, inner);
    return;
  }
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) {
    // Only the prefer-dark value sets the flag; any other uint32 clears it, and the change is
    // applied at once.
    self->portal_prefers_dark = g_variant_get_uint32(value) == kPortalPreferDark;
    apply(self);
  }
}

void read_portal(DesktopAppearance* self, const char* method);

void on_portal_read(GObject* proxy, GAsyncResult* result, gpointer data) {
  auto* self = static_cast<DesktopAppearance*>(data);
  g_autoptr(GError) error = nullptr;
  // A failed call other than an unknown method leaves portal_prefers_dark false.
  g_autoptr(GVariant) reply = g_dbus_proxy_call_finish(G_DBUS_PROXY(proxy), result, &error);
  if (!reply) {
    // Portals older than ReadOne know only Read; without a portal the other sources decide.
    if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD)) read_portal(self, "Read");
    return;
  }
  g_autoptr(GVariant) value = nullptr;
  // Both methods reply with a single "v"; take_portal_value handles the extra nesting that Read
  // adds.
  g_variant_get(reply, "(v)", &value);
  take_portal_value(self, value);
}

void on_portal_signal(GDBusProxy*, const char*, const char* signal, GVariant* parameters, gpointer data) {
  // The type is checked first so that g_variant_get below is only given the layout it expects.
  if (g_strcmp0(signal, "SettingChanged") != 0 || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)")))
    return;
  const char* space = nullptr;
  const char* key = nullptr;
  g_autoptr(GVariant) value = nullptr;
  g_variant_get(parameters, "(&s&sv)", &space, &key, &value);
  // The portal sends changes of all settings on this signal; only the appearance colour-scheme is
  // taken.
  if (g_strcmp0(space, "org.freedesktop.appearance") == 0 && g_strcmp0(key, "color-scheme") == 0) {
    take_portal_value(static_cast<DesktopAppearance*>(data), value);
  }
}

void read_portal(DesktopAppearance* self, const char* method) {
  g_dbus_proxy_call(self->portal.get(), method,
                    g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"),
                    G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_portal_read, self);
}

void on_portal_proxy(GObject*, GAsyncResult* result, gpointer data) {
  auto* self = static_cast<DesktopAppearance*>(data);
  // Without a session bus or portal the proxy is null, and the portal never counts.
  self->portal = ObjectRef<GDBusProxy>::adopt(g_dbus_proxy_new_for_bus_finish(result, nullptr));
  if (!self->portal) return;
  // The signal is connected before the first read, so a change that arrives after the read is
  // still seen.
  g_signal_connect(self->portal.get(), "g-signal", G_CALLBACK(on_portal_signal), self);
  read_portal(self, "ReadOne");
}

}  // namespace

void follow_desktop_appearance() {
  GtkSettings* gtk = gtk_settings_get_default();
  if (!gtk) return;
  // Lives as long as the process, which ends without tearing it down.
  auto* self = new DesktopAppearance{};
  self->gtk = gtk;
  gboolean user_dark = FALSE;
  g_object_get(gtk, "gtk-application-prefer-dark-theme", &user_dark, nullptr);
  self->user_prefers_dark = user_dark;

  self->gnome = gnome_interface_settings();
  if (self->gnome) {
    // Swapped, so apply receives self as its only argument.
    g_signal_connect_swapped(self->gnome.get(), "changed::color-scheme", G_CALLBACK(apply), self);
  }
  g_signal_connect_swapped(gtk, "notify::gtk-theme-name", G_CALLBACK(apply), self);
  // Asked without waiting: a desktop without the portal must not slow the start.
  g_dbus_proxy_new_for_bus(G_BUS_TYPE_SESSION, G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES, nullptr,
                           "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                           "org.freedesktop.portal.Settings", nullptr, on_portal_proxy, self);
  // Applied at once from the sources already known; the portal's answer re-applies when it
  // arrives.
  apply(self);
}

}  // namespace tavorin::shell
