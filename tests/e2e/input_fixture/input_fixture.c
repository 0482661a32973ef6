/* Preloaded into a packed game by the end-to-end tests: it stands between the runner and SDL's
   event queue and turns three keys, which the game itself sends with keyboard_key_press, into
   input that a game cannot make on its own:
     F10  attaches SDL's virtual joystick "Fixture Pad" (6 axes, 16 buttons, 1 hat), pushed left
          with button 2 held and the hat to the right;
     F11  a click of the left mouse button in the game window;
     F12  the game window's close button.
   Every other event passes unchanged. */
#define _GNU_SOURCE
#include <SDL2/SDL.h>
#include <dlfcn.h>

static SDL_Joystick* pad;

static void AttachPad(void) {
  SDL_VirtualJoystickDesc desc;
  SDL_memset(&desc, 0, sizeof desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = 6;
  desc.nbuttons = 16;
  desc.nhats = 1;
  desc.name = "Fixture Pad";
  if (pad || SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return;
  int index = SDL_JoystickAttachVirtualEx(&desc);
  if (index < 0 || !(pad = SDL_JoystickOpen(index))) return;
  SDL_JoystickSetVirtualAxis(pad, 0, -32768);
  SDL_JoystickSetVirtualButton(pad, 1, SDL_PRESSED);
  SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_RIGHT);
}

/* Turns one of our keys into the input it stands for (F10 into an event no one reads). */
static void Replace(SDL_Event* e) {
  if (e->type != SDL_KEYDOWN) return;
  Uint32 window = e->key.windowID;
  switch (e->key.keysym.sym) {
    case SDLK_F10:
      AttachPad();
      SDL_memset(e, 0, sizeof *e);
      e->type = SDL_USEREVENT;
      break;
    case SDLK_F11: {
      SDL_Event up;
      SDL_memset(e, 0, sizeof *e);
      e->type = SDL_MOUSEBUTTONDOWN;
      e->button.windowID = window;
      e->button.button = SDL_BUTTON_LEFT;
      e->button.state = SDL_PRESSED;
      e->button.clicks = 1;
      up = *e;
      up.type = SDL_MOUSEBUTTONUP;
      up.button.state = SDL_RELEASED;
      SDL_PushEvent(&up);
      break;
    }
    case SDLK_F12:
      SDL_memset(e, 0, sizeof *e);
      e->type = SDL_WINDOWEVENT;
      e->window.windowID = window;
      e->window.event = SDL_WINDOWEVENT_CLOSE;
      break;
    default: break;
  }
}

int SDL_PollEvent(SDL_Event* event) {
  static int (*real)(SDL_Event*);
  if (!real) real = (int (*)(SDL_Event*))dlsym(RTLD_NEXT, "SDL_PollEvent");
  int got = real(event);
  if (got && event) Replace(event);
  return got;
}
