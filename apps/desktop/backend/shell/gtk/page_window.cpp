/*
 * Runs the main window that wraps one web view. It restores and saves the window's size, position
 * and maximized state under its label, passes file drops and queued scripts to the page, and takes
 * in request bytes the page sends as sealed file descriptors. A close first asks the page's
 * close-request script while a 5-second timer runs; whichever ends first clears the other in
 * finish_close_question, and close_now then saves the state and destroys the window. page_alive_
 * and page_loaded_ follow the page's load; when the web process crashes, pending bytes and lent
 * files are dropped and the page is loaded again unless the window is closing.
 */
#include "gtk/page_window.h"

#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/app_config.h"
#include "core/page_script.h"
#include "gtk/file_drop.h"
#include "gtk/page_view.h"
#include "gtk/shell_app.h"
#include "identity/app_folders.h"

namespace tavorin::shell {

namespace {

// How long the page has to answer a close request before the window closes
// anyway (a page that hangs must not keep the window open).
constexpr guint kCloseAnswerTimeoutMs = 5000;

// An empty path, meaning there is no application-support folder, makes both restore_state and
// save_state do nothing.
std::filesystem::path window_state_path() {
  auto folder = platform::application_support_dir();
  if (!folder) return {};
  return *folder / kWindowStateFileName;
}

std::vector<MonitorArea> current_monitors(GtkWindow* window) {
  std::vector<MonitorArea> monitors;
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  // The rectangle of each monitor, which position_reachable uses to decide whether a saved
  // position is still on a screen.
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkRectangle area;
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &area);
    monitors.push_back({area.x, area.y, area.width, area.height});
  }
  return monitors;
}

}  // namespace

PageWindow::PageWindow(ShellApp& shell, GtkApplication* application, bool controlled_by_automation)
    : shell_(shell) {
  window_ = GTK_WINDOW(gtk_application_window_new(application));
  gtk_window_set_title(window_, std::string(kProductName).c_str());
  GdkGeometry limits{};
  limits.min_width = kWindowMinWidth;
  limits.min_height = kWindowMinHeight;
  gtk_window_set_geometry_hints(window_, nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_default_size(window_, kWindowWidth, kWindowHeight);
  gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  // Runs after the centered default is set: a reachable saved position overrides
  // GTK_WIN_POS_CENTER, while an unreachable one leaves the window centered and its x and y
  // cleared.
  restore_state();

  view_ = create_page_view(shell.web_context(), controlled_by_automation);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  // A file drop reaches the page as a dispatched drag-drop event, evaluated at once rather than
  // queued until the page has loaded.
  file_drop_ = std::make_unique<FileDrop>(view_, [this](const std::string& payload) {
    evaluate(event_dispatch_script(kDragDropEvent, payload));
  });

  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
  g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  g_signal_connect(view_, "user-message-received", G_CALLBACK(on_user_message), this);
  g_signal_connect(view_, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, PageWindow* self) {
                     // COMMITTED marks a live page for on_delete; FINISHED runs the scripts queued
                     // by evaluate_when_loaded, emptying the queue before it runs them.
                     if (event == WEBKIT_LOAD_COMMITTED) self->page_alive_ = true;
                     if (event == WEBKIT_LOAD_FINISHED) {
                       self->page_loaded_ = true;
                       for (const auto& script : std::exchange(self->after_load_, {})) self->evaluate(script);
                     }
                   }),
                   this);
}

// Cancelling makes a pending on_close_answer return early on CANCELLED instead of using this
// object, and removing the source keeps on_close_timeout from running on it.
PageWindow::~PageWindow() {
  if (close_question_) g_cancellable_cancel(close_question_.get());
  if (close_timeout_) g_source_remove(close_timeout_);
}

std::string_view PageWindow::label() const { return kMainWindowLabel; }

