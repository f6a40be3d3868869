/* Turns the mouse wheel with Control held, through the X server's test
 * extension, so the event takes the road a person's wheel takes: X, GTK, the
 * web view, the page. For the end-to-end tests of zooming.
 *   e2e-ctrl-wheel TITLE X Y CLICKS
 * X, Y: a point of the window titled TITLE (window pixels); CLICKS: wheel
 * notches, positive away from the user (up), negative towards.
 * Exit status 0 done, 1 no such window, 2 no display or no test extension. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <stdlib.h>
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
  if (argc != 5) {
    fprintf(stderr, "usage: e2e-ctrl-wheel TITLE X Y CLICKS\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  int event_base, error_base, major, minor;
  if (!display || !XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) return 2;
  const Window window = find_titled(display, DefaultRootWindow(display), argv[1], 2);
  if (!window) return 1;
  int x, y;
  Window child;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), atoi(argv[2]), atoi(argv[3]), &x, &y, &child);
  const int clicks = atoi(argv[4]);
  const unsigned int button = clicks > 0 ? 4 : 5;
  const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XTestFakeKeyEvent(display, control, True, CurrentTime);
  for (int i = 0; i < abs(clicks); ++i) {
    XTestFakeButtonEvent(display, button, True, 10);
    XTestFakeButtonEvent(display, button, False, 10);
  }
  XTestFakeKeyEvent(display, control, False, 10);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
