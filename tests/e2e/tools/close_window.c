/* Asks a window to close the way a window manager does (WM_DELETE_WINDOW),
 * for the end-to-end tests of the close request. The window is found by its
 * exact title among the top-level windows of the display.
 *   e2e-close-window TITLE    exit status 0 sent, 1 no such window, 2 no display */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <string.h>

static Window find_titled(Display* display, Window parent, const char* title, int depth) {
  Window root, up, *children = NULL, found = 0;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XTextProperty name;
    if (XGetWMName(display, children[i], &name) && name.value) {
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
