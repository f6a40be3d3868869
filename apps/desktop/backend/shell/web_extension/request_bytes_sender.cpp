// Large byte buffers of command requests, handed over beside the request:
// the page calls `__TAVORIN_SEND_BYTES__(bytes)` with a Uint8Array or an
// ArrayBuffer; the helper copies the bytes into a sealed anonymous memory
// file, sends its descriptor to the shell under a new number and answers
// that number at once. When the shell has mapped the bytes (or could not),
// the helper calls `__TAVORIN_BRIDGE__.bytesTaken(number, failure)`, the
// failure being empty on success; the page then sends its request naming
// the number. A buffer that cannot be copied throws, and the page sends
// its bytes in the request's body instead.
#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/request_bytes.h"
#include "gtk/object_ref.h"
#include "web_extension/page_context.h"

namespace tavorin::shell::helper {

namespace {

std::string reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// A sealed memory file holding `size` bytes from `data`, or -1 and why not.
int sealed_copy(const void* data, std::size_t size, std::string& failure) {
  const int fd = ::memfd_create("tavorin-request", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) {
    failure = reason("memfd_create");
    return -1;
  }
  const auto* from = static_cast<const char*>(data);
  std::size_t left = size;
  while (left > 0) {
    const ssize_t written = ::write(fd, from, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      failure = reason("write");
      ::close(fd);
      return -1;
    }
    from += written;
    left -= static_cast<std::size_t>(written);
  }
  if (::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    failure = reason("F_ADD_SEALS");
    ::close(fd);
    return -1;
  }
  return fd;
}

void report_taken(WebKitWebPage* page, std::uint64_t id, const std::string& failure) {
  JSCContext* context = page_context(page);
  if (!context) return;
  const auto bridge = ObjectRef<JSCValue>::adopt(jsc_context_get_value(context, "__TAVORIN_BRIDGE__"));
  if (!jsc_value_is_object(bridge.get())) return;
  const auto result = ObjectRef<JSCValue>::adopt(
      jsc_value_object_invoke_method(bridge.get(), "bytesTaken", G_TYPE_DOUBLE, static_cast<double>(id),
                                     G_TYPE_STRING, failure.c_str(), G_TYPE_NONE));
  jsc_context_clear_exception(context);
}

struct Sending {
  GWeakRef page;
  std::uint64_t id;
};

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  auto* sending = static_cast<Sending*>(data);
  g_autoptr(GError) error = nullptr;
  const auto reply = ObjectRef<WebKitUserMessage>::adopt(
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, &error));
  std::string failure;
  if (!reply) {
    failure = error ? error->message : "нет ответа";
  } else {
    GVariant* parameters = webkit_user_message_get_parameters(reply.get());
    failure = "непонятный ответ приложения";
    if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)"))) {
      const char* text = nullptr;
      g_variant_get(parameters, "(&s)", &text);
      failure = text ? text : "";
    }
  }
  if (auto* page = static_cast<WebKitWebPage*>(g_weak_ref_get(&sending->page))) {
    report_taken(page, sending->id, failure);
    g_object_unref(page);
  }
  g_weak_ref_clear(&sending->page);
  delete sending;
}

// The function's own data: the page it sends for.
struct Sender {
  GWeakRef page;
};

double send_bytes(JSCValue* bytes, gpointer data) {
  static std::uint64_t next_id = 0;
  auto* sender = static_cast<Sender*>(data);
  JSCContext* context = jsc_value_get_context(bytes);
  const void* start = nullptr;
  gsize size = 0;
  if (jsc_value_is_typed_array(bytes)) {
    start = jsc_value_typed_array_get_data(bytes, nullptr);
    size = jsc_value_typed_array_get_size(bytes);
  } else if (jsc_value_is_array_buffer(bytes)) {
    start = jsc_value_array_buffer_get_data(bytes, &size);
  } else {
    jsc_context_throw(context, "ожидались байты");
    return 0;
  }
  auto* page = static_cast<WebKitWebPage*>(g_weak_ref_get(&sender->page));
  if (!page) {
    jsc_context_throw(context, "страница уже закрыта");
    return 0;
  }
  std::string failure;
  const int fd = sealed_copy(start, size, failure);
  if (fd < 0) {
    g_object_unref(page);
    jsc_context_throw(context, failure.c_str());
    return 0;
  }
  const auto descriptors = ObjectRef<GUnixFDList>::adopt(g_unix_fd_list_new());
  g_autoptr(GError) error = nullptr;
  const bool appended = g_unix_fd_list_append(descriptors.get(), fd, &error) >= 0;  // keeps its own copy
  ::close(fd);
  if (!appended) {
    g_object_unref(page);
    jsc_context_throw(context, error ? error->message : "g_unix_fd_list_append");
    return 0;
  }
  const std::uint64_t id = ++next_id;
  // A floating message: sending it takes it over.
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list(
      kRequestBytesMessage, g_variant_new("(tt)", static_cast<guint64>(id), static_cast<guint64>(size)),
      descriptors.get());
  auto* sending = new Sending{{}, id};
  g_weak_ref_init(&sending->page, page);
  webkit_web_page_send_message_to_view(page, message, nullptr, on_reply, sending);
  g_object_unref(page);
  return static_cast<double>(id);
}

}  // namespace

void install_request_bytes_sender(JSCContext* context, WebKitWebPage* page) {
  auto* sender = new Sender{};
  g_weak_ref_init(&sender->page, page);
  const auto function = ObjectRef<JSCValue>::adopt(jsc_value_new_function(
      context, "__TAVORIN_SEND_BYTES__", G_CALLBACK(send_bytes), sender,
      [](gpointer data) {
        auto* owned = static_cast<Sender*>(data);
        g_weak_ref_clear(&owned->page);
        delete owned;
      },
      G_TYPE_DOUBLE, 1, JSC_TYPE_VALUE));
  jsc_context_set_value(context, "__TAVORIN_SEND_BYTES__", function.get());
}

}  // namespace tavorin::shell::helper
