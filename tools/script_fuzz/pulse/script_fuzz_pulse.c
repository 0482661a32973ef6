/* Preloaded into the games of the script fuzzer: every time the game takes its window messages
   (each step, and in every wait), at most every 20 ms, a count goes up in the file
   $SCRIPT_FUZZ_PULSE (8 bytes), so that the fuzzer tells a game that still runs from one that
   hangs. */
#define _GNU_SOURCE
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

int SDL_PollEvent(SDL_Event* event) {
  static int (*real)(SDL_Event*);
  static int fd = -2;
  static uint64_t count;
  static struct timespec last;
  if (!real) real = (int (*)(SDL_Event*))dlsym(RTLD_NEXT, "SDL_PollEvent");
  if (fd == -2) {
    const char* path = getenv("SCRIPT_FUZZ_PULSE");
    fd = path ? open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644) : -1;
  }
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long ms = (now.tv_sec - last.tv_sec) * 1000 + (now.tv_nsec - last.tv_nsec) / 1000000;
  if (fd >= 0 && ms >= 20) {
    count++;
    if (pwrite(fd, &count, sizeof count, 0) != (ssize_t)sizeof count) {
      close(fd);
      fd = -1;
    }
    last = now;
  }
  return real(event);
}
