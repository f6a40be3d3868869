/* Presses one key in a window found by its exact title among the top-level
 * windows of the display, as a person typing there would (the window gets
 * the input focus, then an XTest key press and release), for the end-to-end
 * tests of the window's own dialogs, which WebDriver cannot reach.
 *   e2e-key TITLE KEYSYM    exit status 0 pressed, 1 no such window, 2 no display or key */
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

/* The window's title as UTF-8: _NET_WM_NAME, which GTK sets (WM_NAME holds
 * compound text for titles beyond Latin-1). */
static int titled(Display* display, Window window, const char* title) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* value = NULL;
  int same = 0;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &after,
                         &value) == Success &&
      value) {
    same = strcmp((const char*)value, title) == 0;
    XFree(value);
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

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: e2e-key TITLE KEYSYM\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) return 2;
  const KeySym sym = XStringToKeysym(argv[2]);
  const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
  if (!code) {
    XCloseDisplay(display);
    return 2;
  }
  const Window window = find_titled(display, DefaultRootWindow(display), argv[1], 2);
  if (!window) {
    XCloseDisplay(display);
    return 1;
  }
  XRaiseWindow(display, window);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
  usleep(100 * 1000); /* the toolkit takes the focus before the key comes */
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
