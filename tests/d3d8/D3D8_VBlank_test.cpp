// The vertical-blank wait takes the driver's GLX extension where the context names it and has its
// entry points, the other extension when the first fails, and the clock only where neither
// serves. The extensions' calls are stand-ins that record what they were asked.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/D3D8_Testing.h"

namespace {

struct RCalls {
  std::vector<std::string> calls;
  int result = 0;  // of the waits: 0 for SGI's success, non-zero for OML's
  bool fail_sgi = false;
} Fake;

int GetVideoSync(unsigned int* count) {
  Fake.calls.push_back("get sgi");
  *count = 7;
  return 0;
}
int WaitVideoSync(int divisor, int remainder, unsigned int* count) {
  Fake.calls.push_back("wait sgi " + std::to_string(divisor) + " " + std::to_string(remainder));
  *count = 8;
  return Fake.fail_sgi ? -1 : 0;
}
int GetSyncValues(void* display, unsigned long drawable, int64_t* ust, int64_t* msc, int64_t* sbc) {
  Fake.calls.push_back("get oml " + std::string(static_cast<const char*>(display)) + " " +
                       std::to_string(drawable));
  *ust = *sbc = 0;
  *msc = 41;
  return 1;
}
int WaitForMsc(void* display, unsigned long drawable, int64_t target, int64_t divisor,
               int64_t remainder, int64_t*, int64_t* msc, int64_t*) {
  Fake.calls.push_back("wait oml " + std::string(static_cast<const char*>(display)) + " " +
                       std::to_string(drawable) + " " + std::to_string(target) + " " +
                       std::to_string(divisor) + " " + std::to_string(remainder));
  *msc = target;
  return 1;
}

// Entry points by name; those in missing are not there.
std::function<void*(const char*)> Lookup(std::string missing = "") {
  return [missing](const char* name) -> void* {
    if (!missing.empty() && missing == name) return nullptr;
    if (!std::strcmp(name, "glXGetVideoSyncSGI")) return reinterpret_cast<void*>(GetVideoSync);
    if (!std::strcmp(name, "glXWaitVideoSyncSGI")) return reinterpret_cast<void*>(WaitVideoSync);
    if (!std::strcmp(name, "glXGetSyncValuesOML")) return reinterpret_cast<void*>(GetSyncValues);
    if (!std::strcmp(name, "glXWaitForMscOML")) return reinterpret_cast<void*>(WaitForMsc);
    return nullptr;
  };
}

class VBlank : public testing::Test {
 protected:
  void TearDown() override { D3D8_Test_VBlank(std::nullopt); }

  // The wait on a context that names the extensions, with its display and the refresh rate.
  TD3DVBlankWait Wait(const std::string& extensions, int refresh = 1000,
                      const std::string& missing = "", bool fail_sgi = false) {
    Fake = {};
    Fake.fail_sgi = fail_sgi;
    static char display[] = "dpy";
    D3D8_Test_VBlank(TD3DVBlankContext{display, 77, extensions, Lookup(missing), refresh});
    return D3D8_WaitVerticalBlank();
  }
};

TEST_F(VBlank, TheDriversExtensionIsUsedWhereTheContextHasIt) {
  const std::string sgi = "GLX_ARB_multisample GLX_SGI_video_sync GLX_EXT_swap_control";
  EXPECT_EQ(Wait(sgi), TD3DVBlankWait::VideoSync);
  // The counter read 7: the wait is for the next count, 8, of an even and odd pair.
  EXPECT_EQ(Fake.calls, (std::vector<std::string>{"get sgi", "wait sgi 2 0"}));

  EXPECT_EQ(Wait("GLX_OML_sync_control"), TD3DVBlankWait::SyncControl);
  EXPECT_EQ(Fake.calls, (std::vector<std::string>{"get oml dpy 77", "wait oml dpy 77 42 0 0"}));

  // With both the first serves.
  EXPECT_EQ(Wait("GLX_OML_sync_control GLX_SGI_video_sync"), TD3DVBlankWait::VideoSync);
}

TEST_F(VBlank, TheClockServesWhereNoExtensionDoes) {
  const struct {
    const char* extensions;
    const char* missing;
    bool fail_sgi;
    TD3DVBlankWait used;
  } cases[] = {
      {"", "", false, TD3DVBlankWait::Clock},
      // Names that only begin or end like the extension's are other extensions.
      {"GLX_SGI_video_sync_x XGLX_OML_sync_control", "", false, TD3DVBlankWait::Clock},
      {"GLX_SGI_video_sync", "glXWaitVideoSyncSGI", false, TD3DVBlankWait::Clock},
      {"GLX_SGI_video_sync GLX_OML_sync_control", "glXGetVideoSyncSGI", false,
       TD3DVBlankWait::SyncControl},
      {"GLX_SGI_video_sync GLX_OML_sync_control", "", true, TD3DVBlankWait::SyncControl},
      {"GLX_OML_sync_control", "glXWaitForMscOML", false, TD3DVBlankWait::Clock},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Wait(c.extensions, 1000, c.missing, c.fail_sgi), c.used)
        << c.extensions << " without " << c.missing;
  // Without a refresh rate the clock has no beat to go by.
  EXPECT_EQ(Wait("", 0), TD3DVBlankWait::NotWaited);
  EXPECT_EQ(Wait("GLX_SGI_video_sync", 0), TD3DVBlankWait::VideoSync);
}

// No context of GLX here (the offscreen driver's is EGL's) and no refresh rate: no wait at all.
TEST_F(VBlank, HeadlessThereIsNothingToWaitFor) {
  EXPECT_EQ(D3D8_WaitVerticalBlank(), TD3DVBlankWait::NotWaited);
}

}  // namespace
