// Files dragged from outside onto a web view are taken by GTK before the web
// view sees them, and reach the page as the event "tavorin://drag-drop"
// with their local paths: {type: "enter", paths, position}, {type: "over",
// position}, {type: "drop", paths, position}, {type: "leave"}. Drags that
// start inside the page stay the web view's own.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::shell {

inline constexpr std::string_view kDragDropEvent = "tavorin://drag-drop";

class FileDrop {
 public:
  // `send` delivers one event payload (JSON text) to this view's page.
  FileDrop(WebKitWebView* view, std::function<void(const std::string&)> send);
  ~FileDrop();
  FileDrop(const FileDrop&) = delete;
  FileDrop& operator=(const FileDrop&) = delete;

 private:
  static gboolean on_motion(GtkWidget* widget, GdkDragContext* context, int x, int y, guint time,
                            FileDrop* self);
  static void on_leave(GtkWidget* widget, GdkDragContext* context, guint time, FileDrop* self);
  static gboolean on_drop(GtkWidget* widget, GdkDragContext* context, int x, int y, guint time,
                          FileDrop* self);
  static void on_data(GtkWidget* widget, GdkDragContext* context, int x, int y, GtkSelectionData* data,
                      guint info, guint time, FileDrop* self);

  static gboolean send_deferred_leave(gpointer data);

  bool ours(GdkDragContext* context) const;
  void reset();
  void send(std::string_view type, const std::vector<std::string>* paths, int x, int y);

  WebKitWebView* view_;
  std::function<void(const std::string&)> send_;
  std::vector<gulong> handlers_;
  GdkDragContext* current_ = nullptr;  // the drag we are following (not owned)
  bool entered_ = false;
  bool asked_for_paths_ = false;
  bool dropping_ = false;
  int last_x_ = 0;
  int last_y_ = 0;
  gint64 last_over_ = 0;
  guint pending_leave_ = 0;  // a leave held back: GTK reports one just before a drop
};

}  // namespace tavorin::shell
