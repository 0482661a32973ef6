/*
 * Drives the joystick interface with SDL virtual devices, so no hardware is needed. A test
 * attaches a device, sets its axes, buttons or hat through the SDL handle, then reads it back by
 * joystick id. Set values reach the reader at an update, which Joystick_GetPosition performs
 * unless its last argument is false. The fixture keeps the open handles and takes the devices away
 * after each test, so the next one starts from none.
 */
#include "platform/window/Joystick.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Virtual devices attached for one test and detached at its end.
class JoystickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TJoyPosition unused;
    Joystick_GetPosition(0, unused);  // starts the joystick system
    ASSERT_EQ(SDL_NumJoysticks(), 0) << "a real joystick is attached";
  }
  void TearDown() override {
    while (!devices.empty()) Detach(devices.back());
    SDL_JoystickUpdate();
  }
  // A failure is recorded here and null returned, so callers assert on the handle before using it.
  SDL_Joystick* Attach(int axes, int buttons, int hats, const char* name = nullptr) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = static_cast<Uint16>(axes);
    desc.nbuttons = static_cast<Uint16>(buttons);
    desc.nhats = static_cast<Uint16>(hats);
    desc.name = name;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    SDL_Joystick* j = index < 0 ? nullptr : SDL_JoystickOpen(index);
    EXPECT_NE(j, nullptr) << SDL_GetError();
    if (j) devices.push_back(j);
    return j;
  }
  void Detach(SDL_Joystick* j) {
    // Read before the close, since the handle is not valid afterwards.
    const SDL_JoystickID id = SDL_JoystickInstanceID(j);
    SDL_JoystickClose(j);
    std::erase(devices, j);
    // Detaching takes a device index, and indexes shift as devices go, so the device is found by
    // its instance id.
    for (int index = 0; index < SDL_NumJoysticks(); index++)
      if (SDL_JoystickGetDeviceInstanceID(index) == id) SDL_JoystickDetachVirtual(index);
  }
  // The tests give each device its own button count to recognise it by; -1 means no device, as 0
  // could be a real count.
  static int Buttons(int id) {
    TJoyCaps caps;
    return Joystick_GetCaps(id, caps) ? caps.buttons : -1;
  }
  std::vector<SDL_Joystick*> devices;
};

TEST_F(JoystickTest, NoDeviceCannotBeRead) {
  TJoyPosition position;
  TJoyCaps caps;
  for (int id : {-1, 0, 1, 15}) {
    EXPECT_FALSE(Joystick_GetPosition(id, position)) << id;
    EXPECT_FALSE(Joystick_GetCaps(id, caps)) << id;
  }
}

TEST_F(JoystickTest, AxesButtonsAndPointOfViewOfTheFirstDevice) {
  SDL_Joystick* j = Attach(3, 10, 1, "Pad");
  ASSERT_NE(j, nullptr);
  // Signed axis values are expected 32768 higher: -32768 reads 0, 32767 reads 65535 and 100 reads
  // 32868.
  SDL_JoystickSetVirtualAxis(j, 0, -32768);
  SDL_JoystickSetVirtualAxis(j, 1, 32767);
  SDL_JoystickSetVirtualAxis(j, 2, 100);
  // Button n is bit n: 1 + 4 + 512 = 0x205.
  for (int b : {0, 2, 9}) SDL_JoystickSetVirtualButton(j, b, SDL_PRESSED);
  TJoyPosition p;
  ASSERT_TRUE(Joystick_GetPosition(0, p));
  EXPECT_EQ(p.x, 0u);
  EXPECT_EQ(p.y, 65535u);
  EXPECT_EQ(p.z, 32868u);
  EXPECT_EQ(p.r, 32768u);  // axes the device lacks read centred
  EXPECT_EQ(p.v, 32768u);
  EXPECT_EQ(p.buttons, 0x205u);
  EXPECT_FALSE(Joystick_GetPosition(1, p));  // one device: no second joystick

  // Directions are hundredths of a degree clockwise from up, so left-down, at 225 degrees, is
  // 22500.
  const struct {
    Uint8 hat;
    uint32_t pov;
  } hats[] = {{SDL_HAT_CENTERED, kJoyPovCentred},
              {SDL_HAT_UP, 0},
              {SDL_HAT_RIGHTUP, 4500},
              {SDL_HAT_DOWN, 18000},
              {SDL_HAT_LEFTDOWN, 22500},
              {SDL_HAT_LEFTUP, 31500}};
  for (const auto& h : hats) {
    SDL_JoystickSetVirtualHat(j, 0, h.hat);
    ASSERT_TRUE(Joystick_GetPosition(0, p));
    EXPECT_EQ(p.pov, h.pov) << int(h.hat);
  }

  TJoyCaps caps;
  ASSERT_TRUE(Joystick_GetCaps(0, caps));
  EXPECT_EQ(caps.name, "Pad");
  EXPECT_EQ(caps.axes, 3);
  EXPECT_EQ(caps.buttons, 10);
  EXPECT_TRUE(caps.pov);
}

