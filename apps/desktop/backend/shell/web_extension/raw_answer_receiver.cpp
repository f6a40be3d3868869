// The shell's helper inside the web process. It tells the page that large
// raw answers can come beside the request (`window.__TAVORIN_HANDOFF__`),
// and reads each delivered memory file into an ArrayBuffer for the page's
// bridge (`window.__TAVORIN_BRIDGE__.deliverRaw(number, buffer)`), replying
// to the shell whether the page got it; large request bytes go the other
// way (request_bytes_sender.cpp). It acts only for the main frame of the
// application's own page.
#include <gio/gunixfdlist.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "core/spare_shelf.h"
#include "gtk/object_ref.h"
#include "web_extension/answer_mappings.h"
#include "web_extension/page_context.h"

namespace {

using tavorin::shell::ObjectRef;
using tavorin::shell::SpareShelf;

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

// An ArrayBuffer of the page's, and where its bytes are.
struct PageBuffer {
  ObjectRef<JSCValue> buffer;
  std::uint8_t* data = nullptr;
};

// A buffer the page kept for the next delivery of `size` bytes (its
// bridge's `answerBuffer`), or nothing.
std::optional<PageBuffer> kept_page_buffer(JSCContext* context, guint64 size) {
  const auto bridge = ObjectRef<JSCValue>::adopt(jsc_context_get_value(context, "__TAVORIN_BRIDGE__"));
  if (!jsc_value_is_object(bridge.get()) || !jsc_value_object_has_property(bridge.get(), "answerBuffer"))
    return std::nullopt;
  auto kept = ObjectRef<JSCValue>::adopt(jsc_value_object_invoke_method(
      bridge.get(), "answerBuffer", G_TYPE_DOUBLE, static_cast<double>(size), G_TYPE_NONE));
  jsc_context_clear_exception(context);
  if (!kept || !jsc_value_is_array_buffer(kept.get())) return std::nullopt;
  gsize length = 0;
  void* data = jsc_value_array_buffer_get_data(kept.get(), &length);
  if (length != size || (!data && size > 0)) return std::nullopt;
  return PageBuffer{std::move(kept), static_cast<std::uint8_t*>(data)};
}

std::optional<PageBuffer> new_page_buffer(JSCContext* context, guint64 size) {
  const auto constructor = ObjectRef<JSCValue>::adopt(jsc_context_get_value(context, "ArrayBuffer"));
  auto buffer = ObjectRef<JSCValue>::adopt(
      jsc_value_constructor_call(constructor.get(), G_TYPE_DOUBLE, static_cast<double>(size), G_TYPE_NONE));
  gsize length = 0;
  void* data = buffer ? jsc_value_array_buffer_get_data(buffer.get(), &length) : nullptr;
  jsc_context_clear_exception(context);
  if ((!data && size > 0) || length != size) return std::nullopt;
  return PageBuffer{std::move(buffer), static_cast<std::uint8_t*>(data)};
}

// Answers from this size on (page pictures, not thumbnails) are read into a
// spare buffer when one of their size is ready (core/spare_shelf.h): the
// memory of a buffer just made is mapped page by page while it is filled,
// which costs a picture more than its copy. After each, a new spare of its
// size is made and written through on a worker while nothing waits.
constexpr guint64 kSpareMinimumBytes = 1024 * 1024;

// The page thread's spare: one, for the picture asked while the page has
// given back none of its own (a jump far away).
SpareShelf<PageBuffer>& spares() {
  static SpareShelf<PageBuffer> shelf(1);
  return shelf;
}

// A spare being written through; it holds the buffer until it is shelved.
struct SpareInMaking {
  ObjectRef<JSCContext> context;
  PageBuffer spare;
  guint64 size = 0;
};
bool spare_in_making = false;

void write_through(GTask* task, gpointer, gpointer data, GCancellable*) {
  const auto* making = static_cast<SpareInMaking*>(data);
  // Zeros over zeros: the buffer reads the same, and its memory is mapped.
  std::memset(making->spare.data, 0, making->size);
  g_task_return_boolean(task, TRUE);
}

void shelve(GObject*, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<SpareInMaking> making(static_cast<SpareInMaking*>(data));
  (void)g_task_propagate_boolean(G_TASK(result), nullptr);
  spare_in_making = false;
  spares().put(making->context.get(), making->size, std::move(making->spare));
}

// A spare of `size` bytes for the page's next answer of that size, unless
// one is being made or enough are kept.
void make_spare(JSCContext* context, guint64 size) {
  if (size < kSpareMinimumBytes || spare_in_making || !spares().wants(context, size)) return;
  auto spare = new_page_buffer(context, size);
  if (!spare) return;
  auto* making = new SpareInMaking{ObjectRef<JSCContext>::share(context), std::move(*spare), size};
  spare_in_making = true;
  const auto task = ObjectRef<GTask>::adopt(g_task_new(nullptr, nullptr, shelve, making));
  g_task_set_task_data(task.get(), making, nullptr);
  g_task_run_in_thread(task.get(), write_through);
}

// One delivery under way. The page's ArrayBuffer is one the page gave back
// from an earlier picture of the same size, or a spare, or a new one. A new
// one is filled from the memory file on a worker thread, so the page's own
// thread does not spend a frame or more mapping and copying a page picture
// (megabytes) when it arrives; one whose memory is in use already is filled
// at once. A buffer over the file's memory itself is not made, as the script
// engine then drops a protection of its heap for the whole process. The
// buffer reaches no script before it is full: only this delivery holds it
// until then.
struct Delivery {
  ObjectRef<WebKitWebPage> page;
  ObjectRef<WebKitUserMessage> message;
  ObjectRef<JSCContext> context;
  ObjectRef<JSCValue> buffer;
  std::uint8_t* target = nullptr;
  guint64 id = 0;
  guint64 size = 0;
  int fd = -1;
  std::string failure;  // why the worker could not read the file

