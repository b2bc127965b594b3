// A window manager's close box, for tests that run with no window manager: a small window of its
// own at the top right of the screen which, when clicked, asks the window WINDOW_ID to close with
// the ICCCM's WM_DELETE_WINDOW, as a window manager does. Like a window manager's frame, it sees
// the click only while no program holds the pointer. Prints "ready" once shown, "closed" once the
// close has been sent.
//   qvn-close-box WINDOW_ID   (the id as xdotool prints it)
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kSizePx = 40;

bool ask_to_close(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  return sent != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: qvn-close-box WINDOW_ID\n", stderr);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fputs("qvn-close-box: cannot open the display\n", stderr);
    return 1;
  }
  const auto target = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  const int screen = XDefaultScreen(display);
  const Window box = XCreateSimpleWindow(
      display, XRootWindow(display, screen), XDisplayWidth(display, screen) - kSizePx, 0, kSizePx,
      kSizePx, 0, XBlackPixel(display, screen), XWhitePixel(display, screen));
  XStoreName(display, box, "qvn-close-box");
  XSelectInput(display, box, ButtonPressMask | StructureNotifyMask);
  XMapRaised(display, box);
  for (;;) {
    XEvent event{};
    XNextEvent(display, &event);
    if (event.type == MapNotify) {
      std::puts("ready");
      std::fflush(stdout);
    } else if (event.type == ButtonPress) {
      const bool sent = ask_to_close(display, target);
      std::puts(sent ? "closed" : "not sent");
      std::fflush(stdout);
      XCloseDisplay(display);
      return sent ? 0 : 1;
    }
  }
}
