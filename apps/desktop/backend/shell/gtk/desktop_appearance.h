// The page's light or dark appearance follows the desktop's: the web view
// reports "prefers-color-scheme: dark" when GTK prefers a dark theme, and
// GTK 3 itself does not read the desktop's colour-scheme setting.
#pragma once

namespace tavorin::shell {

// Sets GTK's dark-theme preference whenever the desktop asks for dark: its
// colour-scheme setting (GNOME's org.gnome.desktop.interface, or the desktop
// portal's org.freedesktop.appearance) says "prefer dark", the GTK theme is a
// dark variant, or the user's GTK settings already prefer dark; and follows
// changes of these while the application runs. Call once, after GTK started,
// on the main thread.
void follow_desktop_appearance();

}  // namespace tavorin::shell
