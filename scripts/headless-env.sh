# Sourced by scripts/test.sh and scripts/fuzz.sh before they run programs of a build: no display
# needed (SDL_VIDEODRIVER, offscreen unless set), no sound device, a fresh registry folder removed
# at exit, and the sanitizers' options; in the sanitizer build (SANITIZE=ON) the stack a game's
# call depth needs, since sanitized frames are several times larger.
# shellcheck shell=bash
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
# Thread-local storage is not scanned: LeakSanitizer's tracer crashes on the thread-local blocks
# of some library threads at exit. Skipping that scan can only add reports, never hide a leak.
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0:use_tls=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
if [ "${SANITIZE:-OFF}" = "ON" ]; then ulimit -s 65536 2>/dev/null || true; fi
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