  Delivery() = default;
  Delivery(const Delivery&) = delete;
  Delivery& operator=(const Delivery&) = delete;
  ~Delivery() {
    if (fd >= 0) ::close(fd);
  }
};

void reply(WebKitUserMessage* message, const std::string& failure) {
  // The new message's floating reference is taken by the reply.
  webkit_user_message_send_reply(
      message, webkit_user_message_new(kRawAnswerMessage, g_variant_new("(s)", failure.c_str())));
}

// Reads the whole file into the buffer; the empty text when done.
std::string read_all(int fd, std::uint8_t* target, guint64 size) {
  guint64 done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd, target + done, size - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::string("read: ") + std::strerror(errno);
    if (got == 0) return "файл ответа короче заявленного";
    done += static_cast<guint64>(got);
  }
  return {};
}

void fill(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* delivery = static_cast<Delivery*>(data);
  delivery->failure = read_all(delivery->fd, delivery->target, delivery->size);
  g_task_return_boolean(task, TRUE);
}

// Gives the full buffer to the page's bridge (page thread); answers why it
// could not, or the empty text when the page has the bytes.
std::string hand_to_page(const Delivery& delivery) {
  JSCContext* context = delivery.context.get();
  // A page loaded again meanwhile is another script context: the buffer is not its own.
  if (tavorin::shell::helper::page_context(delivery.page.get()) != context)
    return "страница приложения не загружена";
  std::string failure;
  const auto bridge = ObjectRef<JSCValue>::adopt(jsc_context_get_value(context, "__TAVORIN_BRIDGE__"));
  if (!jsc_value_is_object(bridge.get())) {
    failure = "мост страницы не установлен";
  } else {
    const auto result = ObjectRef<JSCValue>::adopt(jsc_value_object_invoke_method(
        bridge.get(), "deliverRaw", G_TYPE_DOUBLE, static_cast<double>(delivery.id), JSC_TYPE_VALUE,
        delivery.buffer.get(), G_TYPE_NONE));
    if (JSCException* thrown = jsc_context_get_exception(context)) {
      failure = std::string("страница не приняла ответ: ") + jsc_exception_get_message(thrown);
    }
  }
  jsc_context_clear_exception(context);
  return failure;
}

// Hands the filled buffer to the page and replies (page thread).
void finish(const Delivery& delivery) {
  const std::string failure = delivery.failure.empty() ? hand_to_page(delivery) : delivery.failure;
  reply(delivery.message.get(), failure);
  if (failure.empty()) make_spare(delivery.context.get(), delivery.size);
}

void filled(GObject*, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<Delivery> delivery(static_cast<Delivery*>(data));
  (void)g_task_propagate_boolean(G_TASK(result), nullptr);
  finish(*delivery);
}

// Checks the file, takes a buffer for it (see Delivery) and fills it; the
// reply goes once the page has the bytes. Answers why it could not start,
// or the empty text when the delivery is done or under way.
std::string start_delivery(WebKitWebPage* page, WebKitUserMessage* message, guint64 id, guint64 size,
                           int fd) {
  auto delivery = std::make_unique<Delivery>();
  delivery->fd = fd;
  JSCContext* context = tavorin::shell::helper::page_context(page);
  if (!context) return "страница приложения не загружена";
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::string("fstat: ") + std::strerror(errno);
  if (static_cast<guint64>(info.st_size) != size) return "размер переданного файла не совпадает с заявленным";
  auto buffer = kept_page_buffer(context, size);
  if (!buffer && size >= kSpareMinimumBytes) buffer = spares().take(context, size);
  const bool in_use = buffer.has_value();  // its memory is mapped
  if (!buffer) buffer = new_page_buffer(context, size);
  if (!buffer) return "не удалось выделить память под ответ в странице";
  delivery->page = ObjectRef<WebKitWebPage>::share(page);
  delivery->message = ObjectRef<WebKitUserMessage>::share(message);
  delivery->context = ObjectRef<JSCContext>::share(context);
  delivery->buffer = std::move(buffer->buffer);
  delivery->target = buffer->data;
  delivery->id = id;
  delivery->size = size;
  // Into memory in use, from a file mapped before, the copy takes a
  // millisecond or two: less than the trips to a worker and back to a busy
  // page thread.
  static tavorin::shell::helper::AnswerMappings mappings(8, 64 * 1024 * 1024);
  if (const std::uint8_t* bytes = in_use ? mappings.bytes(fd, size) : nullptr) {
    std::memcpy(delivery->target, bytes, size);
    finish(*delivery);
    return {};
  }
  Delivery* data = delivery.release();
  const auto task = ObjectRef<GTask>::adopt(g_task_new(nullptr, nullptr, filled, data));
  g_task_set_task_data(task.get(), data, nullptr);
  g_task_run_in_thread(task.get(), fill);
  return {};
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
  const int fd = g_unix_fd_list_get(descriptors, 0, &error);  // our own copy, closed with the delivery
  if (fd < 0) {
    reply(message, std::string("не получен файл ответа: ") + (error ? error->message : ""));
    return TRUE;
  }
  if (const std::string failure = start_delivery(page, message, id, size, fd); !failure.empty()) {
    reply(message, failure);
  }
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
