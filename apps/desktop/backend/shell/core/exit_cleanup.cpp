#include "core/exit_cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tavorin::shell {

namespace {

enum SlotState : int { kFree = 0, kFilling = 1, kReady = 2 };

struct Slot {
  std::atomic<int> state{kFree};
  int fd = -1;
  char path[PATH_MAX] = {};
};

// A handful of print jobs at once is plenty; more go by the ordinary road only.
constexpr std::size_t kSlots = 64;
std::array<Slot, kSlots> slots;

// The layout of one entry getdents64 fills in (linux_dirent64).
struct DirectoryEntry {
  std::uint64_t inode;
  std::int64_t offset;
  unsigned short length;
  unsigned char type;
  char name[1];
};

// Removes what the folder open as `fd` holds: files, and folders that are
// empty. Only system calls: safe in a signal handler.
void empty_folder(int fd) noexcept {
  alignas(8) char buffer[4096];
  // Removing entries moves the others: read again from the start until a
  // pass removes nothing.
  for (int pass = 0; pass < 64; ++pass) {
    if (::lseek(fd, 0, SEEK_SET) != 0) return;
    bool removed = false;
    for (;;) {
      const long got = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
      if (got <= 0) break;
      for (long at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const DirectoryEntry*>(buffer + at);
        at += entry->length;
        const char* name = entry->name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        if (::unlinkat(fd, name, 0) == 0 || ::unlinkat(fd, name, AT_REMOVEDIR) == 0) removed = true;
      }
    }
    if (!removed) return;
  }
}

void on_fatal_signal(int signal_number) {
  const int saved = errno;
  remove_folders_for_exit();
  errno = saved;
  // The handler was installed to run once: the signal, raised again (or
  // the fault, met again on return), now takes its default course.
  ::raise(signal_number);
}

}  // namespace

int remember_folder_for_exit(int folder_fd, std::string_view folder) {
  if (folder_fd < 0 || folder.size() >= PATH_MAX) return -1;
  for (std::size_t i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
    slots[i].fd = folder_fd;
    std::memcpy(slots[i].path, folder.data(), folder.size());
    slots[i].path[folder.size()] = '\0';
    slots[i].state.store(kReady);
    return static_cast<int>(i);
  }
  return -1;
}

void forget_folder_for_exit(int slot) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= kSlots) return;
  slots[slot].state.store(kFree);
}

void remove_folders_for_exit() noexcept {
  for (Slot& slot : slots) {
    int expected = kReady;
    if (!slot.state.compare_exchange_strong(expected, kFilling)) continue;
    empty_folder(slot.fd);
    ::rmdir(slot.path);
    slot.state.store(kFree);
  }
}

void remove_folders_on_every_exit() {
  static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGSEGV,
                                     SIGBUS,  SIGFPE, SIGILL, SIGABRT};
  for (const int signal_number : kSignals) {
    struct sigaction current {};
    // A signal someone else already handles or ignores is left to them.
    if (::sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    ::sigaction(signal_number, &action, nullptr);
  }
  std::atexit([] { remove_folders_for_exit(); });
}

}  // namespace tavorin::shell
