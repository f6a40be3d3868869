/* Presses and drags the mouse through the X server's test extension, so the
 * events take the road a person's hand takes: X, GTK, the web view, the page
 * (a click counts as the person's gesture there, e.g. for the clipboard).
 *   e2e-pointer TITLE BUTTON X1 Y1 [X2 Y2]
 * Presses BUTTON (1 left, 2 middle, 3 right) at X1, Y1 of the window titled TITLE
 * (window pixels), moves to X2, Y2 in small steps when given, and releases.
 * Exit status 0 done, 1 no such window, 2 no display or no test extension. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Whether the window's UTF-8 title (_NET_WM_NAME, which holds what the
 * legacy name cannot, such as the dash of "x.pdf — TavorinPDF") or its
 * legacy name is `title`. */
static int titled(Display* display, Window window, const char* title) {
  int same = 0;
  Atom type;
  int format;
  unsigned long items, left;
  unsigned char* value = NULL;
  const Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  if (XGetWindowProperty(display, window, net_name, 0, 4096, False, utf8, &type, &format, &items, &left, &value) ==
          Success &&
      value) {
    same = type == utf8 && strlen(title) == items && memcmp(value, title, items) == 0;
    XFree(value);
  }
  XTextProperty name;
  if (!same && XGetWMName(display, window, &name) && name.value) {
    same = strcmp((const char*)name.value, title) == 0;
    XFree(name.value);
  }
  return same;
}

static Window find_titled(Display* display, Window parent, const char* title, int depth) {
  Window root, up, *children = NULL, found = 0;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    if (titled(display, children[i], title)) found = children[i];
    if (!found && depth > 0) found = find_titled(display, children[i], title, depth - 1);
  }
  if (children) XFree(children);
  return found;
}

static void move_to(Display* display, Window window, int x, int y) {
  int rx, ry;
  Window child;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rx, &ry, &child);
  XTestFakeMotionEvent(display, -1, rx, ry, CurrentTime);
  XSync(display, False);
  usleep(15000);
}

int main(int argc, char** argv) {
  if (argc != 5 && argc != 7) {
    fprintf(stderr, "usage: e2e-pointer TITLE BUTTON X1 Y1 [X2 Y2]\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  int event_base, error_base, major, minor;
  if (!display || !XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) return 2;
  const Window window = find_titled(display, DefaultRootWindow(display), argv[1], 2);
  if (!window) return 1;
  const unsigned int button = (unsigned int)atoi(argv[2]);
  const int x1 = atoi(argv[3]), y1 = atoi(argv[4]);
  move_to(display, window, x1, y1);
  XTestFakeButtonEvent(display, button, True, CurrentTime);
  XSync(display, False);
  usleep(30000);
  if (argc == 7) {
    const int x2 = atoi(argv[5]), y2 = atoi(argv[6]);
    for (int step = 1; step <= 10; ++step) move_to(display, window, x1 + (x2 - x1) * step / 10, y1 + (y2 - y1) * step / 10);
  }
  XTestFakeButtonEvent(display, button, False, CurrentTime);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
