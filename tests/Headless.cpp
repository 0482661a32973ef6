// Linked into every test program: it runs headless and silent unless its environment says
// otherwise (SDL's offscreen video, a dummy SDL audio driver and OpenAL Soft's null device).
#include <cstdlib>

namespace {

const bool kHeadless = [] {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  return true;
}();

}  // namespace
