/*
 * Puts an answer's bytes into a sealed anonymous memory file and sends its descriptor to the
 * view's web process in a WebKit user message. seal_raw_answer makes and fills the file, and
 * SealedAnswer owns the descriptor until it is dropped. hand_off_raw_answer numbers each delivery
 * and turns the helper's reply into that number or a reason, which it hands to the callback.
 */
#include "gtk/raw_handoff.h"

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "files/write_all_fd.h"
#include "gtk/object_ref.h"

namespace tavorin::shell {

namespace {

std::string reason(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

}  // namespace

// The moved-from object is left holding -1, so only one of the two ever closes the descriptor.
SealedAnswer::SealedAnswer(SealedAnswer&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

SealedAnswer& SealedAnswer::operator=(SealedAnswer&& other) noexcept {
  if (this != &other) {
    // The descriptor held before is closed before the other's is taken, so assignment leaks
    // nothing.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
  }
  return *this;
}

SealedAnswer::~SealedAnswer() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<SealedAnswer, std::string> seal_raw_answer(std::span<const std::uint8_t> bytes) {
  const int fd = ::memfd_create("tavorin-answer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return std::unexpected(reason("memfd_create", errno));
  // The file is owned before writing, so each failure return below closes it.
  SealedAnswer sealed(fd, bytes.size());
  if (auto written = pdf::write_all_fd(fd, bytes); !written) {
    return std::unexpected("write: " + written.error().message());
  }
  // Sealed, so the receiver can rely on the size and content it maps.
  if (::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    return std::unexpected(reason("F_ADD_SEALS", errno));
  }
  return sealed;
}

void hand_off_raw_answer(WebKitWebView* view, int fd, std::size_t size, HandoffDone done) {
  // Numbers deliveries across all calls; because of the pre-increment below, the first id is 1.
  static std::uint64_t next_id = 0;
  g_autoptr(GError) error = nullptr;
  const auto descriptors = ObjectRef<GUnixFDList>::adopt(g_unix_fd_list_new());
  // The list duplicates fd, so the caller's descriptor stays the caller's to close.
  const bool appended = g_unix_fd_list_append(descriptors.get(), fd, &error) >= 0;  // keeps its own copy
  if (!appended) {
    done(std::unexpected(std::string(error ? error->message : "g_unix_fd_list_append")));
    return;
  }
  const std::uint64_t id = ++next_id;
  // A floating message: sending it takes it over.
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list(
      kRawAnswerMessage, g_variant_new("(tt)", static_cast<guint64>(id), static_cast<guint64>(size)),
      descriptors.get());

  struct Pending {
    std::uint64_t id;
    HandoffDone done;
  };
  webkit_web_view_send_message_to_page(
      view, message, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // Takes back the Pending made with new below, freeing it on every return path.
        std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        g_autoptr(GError) failure = nullptr;
        const auto reply = ObjectRef<WebKitUserMessage>::adopt(
            webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, &failure));
        if (!reply) {
          pending->done(std::unexpected(std::string(failure ? failure->message : "нет ответа")));
          return;
        }
        GVariant* parameters = webkit_user_message_get_parameters(reply.get());
        // Kept as the reason when the reply has no (s) parameter.
        std::string why = "непонятный ответ помощника";
        if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)"))) {
          const char* text = nullptr;
          g_variant_get(parameters, "(&s)", &text);
          why = text ? text : "";
        }
        // An empty string from the helper means the page got the bytes; any other text becomes the
        // failure reason.
        if (why.empty()) {
          pending->done(pending->id);
        } else {
          pending->done(std::unexpected(std::move(why)));
        }
      },
      new Pending{id, std::move(done)});
}

}  // namespace tavorin::shell
