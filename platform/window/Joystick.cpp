#include "platform/window/Joystick.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kMaxAxes = 6, kMaxButtons = 32;
constexpr size_t kMaxNameChars = 32;

// The open device of each id; nullptr while free.
std::vector<SDL_Joystick*>& Slots() {
  static auto* slots = new std::vector<SDL_Joystick*>;
  return *slots;
}

bool Init() {
  static bool ready = false;
  if (ready) return true;
  // The position is polled like any device state: it does not depend on which window has focus.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
  SDL_JoystickEventState(SDL_IGNORE);  // read by polling: no events for the queue
  ready = true;
  return true;
}

bool Held(SDL_JoystickID device) {
  for (SDL_Joystick* j : Slots())
    if (j && SDL_JoystickInstanceID(j) == device) return true;
  return false;
}

// The device of id, brought up to date when asked; frees the id of a device that went and fills a
// free id.
SDL_Joystick* Device(int id, bool update = true) {
  if (id < 0 || !Init()) return nullptr;
  if (update) SDL_JoystickUpdate();
  auto& slots = Slots();
  if (static_cast<size_t>(id) >= slots.size()) slots.resize(id + 1, nullptr);
  SDL_Joystick*& slot = slots[id];
  if (slot && !SDL_JoystickGetAttached(slot)) {
    SDL_JoystickClose(slot);
    slot = nullptr;
  }
  for (int index = 0; !slot && index < SDL_NumJoysticks(); index++)
    if (!Held(SDL_JoystickGetDeviceInstanceID(index))) slot = SDL_JoystickOpen(index);
  return slot;
}

uint32_t Axis(SDL_Joystick* j, int axis) {
  if (axis >= SDL_JoystickNumAxes(j)) return 32768;
  return static_cast<uint32_t>(SDL_JoystickGetAxis(j, axis) + 32768);
}

uint32_t Pov(SDL_Joystick* j) {
  if (SDL_JoystickNumHats(j) < 1) return kJoyPovCentred;
  switch (SDL_JoystickGetHat(j, 0)) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return kJoyPovCentred;
  }
}

// The first max characters of UTF-8 text.
std::string FirstChars(const char* text, size_t max) {
  std::string s = text ? text : "";
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); i++) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;  // continuation byte
    if (chars++ == max) return s.substr(0, i);
  }
  return s;
}

}  // namespace

void Joystick_Update() {
  if (Init()) SDL_JoystickUpdate();
}

bool Joystick_GetPosition(int id, TJoyPosition& position, bool update) {
  SDL_Joystick* j = Device(id, update);
  if (!j) return false;
  uint32_t* axes[] = {&position.x, &position.y, &position.z, &position.r, &position.u, &position.v};
  for (int a = 0; a < kMaxAxes; a++) *axes[a] = Axis(j, a);
  position.buttons = 0;
  const int buttons = std::min(SDL_JoystickNumButtons(j), kMaxButtons);
  for (int b = 0; b < buttons; b++)
    if (SDL_JoystickGetButton(j, b)) position.buttons |= 1u << b;
  position.pov = Pov(j);
  return true;
}

bool Joystick_GetCaps(int id, TJoyCaps& caps) {
  SDL_Joystick* j = Device(id);
  if (!j) return false;
  caps.name = FirstChars(SDL_JoystickName(j), kMaxNameChars);
  caps.axes = std::clamp(SDL_JoystickNumAxes(j), 0, kMaxAxes);
  caps.buttons = std::clamp(SDL_JoystickNumButtons(j), 0, kMaxButtons);
  caps.pov = SDL_JoystickNumHats(j) > 0;
  return true;
}
