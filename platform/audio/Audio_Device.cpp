/*
 * Chooses the device that the rest of the program plays through: an installed test device,
 * otherwise the single OpenAL one. The other test functions go to the OpenAL device directly, even
 * while a test device is installed.
 */
#include "platform/audio/Audio.h"
#include "platform/audio/Audio_OpenAL.h"
#include "platform/audio/Audio_Testing.h"

namespace {

TAudioDevice* g_test_device = nullptr;

// Constructed on first use, so a run that only uses a test device never creates it.
TAudioOpenAL& OpenAL() {
  static TAudioOpenAL device;
  return device;
}

}  // namespace

TAudioDevice& Audio_Device() { return g_test_device ? *g_test_device : OpenAL(); }

// The pointer is not owned and must outlive its use; null brings back the OpenAL device.
void Audio_Test_SetDevice(TAudioDevice* device) { g_test_device = device; }

bool Audio_Test_OpenLoopback(int32_t rate, int32_t channels) {
  return OpenAL().OpenLoopback(rate, channels);
}

void Audio_Test_Render(float* interleaved, int32_t frames) { OpenAL().Render(interleaved, frames); }

int64_t Audio_Test_PlayedFrames(TAudioSegment segment) { return OpenAL().PlayedFrames(segment); }

void Audio_Test_RefillFromPump(bool pump) { OpenAL().UseMessagePump(pump); }
