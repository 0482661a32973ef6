#pragma once
// Joysticks by their system ids (0 the first, 1 the second, ...), polled. A device is opened when
// first read; an id keeps its device while it stays attached, and a free id takes the first
// attached device that no other id holds.
#include <cstdint>
#include <string>

constexpr uint32_t kJoyPovCentred = 65535;

// Axes 0..65535 (32768 centred; an axis the device lacks reads centred); buttons 1..32 in bits
// 0..31; the point of view in hundredths of a degree clockwise from up, kJoyPovCentred when
// centred or absent.
struct TJoyPosition {
  uint32_t x = 32768, y = 32768, z = 32768, r = 32768, u = 32768, v = 32768;
  uint32_t buttons = 0;
  uint32_t pov = kJoyPovCentred;
};

struct TJoyCaps {
  std::string name;  // UTF-8, at most 32 characters
  int axes = 0;      // at most 6
  int buttons = 0;   // at most 32
  bool pov = false;
};

// Brings every device's state up to date.
void Joystick_Update();
// False when no device answers to the id. update: the states are brought up to date first (else
// they are as the last update left them).
bool Joystick_GetPosition(int id, TJoyPosition& position, bool update = true);
bool Joystick_GetCaps(int id, TJoyCaps& caps);