void PageWindow::restore_state() {
  const auto path = window_state_path();
  if (path.empty()) return;
  const WindowStates saved = read_window_state_file(path);
  const auto found = saved.find(label());
  if (found == saved.end()) return;
  state_ = found->second;
  // restored_size keeps the saved size from going below the window's minimum width and height.
  const auto [width, height] = restored_size(state_, kWindowMinWidth, kWindowMinHeight);
  gtk_window_set_default_size(window_, width, height);
  if (position_reachable(state_, current_monitors(window_))) {
    gtk_window_set_position(window_, GTK_WIN_POS_NONE);
    gtk_window_move(window_, *state_.x, *state_.y);
  } else {
    state_.x.reset();
    state_.y.reset();
  }
  // state_ still holds the normal size, because on_configure leaves it alone while the window is
  // maximized.
  if (state_.maximized) gtk_window_maximize(window_);
}

void PageWindow::save_state() const {
  const auto path = window_state_path();
  // A non-positive width means no geometry has been recorded, so nothing is written and the file's
  // existing entry stays.
  if (path.empty() || state_.width <= 0) return;
  // The whole file is read and only this label's entry is replaced, so entries for other labels
  // are kept.
  WindowStates states = read_window_state_file(path);
  states[std::string(label())] = state_;
  if (auto written = write_window_state_file(path, states); !written) {
    g_printerr("tavorin: the window state was not saved: %s\n", written.error().message().c_str());
  }
}

gboolean PageWindow::on_configure(GtkWidget*, GdkEventConfigure*, PageWindow* self) {
  // Only the normal geometry is kept, so a maximized window comes back to
  // its former size when it is restored.
  if (!self->state_.maximized) {
    int width = 0, height = 0, x = 0, y = 0;
    gtk_window_get_size(self->window_, &width, &height);
    gtk_window_get_position(self->window_, &x, &y);
    self->state_.width = width;
    self->state_.height = height;
    self->state_.x = x;
    self->state_.y = y;
  }
  return FALSE;
}

gboolean PageWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, PageWindow* self) {
  if (event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) {
    // Updated only when the maximized bit itself changed; other state changes leave the flag
    // alone.
    self->state_.maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  }
  return FALSE;
}

void PageWindow::load_page() { webkit_web_view_load_uri(view_, std::string(kPageEntry).c_str()); }

void PageWindow::present() {
  gtk_widget_show_all(GTK_WIDGET(window_));
  gtk_window_present(window_);
}

void PageWindow::set_title(std::string_view title) {
  gtk_window_set_title(window_, std::string(title).c_str());
}

