// The shell's helper inside the web process. It tells the page that large
// raw answers can come beside the request (`window.__TAVORIN_HANDOFF__`),
// and turns each delivered memory file into an ArrayBuffer for the page's
// bridge (`window.__TAVORIN_BRIDGE__.deliverRaw(number, buffer)`), replying
// to the shell whether the page got it; large request bytes go the other
// way (request_bytes_sender.cpp). It acts only for the main frame of the
// application's own page.
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "gtk/object_ref.h"
#include "web_extension/page_context.h"

namespace {

using tavorin::shell::ObjectRef;

constexpr const char* kRawAnswerMessage = "tavorin:raw-answer";
constexpr const char* kPageOriginPrefix = "tavorin://localhost/";

bool on_own_page(WebKitFrame* frame) {
  const char* uri = webkit_frame_get_uri(frame);
  return uri && g_str_has_prefix(uri, kPageOriginPrefix);
}

// The page's script context, kept on the page object for deliveries; a new
// document replaces it, one of another origin removes it.
constexpr const char* kPageContextKey = "tavorin-page-context";

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  if (!on_own_page(frame)) {
    g_object_set_data(G_OBJECT(page), kPageContextKey, nullptr);
    return;
  }
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  const auto yes = ObjectRef<JSCValue>::adopt(jsc_value_new_boolean(context, TRUE));
  jsc_context_set_value(context, "__TAVORIN_HANDOFF__", yes.get());
  // The page object keeps our reference to the context and drops it when
  // the entry is replaced or the page goes.
  g_object_set_data_full(G_OBJECT(page), kPageContextKey, context, g_object_unref);
  tavorin::shell::helper::install_request_bytes_sender(context, page);
}

// Copies the memory file into a new ArrayBuffer of the page (a buffer over
// foreign memory is not allowed by the script engine) and delivers it.
// Answers why it could not, or the empty text when the page has the bytes.
std::string deliver(WebKitWebPage* page, guint64 id, guint64 size, int fd) {
  JSCContext* context = tavorin::shell::helper::page_context(page);
  if (!context) return "страница приложения не загружена";
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::string("fstat: ") + std::strerror(errno);
  if (static_cast<guint64>(info.st_size) != size) return "размер переданного файла не совпадает с заявленным";
  void* mapped = nullptr;
  if (size > 0) {
    mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) return std::string("mmap: ") + std::strerror(errno);
  }
  std::string failure;
  const auto bridge = ObjectRef<JSCValue>::adopt(jsc_context_get_value(context, "__TAVORIN_BRIDGE__"));
  if (!jsc_value_is_object(bridge.get())) {
    failure = "мост страницы не установлен";
  } else {
    const auto constructor = ObjectRef<JSCValue>::adopt(jsc_context_get_value(context, "ArrayBuffer"));
    const auto buffer = ObjectRef<JSCValue>::adopt(
        jsc_value_constructor_call(constructor.get(), G_TYPE_DOUBLE, static_cast<double>(size), G_TYPE_NONE));
    gsize length = 0;
    void* target = buffer ? jsc_value_array_buffer_get_data(buffer.get(), &length) : nullptr;
    if (!target || length != size) {
      failure = "не удалось выделить память под ответ в странице";
    } else {
      if (size > 0) std::memcpy(target, mapped, size);
      const auto result = ObjectRef<JSCValue>::adopt(
          jsc_value_object_invoke_method(bridge.get(), "deliverRaw", G_TYPE_DOUBLE, static_cast<double>(id),
                                         JSC_TYPE_VALUE, buffer.get(), G_TYPE_NONE));
      if (JSCException* thrown = jsc_context_get_exception(context)) {
        failure = std::string("страница не приняла ответ: ") + jsc_exception_get_message(thrown);
      }
    }
    jsc_context_clear_exception(context);
  }
  if (mapped) ::munmap(mapped, size);
  return failure;
}

void reply(WebKitUserMessage* message, const std::string& failure) {
  // The new message's floating reference is taken by the reply.
  webkit_user_message_send_reply(
      message, webkit_user_message_new(kRawAnswerMessage, g_variant_new("(s)", failure.c_str())));
}

gboolean on_user_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (std::strcmp(webkit_user_message_get_name(message), kRawAnswerMessage) != 0) return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  GUnixFDList* descriptors = webkit_user_message_get_fd_list(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(tt)")) || !descriptors ||
      g_unix_fd_list_get_length(descriptors) != 1) {
    reply(message, "непонятное сообщение с ответом");
    return TRUE;
  }
  guint64 id = 0, size = 0;
  g_variant_get(parameters, "(tt)", &id, &size);
  g_autoptr(GError) error = nullptr;
  const int fd = g_unix_fd_list_get(descriptors, 0, &error);  // our own copy
  if (fd < 0) {
    reply(message, std::string("не получен файл ответа: ") + (error ? error->message : ""));
    return TRUE;
  }
  reply(message, deliver(page, id, size, fd));
  ::close(fd);
  return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_user_message), nullptr);
}

}  // namespace

namespace tavorin::shell::helper {

JSCContext* page_context(WebKitWebPage* page) {
  return static_cast<JSCContext*>(g_object_get_data(G_OBJECT(page), kPageContextKey));
}

}  // namespace tavorin::shell::helper

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