// A read without an update sees the devices as the last update left them.
TEST_F(JoystickTest, ReadWithoutUpdateKeepsTheLastState) {
  SDL_Joystick* j = Attach(2, 1, 0);
  ASSERT_NE(j, nullptr);
  TJoyPosition p;
  ASSERT_TRUE(Joystick_GetPosition(0, p));
  // Waits in the virtual device until an update; the next read skips that and still finds the
  // centre, 32768.
  SDL_JoystickSetVirtualAxis(j, 0, -32768);
  ASSERT_TRUE(Joystick_GetPosition(0, p, false));
  EXPECT_EQ(p.x, 32768u);
  Joystick_Update();
  ASSERT_TRUE(Joystick_GetPosition(0, p, false));
  EXPECT_EQ(p.x, 0u);
}

// What the interface cannot express is cut: 6 axes, 32 buttons, 32 characters of the name.
TEST_F(JoystickTest, CapabilitiesBeyondTheInterfaceAreCut) {
  const std::string name = std::string(30, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9";  // 33 characters
  SDL_Joystick* j = Attach(8, 40, 0, name.c_str());
  ASSERT_NE(j, nullptr);
  // Button 31 fills the top bit, 0x80000000. Button 32 has no bit left and must not wrap round to
  // bit 0.
  SDL_JoystickSetVirtualButton(j, 31, SDL_PRESSED);
  SDL_JoystickSetVirtualButton(j, 32, SDL_PRESSED);
  TJoyCaps caps;
  ASSERT_TRUE(Joystick_GetCaps(0, caps));
  // 30 single-byte characters and two of two bytes make 32 characters in 34 bytes.
  EXPECT_EQ(caps.name, name.substr(0, 34));  // whole characters
  EXPECT_EQ(caps.axes, 6);
  EXPECT_EQ(caps.buttons, 32);
  EXPECT_FALSE(caps.pov);
  TJoyPosition p;
  ASSERT_TRUE(Joystick_GetPosition(0, p));
  EXPECT_EQ(p.buttons, 0x80000000u);
  EXPECT_EQ(p.pov, kJoyPovCentred);
}

// An id keeps its device while it is attached; a freed id takes the next device nobody holds.
TEST_F(JoystickTest, IdsFollowDevicesComingAndGoing) {
  SDL_Joystick* first = Attach(2, 1, 0);
  Attach(2, 2, 0);
  EXPECT_EQ(Buttons(0), 1);
  EXPECT_EQ(Buttons(1), 2);
  Detach(first);
  // SDL now lists the remaining device at index 0, so an id taken straight from the index would
  // wrongly answer 2 here.
  EXPECT_EQ(Buttons(0), -1);  // the only device left belongs to id 1
  EXPECT_EQ(Buttons(1), 2);
  Attach(2, 3, 0);
  EXPECT_EQ(Buttons(0), 3);
  EXPECT_EQ(Buttons(1), 2);
}

}  // namespace
