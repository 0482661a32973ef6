/*
 * Reads SDL's modifier state, where the left or the right key counts.
 */
#include "platform/window/Window_Shift.h"

#include <SDL2/SDL_keyboard.h>

bool Window_CtrlHeld() { return (SDL_GetModState() & KMOD_CTRL) != 0; }

bool Window_AltHeld() { return (SDL_GetModState() & KMOD_ALT) != 0; }
