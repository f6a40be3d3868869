#include "gtk/raw_handoff.h"

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <unistd.h>

#include "compose/save_document.h"

namespace tavorin::shell {

std::optional<std::uint64_t> hand_off_raw_answer(WebKitWebView* view, std::span<const std::uint8_t> bytes) {
  static std::uint64_t next_id = 0;
  const int fd = ::memfd_create("tavorin-answer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return std::nullopt;
  // Sealed, so the receiver can rely on the size and content it maps.
  if (!pdf::write_all_fd(fd, bytes) ||
      ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  GUnixFDList* descriptors = g_unix_fd_list_new();
  const bool appended = g_unix_fd_list_append(descriptors, fd, nullptr) >= 0;  // keeps its own copy
  ::close(fd);
  if (!appended) {
    g_object_unref(descriptors);
    return std::nullopt;
  }
  const std::uint64_t id = ++next_id;
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list(
      kRawAnswerMessage, g_variant_new("(tt)", static_cast<guint64>(id), static_cast<guint64>(bytes.size())),
      descriptors);
  g_object_unref(descriptors);
  webkit_web_view_send_message_to_page(view, message, nullptr, nullptr, nullptr);
  return id;
}

}  // namespace tavorin::shell
