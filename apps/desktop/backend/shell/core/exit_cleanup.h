// Private folders that must not outlive the process (the copies of
// documents handed to printing): removed on every way out that can still
// run code. The process ends through std::_Exit, skipping destructors, and
// a signal or a crash ends it without any clean-up of its own, so the
// folders are kept in a fixed table that the exit paths and the signal
// handlers read without allocating or locking. A process killed outright
// (SIGKILL, power loss) leaves them for the next start to clear.
#pragma once

#include <string_view>

namespace tavorin::shell {

// Registers `folder`, which the caller holds open as `folder_fd`, for
// removal at exit; answers the slot to forget it by, or -1 when the table
// is full (the folder then goes only by the ordinary road).
int remember_folder_for_exit(int folder_fd, std::string_view folder);

// Takes the folder of `slot` off the table; -1 is ignored.
void forget_folder_for_exit(int slot);

// Empties and removes every registered folder (files, and empty folders
// inside it). Async-signal-safe, so a signal handler may call it; on the
// ordinary road it is called just before the process ends or replaces
// itself.
void remove_folders_for_exit() noexcept;

// Installs the exit paths: the termination signals (SIGTERM, SIGINT,
// SIGHUP, SIGQUIT) and the faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) whose action is still the default remove the folders and then
// take their default course; exit() removes them too. Call once, early in
// the process's entry, before other threads start.
void remove_folders_on_every_exit();

}  // namespace tavorin::shell
