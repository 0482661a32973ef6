#include "platform/window/Display_Guard.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/window/Window_X11.h"

namespace {

constexpr char kArm = 'a', kDisarm = 'd', kReady = 'r';

struct RGuardState {
  int socket = -1;  // the runner's end of the guard's socket, -1 while there is no guard
  bool armed = false;
  bool failed = false;  // the guard could not start: not tried again
} Guard_State;

// One CRTC's configuration.
struct RCrtc {
  RRCrtc crtc = 0;
  RRMode mode = 0;
  int x = 0, y = 0;
  Rotation rotation = RR_Rotate_0;
  std::vector<RROutput> outputs;
  bool operator==(const RCrtc& o) const {
    return mode == o.mode && x == o.x && y == o.y && rotation == o.rotation && outputs == o.outputs;
  }
};

struct RDesktop {
  int width = 0, height = 0, mm_width = 0, mm_height = 0;
  std::vector<RCrtc> crtcs;
};

bool ReadCrtc(Display* d, XRRScreenResources* resources, RRCrtc id, RCrtc& crtc) {
  XRRCrtcInfo* info = XRRGetCrtcInfo(d, resources, id);
  if (!info) return false;
  crtc = {
      id,      info->mode,     info->x,
      info->y, info->rotation, std::vector<RROutput>(info->outputs, info->outputs + info->noutput)};
  XRRFreeCrtcInfo(info);
  return true;
}

bool ReadDesktop(Display* d, RDesktop& desktop) {
  int event = 0, error = 0;
  if (!XRRQueryExtension(d, &event, &error)) return false;
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(d, DefaultRootWindow(d));
  if (!resources) return false;
  const int screen = DefaultScreen(d);
  desktop.width = DisplayWidth(d, screen);
  desktop.height = DisplayHeight(d, screen);
  desktop.mm_width = DisplayWidthMM(d, screen);
  desktop.mm_height = DisplayHeightMM(d, screen);
  for (int i = 0; i < resources->ncrtc; i++) {
    RCrtc crtc;
    if (ReadCrtc(d, resources, resources->crtcs[i], crtc)) desktop.crtcs.push_back(crtc);
  }
  XRRFreeScreenResources(resources);
  return true;
}

// The CRTCs that differ from the desktop's go off, the screen takes the desktop's size, and they
// come back as they were, under one grab of the server.
void RestoreDesktop(Display* d, const RDesktop& desktop) {
  const ::Window root = DefaultRootWindow(d);
  XGrabServer(d);
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(d, root);
  if (resources) {
    std::vector<const RCrtc*> changed;
    for (const RCrtc& was : desktop.crtcs) {
      RCrtc now;
      if (!ReadCrtc(d, resources, was.crtc, now) || now == was) continue;
      changed.push_back(&was);
      XRRSetCrtcConfig(d, resources, was.crtc, CurrentTime, 0, 0, None, RR_Rotate_0, nullptr, 0);
    }
    // The size the connection was told at its start is no guide: the screen's may have changed.
    XRRSetScreenSize(d, root, desktop.width, desktop.height, desktop.mm_width, desktop.mm_height);
    for (const RCrtc* was : changed) {
      std::vector<RROutput> outputs = was->outputs;
      XRRSetCrtcConfig(d, resources, was->crtc, CurrentTime, was->x, was->y, was->mode,
                       was->rotation, outputs.data(), static_cast<int>(outputs.size()));
    }
    XRRFreeScreenResources(resources);
  }
  XUngrabServer(d);
  XSync(d, False);
}

int IgnoreError(Display*, XErrorEvent*) { return 0; }
int LostDisplay(Display*) { _exit(0); }

// The guard: reads the desktop's configuration, says it is ready, then follows the runner's
// messages until the runner's end closes the socket.
[[noreturn]] void GuardMain(int socket) {
  // What the runner had open stays the runner's: its windows go when it does.
  if (socket != 3) {
    dup2(socket, 3);
    socket = 3;
  }
  close_range(4, ~0u, 0);
  // None of the runner's signal handlers, and interrupts meant for the runner (a terminal's, a
  // process group's) leave the guard to do its work when the runner ends.
  for (int sig = 1; sig < NSIG; sig++) signal(sig, SIG_DFL);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) signal(sig, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  XSetErrorHandler(IgnoreError);
  XSetIOErrorHandler(LostDisplay);
  Display* d = XOpenDisplay(nullptr);
  RDesktop desktop;
  if (!d || !ReadDesktop(d, desktop)) _exit(0);
  const char ready = kReady;
  if (send(socket, &ready, 1, MSG_NOSIGNAL) != 1) _exit(0);
  bool armed = false;
  char message = 0;
  for (;;) {
    const ssize_t n = recv(socket, &message, 1, 0);
    if (n == 1) {
      armed = message == kArm;
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  if (armed) RestoreDesktop(d, desktop);
  _exit(0);
}

// Starts the guard as a process of its own (not a child of the runner's, which would wait for
// it), and waits until it holds the desktop's configuration.
bool StartGuard() {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  const pid_t first = fork();
  if (first == 0) {
    close(ends[0]);
    if (fork() == 0) GuardMain(ends[1]);
    _exit(0);
  }
  close(ends[1]);
  if (first > 0) waitpid(first, nullptr, 0);
  char answer = 0;
  ssize_t n = -1;
  if (first > 0) do
      n = recv(ends[0], &answer, 1, 0);
    while (n < 0 && errno == EINTR);
  if (n != 1 || answer != kReady) {
    close(ends[0]);
    return false;
  }
  Guard_State.socket = ends[0];
  return true;
}

bool Send(char message) {
  return Guard_State.socket >= 0 && send(Guard_State.socket, &message, 1, MSG_NOSIGNAL) == 1;
}

}  // namespace

void DisplayGuard_Arm() {
  if (Guard_State.armed || Guard_State.failed || !Window_X11Driver()) return;
  if (Guard_State.socket < 0 && !StartGuard()) {
    Guard_State.failed = true;
    return;
  }
  Guard_State.armed = Send(kArm);
}

void DisplayGuard_Disarm() {
  if (!Guard_State.armed) return;
  Send(kDisarm);
  Guard_State.armed = false;
}
