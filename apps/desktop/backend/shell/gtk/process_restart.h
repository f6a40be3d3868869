// The restart the page asks for after an update: once the event loop has
// ended, the process lets go of the application's name on the session bus
// (so the new start becomes the running instance, not a second launch) and
// replaces itself with a new start of the program (the installed path after an
// update), keeping its options but not the files it was started with.
#pragma once

#include <gio/gio.h>

namespace tavorin::shell {

// Returns only when the new start could not be made (the reason is printed).
void restart_process(GApplication* application, char** argv);

}  // namespace tavorin::shell
