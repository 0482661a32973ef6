/* Preloaded into a packed game by the loading-window test: the first time the game hides a
   window (the loading window, at the end of preparing), it writes the file
   "$RUNNER_TEST_HOLD.ready" and waits, for a minute at most, until the file $RUNNER_TEST_HOLD
   exists, so that the test can read the screen while the window still stands there. */
#define _GNU_SOURCE
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

void SDL_HideWindow(SDL_Window* window) {
  static void (*real)(SDL_Window*);
  static int held;
  if (!real) real = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_HideWindow");
  const char* hold = getenv("RUNNER_TEST_HOLD");
  if (hold && !held) {
    char ready[4096];
    FILE* f;
    held = 1;
    snprintf(ready, sizeof ready, "%s.ready", hold);
    if ((f = fopen(ready, "w"))) fclose(f);
    for (int i = 0; i < 6000 && access(hold, F_OK) != 0; i++) usleep(10000);
  }
  real(window);
}
