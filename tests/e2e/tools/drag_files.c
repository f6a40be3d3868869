/* Drags files onto a window the way a file manager does: a small window of
 * its own offers the files as a URI list (XDND), and the X server's test
 * extension moves the pointer with the button held from it to the target
 * point and lets go once the target has said it takes the files (as a person
 * lets go once the cursor shows it). For the end-to-end tests of dropping files.
 *   e2e-drag-files X Y FILE...
 * X, Y: the drop point on the screen. Exit status 0 dropped, 1 the drag did
 * not end in a drop, 2 no display or no test extension. */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <stdlib.h>

static char** uris;
static int target_x, target_y;
static int step;
static gboolean dropped;
static GdkDragContext* drag;

static gboolean quit(gpointer user) {
  (void)user;
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

static void on_data_get(GtkWidget* widget, GdkDragContext* context, GtkSelectionData* data, guint info, guint time, gpointer user) {
  (void)widget, (void)context, (void)info, (void)time, (void)user;
  gtk_selection_data_set_uris(data, uris);
}

static void on_drag_begin(GtkWidget* widget, GdkDragContext* context, gpointer user) {
  (void)widget, (void)user;
  drag = context;
}

static void on_drag_end(GtkWidget* widget, GdkDragContext* context, gpointer user) {
  (void)widget, (void)user;
  dropped = gdk_drag_drop_succeeded(context);
  g_timeout_add(200, quit, NULL);
}

// One pointer step every 40 ms, so GTK sees each one in its own turn; at the
// target it keeps hovering until the target has accepted (however busy the
// machine), then lets go.
static gboolean next_step(gpointer user) {
  (void)user;
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  const int start_x = 10, start_y = 10, steps = 20;
  if (step == 0) {
    XTestFakeMotionEvent(display, -1, start_x, start_y, CurrentTime);
  } else if (step == 1) {
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
  } else if (step <= steps + 1) {
    const int k = step - 1;
    XTestFakeMotionEvent(display, -1, start_x + (target_x - start_x) * k / steps, start_y + (target_y - start_y) * k / steps, CurrentTime);
  } else if (step <= steps + 6 || !drag || gdk_drag_context_get_selected_action(drag) == 0) {
    XTestFakeMotionEvent(display, -1, target_x + (step % 2), target_y, CurrentTime);
  } else {
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    return G_SOURCE_REMOVE;
  }
  XFlush(display);
  ++step;
  return G_SOURCE_CONTINUE;
}

int main(int argc, char** argv) {
  if (argc < 4 || !gtk_init_check(&argc, &argv)) return 2;
  int event_base, error_base, major, minor;
  if (!XTestQueryExtension(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), &event_base, &error_base, &major, &minor)) return 2;
  target_x = atoi(argv[1]);
  target_y = atoi(argv[2]);
  uris = g_new0(char*, argc - 2);
  for (int i = 3; i < argc; ++i) uris[i - 3] = g_filename_to_uri(argv[i], NULL, NULL);

  GtkWidget* source = gtk_window_new(GTK_WINDOW_POPUP);
  gtk_window_move(GTK_WINDOW(source), 0, 0);
  gtk_window_set_default_size(GTK_WINDOW(source), 24, 24);
  GtkTargetEntry target = {"text/uri-list", 0, 0};
  gtk_drag_source_set(source, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
  g_signal_connect(source, "drag-data-get", G_CALLBACK(on_data_get), NULL);
  g_signal_connect(source, "drag-begin", G_CALLBACK(on_drag_begin), NULL);
  g_signal_connect(source, "drag-end", G_CALLBACK(on_drag_end), NULL);
  gtk_widget_show_all(source);
  g_timeout_add(40, next_step, NULL);
  g_timeout_add(120000, quit, NULL);  // a drag that never ends fails, however busy the machine
  gtk_main();
  return dropped ? 0 : 1;
}
