/* Asks a window to close the way a window manager does (WM_DELETE_WINDOW),
 * for the end-to-end tests of the close request. The window is found by its
 * exact title (its UTF-8 _NET_WM_NAME, or WM_NAME) among the top-level
 * windows of the display.
 *   e2e-close-window TITLE    exit status 0 sent, 1 no such window, 2 no display */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <string.h>

/* Whether the window's UTF-8 title (_NET_WM_NAME) is `title`: a title that
 * is not Latin-1 reaches WM_NAME only as compound text. */
static int utf8_title_is(Display* display, Window window, const char* title) {
  Atom type;
  int format;
  unsigned long length, after;
  unsigned char* value = NULL;
  const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  if (XGetWindowProperty(display, window, name, 0, 4096, False, utf8, &type, &format, &length, &after,
                         &value) != Success ||
      !value)
    return 0;
  const int same =
      type == utf8 && format == 8 && strlen(title) == length && memcmp(value, title, length) == 0;
  XFree(value);
  return same;
}

static Window find_titled(Display* display, Window parent, const char* title, int depth) {
  Window root, up, *children = NULL, found = 0;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XTextProperty name;
    if (utf8_title_is(display, children[i], title))
      found = children[i];
    else if (XGetWMName(display, children[i], &name) && name.value) {
      if (strcmp((const char*)name.value, title) == 0) found = children[i];
      XFree(name.value);
    }
    if (!found && depth > 0) found = find_titled(display, children[i], title, depth - 1);
  }
  if (children) XFree(children);
  return found;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: e2e-close-window TITLE\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) return 2;
  const Window window = find_titled(display, DefaultRootWindow(display), argv[1], 2);
  if (!window) return 1;
  XEvent event;
  memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
