/* Reads the system clipboard (the CLIPBOARD selection) the way a desktop
 * program pasting from it would, for the end-to-end tests of copying:
 *   e2e-clipboard   prints "image WIDTHxHEIGHT" when it holds a picture,
 *                   else "text " and the text; exit status 1 when it is empty,
 *                   2 when there is no display. */
#include <gtk/gtk.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) return 2;
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  GdkPixbuf* picture = gtk_clipboard_wait_for_image(clipboard);
  if (picture) {
    printf("image %dx%d\n", gdk_pixbuf_get_width(picture), gdk_pixbuf_get_height(picture));
    g_object_unref(picture);
    return 0;
  }
  gchar* text = gtk_clipboard_wait_for_text(clipboard);
  if (!text) return 1;
  printf("text %s\n", text);
  g_free(text);
  return 0;
}