void PageWindow::evaluate(const std::string& script) const {
  // No callback is given, so the script's result and any error it raises are discarded.
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

void PageWindow::evaluate_when_loaded(std::string script) {
  // Before the first LOAD_FINISHED the script is queued; after it, the script runs at once.
  if (page_loaded_) {
    evaluate(script);
  } else {
    after_load_.push_back(std::move(script));
  }
}

void PageWindow::close_now() {
  // closing_ keeps this to a single run, since a view "close", a close answer and the close timer
  // can each call it.
  if (closing_) return;
  closing_ = true;
  save_state();
  gtk_widget_destroy(GTK_WIDGET(window_));
}

gboolean PageWindow::on_delete(GtkWidget*, GdkEvent*, PageWindow* self) {
  if (self->closing_) return FALSE;
  if (self->close_question_) return TRUE;  // already asking; a second click changes nothing
  // Before any commit, or after the web process has ended, there is no page to ask, so the window
  // closes at once.
  if (!self->page_alive_) {
    self->close_now();
    return TRUE;
  }
  self->ask_page_before_closing();
  return TRUE;
}

void PageWindow::ask_page_before_closing() {
  // A new cancellable for each question lets the timer, or the window's destruction, abandon the
  // pending call.
  close_question_ = ObjectRef<GCancellable>::adopt(g_cancellable_new());
  webkit_web_view_call_async_javascript_function(
      view_, kCloseRequestScript.data(), static_cast<gssize>(kCloseRequestScript.size()), nullptr, nullptr,
      nullptr, close_question_.get(), on_close_answer, this);
  // close_timeout_ doubles as the flag for a pending timer; 0 means there is none.
  close_timeout_ = g_timeout_add(kCloseAnswerTimeoutMs, on_close_timeout, this);
}

void PageWindow::on_close_answer(GObject* source, GAsyncResult* result, gpointer data) {
  g_autoptr(GError) error = nullptr;
  const auto value = ObjectRef<JSCValue>::adopt(
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error));
  // The window went away, or the timeout already closed it.
  if (error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  auto* self = static_cast<PageWindow*>(data);
  // A page without the bridge, or one that failed to answer, lets the window close.
  const bool may_close = !value || !jsc_value_is_boolean(value.get()) || jsc_value_to_boolean(value.get());
  self->finish_close_question(may_close);
}

gboolean PageWindow::on_close_timeout(gpointer data) {
  auto* self = static_cast<PageWindow*>(data);
  // Cleared first so finish_close_question does not remove the source that is already ending by
  // returning G_SOURCE_REMOVE.
  self->close_timeout_ = 0;
  self->finish_close_question(true);
  return G_SOURCE_REMOVE;
}

void PageWindow::finish_close_question(bool may_close) {
  // Whichever side finishes first clears the other, and resetting close_question_ lets on_delete
  // ask again after the page has refused.
  if (close_timeout_) {
    g_source_remove(close_timeout_);
    close_timeout_ = 0;
  }
  if (close_question_) {
    g_cancellable_cancel(close_question_.get());
    close_question_.reset();
  }
  if (may_close) close_now();
}

void PageWindow::on_view_close(WebKitWebView*, PageWindow* self) { self->close_now(); }

void PageWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                           PageWindow* self) {
  self->page_alive_ = false;
  // Bytes that are still waiting belong to the ended process, so they are discarded.
  self->request_bytes_ = PendingBytes();
  // The files the ended process was lent are not lent again to the next.
  self->answer_files_ = new_answer_files();
  // A pending question can no longer be answered, so it is settled as allowed to close.
  if (self->close_question_) self->finish_close_question(true);
  // A crashed page is loaded again; one ended on purpose (the window is closing) is not.
  if (reason == WEBKIT_WEB_PROCESS_CRASHED || reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT) {
    if (!self->closing_) self->load_page();
  }
}

gboolean PageWindow::on_user_message(WebKitWebView*, WebKitUserMessage* message, PageWindow* self) {
  // Messages with any other name are left unhandled (FALSE) for other handlers.
  if (std::strcmp(webkit_user_message_get_name(message), kRequestBytesMessage) != 0) return FALSE;
  const auto reply = [message](const std::string& failure) {
    // The new message's floating reference is taken by the reply.
    webkit_user_message_send_reply(
        message, webkit_user_message_new(kRequestBytesMessage, g_variant_new("(s)", failure.c_str())));
  };
  GVariant* parameters = webkit_user_message_get_parameters(message);
  GUnixFDList* descriptors = webkit_user_message_get_fd_list(message);
  // Expects an "(tt)" pair of id and size plus exactly one descriptor; anything else gets a reply
  // carrying a failure text.
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(tt)")) || !descriptors ||
      g_unix_fd_list_get_length(descriptors) != 1) {
    reply("непонятное сообщение с байтами запроса");
    return TRUE;
  }
  guint64 id = 0, size = 0;
  g_variant_get(parameters, "(tt)", &id, &size);
  g_autoptr(GError) error = nullptr;
  // g_unix_fd_list_get returns a duplicate descriptor, which is why it is closed right after
  // mapping, whatever the result.
  const int fd = g_unix_fd_list_get(descriptors, 0, &error);  // our own copy
  if (fd < 0) {
    reply(std::string("не получен файл с байтами запроса: ") + (error ? error->message : ""));
    return TRUE;
  }
  auto mapped = map_sealed_bytes(fd, size);
  ::close(fd);
  if (!mapped) {
    reply(mapped.error());
    return TRUE;
  }
  // Kept under id for a later request that names it; the empty failure text in the reply means
  // success.
  self->request_bytes_.put(id, std::move(*mapped));
  reply("");
  return TRUE;
}

// GTK is destroying the window, so the shell drops its record of this PageWindow.
void PageWindow::on_destroy(GtkWidget*, PageWindow* self) { self->shell_.forget_window(self); }

}  // namespace tavorin::shell
