#include "platform/window/Window_X11_Errors.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <atomic>
#include <cstdio>

#include "platform/signal/Signal.h"
#include "platform/window/Window.h"

namespace {

std::atomic<bool> display_lost{false};
Display* followed = nullptr;  // the first connection followed: whether the server is there

int RequestFailed(Display* display, XErrorEvent* error) {
  char text[256] = "";
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "runner: the display refused a request (%s, request %d): the game ends\n",
               text, error->request_code);
  Signal_RequestQuit();
  return 0;
}

int ConnectionLost(Display* display) {
  if (!display_lost.exchange(true)) {
    std::fprintf(stderr, "runner: the connection to the display %s was lost: the game ends\n",
                 DisplayString(display));
    Signal_RequestQuit();
  }
  return 0;
}

// Whether the server has closed the connection, which Xlib finds only when it next reads: some of
// SDL's calls wait in a loop for the server's answer, which never ends once Xlib has found it.
bool ServerGone(Display* display) {
  pollfd connection{ConnectionNumber(display), POLLRDHUP, 0};
  return poll(&connection, 1, 0) == 1 && (connection.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

// Xlib's default here ends the process.
void ReturnIntoXlib(Display*, void*) {}

}  // namespace

void Window_X11_InstallErrorHandlers() {
  XSetErrorHandler(RequestFailed);
  XSetIOErrorHandler(ConnectionLost);
}

void Window_X11_Follow(Display* display) {
  if (!display) return;
  if (!followed) followed = display;
  XSetIOErrorExitHandler(display, ReturnIntoXlib, nullptr);
}

bool Window_DisplayLost() {
  if (!display_lost.load() && followed && ServerGone(followed)) ConnectionLost(followed);
  return display_lost.load();
}
