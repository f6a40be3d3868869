/*
 * Turns GTK drag signals on one web view into enter, over, drop and leave events for the page, for
 * outside drags that carry a URI list. A drag's first motion claims it as current_ and asks for
 * its data; when the data arrives, on_data sends enter with the paths. Later motions send over, at
 * most once per interval. A leave waits for idle and is cancelled if a motion or drop comes first.
 * A drop asks for the data again; on_data then finishes the drag, sends drop, and reset clears the
 * per-drag state.
 */
#include "gtk/file_drop.h"

#include "json/json_writer.h"
#include "startup/file_url.h"

namespace tavorin::shell {

namespace {

GdkAtom uri_list_target() { return gdk_atom_intern_static_string("text/uri-list"); }

// Over events are sent at most this often (microseconds).
constexpr gint64 kOverInterval = 50'000;

}  // namespace

// The handler ids are kept so the destructor can disconnect them.
FileDrop::FileDrop(WebKitWebView* view, std::function<void(const std::string&)> send)
    : view_(view), send_(std::move(send)) {
  // Connected before the web view's own handlers run, which a handled
  // motion or drop (and a stopped data or leave signal) keeps from running.
  handlers_.push_back(g_signal_connect(view_, "drag-motion", G_CALLBACK(on_motion), this));
  handlers_.push_back(g_signal_connect(view_, "drag-leave", G_CALLBACK(on_leave), this));
  handlers_.push_back(g_signal_connect(view_, "drag-drop", G_CALLBACK(on_drop), this));
  handlers_.push_back(g_signal_connect(view_, "drag-data-received", G_CALLBACK(on_data), this));
}

FileDrop::~FileDrop() {
  // A pending idle leave is removed so send_deferred_leave never runs on a destroyed object.
  if (pending_leave_) g_source_remove(pending_leave_);
  for (gulong handler : handlers_) {
    if (g_signal_handler_is_connected(view_, handler)) g_signal_handler_disconnect(view_, handler);
  }
}

bool FileDrop::ours(GdkDragContext* context) const {
  // A drag that starts inside the application (text or pictures of the page) stays the web view's.
  if (gtk_drag_get_source_widget(context) != nullptr) return false;
  for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next) {
    if (GDK_POINTER_TO_ATOM(target->data) == uri_list_target()) return true;
  }
  return false;
}

void FileDrop::reset() {
  current_ = nullptr;
  entered_ = false;
  asked_for_paths_ = false;
  dropping_ = false;
}

void FileDrop::send(std::string_view type, const std::vector<std::string>* paths, int x, int y) {
  json::JsonWriter out;
  out.begin_object().field("type", type);
  if (paths) {
    out.key("paths").begin_array();
    for (const std::string& path : *paths) out.string(path);
    out.end_array();
  }
  if (type != "leave") {
    out.key("position").begin_object();
    out.field("x", static_cast<std::int64_t>(x)).field("y", static_cast<std::int64_t>(y));
    out.end_object();
  }
  out.end_object();
  send_(out.take());
}

gboolean FileDrop::on_motion(GtkWidget* widget, GdkDragContext* context, int x, int y, guint time,
                             FileDrop* self) {
  if (context != self->current_) {
    // Returning FALSE for drags that are not ours leaves them to the web view's own handlers.
    if (!self->ours(context)) return FALSE;
    self->reset();
    self->current_ = context;
  }
  if (self->pending_leave_) {  // the pointer came back before the leave was sent
    g_source_remove(self->pending_leave_);
    self->pending_leave_ = 0;
  }
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  self->last_x_ = x;
  self->last_y_ = y;
  // The first motion only asks for the paths; over is sent after the data's arrival has sent
  // enter.
  if (!self->asked_for_paths_) {
    self->asked_for_paths_ = true;
    gtk_drag_get_data(widget, context, uri_list_target(), time);
  } else if (self->entered_) {
    const gint64 now = g_get_monotonic_time();
    // Example: with the last over at 1,000,000 µs, a motion at 1,030,000 sends nothing and one at
    // 1,050,000 sends.
    if (now - self->last_over_ >= kOverInterval) {
      self->last_over_ = now;
      self->send("over", nullptr, x, y);
    }
  }
  return TRUE;
}

gboolean FileDrop::send_deferred_leave(gpointer data) {
  auto* self = static_cast<FileDrop*>(data);
  self->pending_leave_ = 0;
  // No leave is sent for a drag whose enter never went out.
  if (self->entered_) self->send("leave", nullptr, 0, 0);
  self->reset();
  return G_SOURCE_REMOVE;
}

void FileDrop::on_leave(GtkWidget* widget, GdkDragContext* context, guint, FileDrop* self) {
  // After a drop starts, GTK's leave is ignored so that no leave event follows the drop.
  if (context != self->current_ || self->dropping_) return;
  g_signal_stop_emission_by_name(widget, "drag-leave");
  // Repeated leaves before the idle runs schedule it only once.
  if (!self->pending_leave_) self->pending_leave_ = g_idle_add(send_deferred_leave, self);
}

gboolean FileDrop::on_drop(GtkWidget* widget, GdkDragContext* context, int x, int y, guint time,
                           FileDrop* self) {
  // A drop of an unclaimed drag still counts if it is ours, even with no motion before it.
  if (context != self->current_ && !self->ours(context)) return FALSE;
  if (self->pending_leave_) {
    g_source_remove(self->pending_leave_);
    self->pending_leave_ = 0;
  }
  self->current_ = context;
  self->dropping_ = true;
  self->last_x_ = x;
  self->last_y_ = y;
  gtk_drag_get_data(widget, context, uri_list_target(), time);
  return TRUE;
}

void FileDrop::on_data(GtkWidget* widget, GdkDragContext* context, int, int, GtkSelectionData* data, guint,
                       guint time, FileDrop* self) {
  // Data for any other drag is left to the web view.
  if (context != self->current_) return;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  const guchar* bytes = gtk_selection_data_get_data(data);
  const int length = gtk_selection_data_get_length(data);
  // Missing or empty data gives an empty list, so enter can carry no paths.
  const std::vector<std::string> paths =
      bytes && length > 0
          ? backend::paths_from_uri_list(std::string_view(reinterpret_cast<const char*>(bytes), length))
          : std::vector<std::string>();
  if (self->dropping_) {
    // Succeeds only with paths; an empty drop finishes as failed and sends no event.
    gtk_drag_finish(context, paths.empty() ? FALSE : TRUE, FALSE, time);
    if (!paths.empty()) self->send("drop", &paths, self->last_x_, self->last_y_);
    self->reset();
    return;
  }
  self->entered_ = true;
  self->send("enter", &paths, self->last_x_, self->last_y_);
}

}  // namespace tavorin::shell
