/*
 * Defines the media record and resets it; shutdown runs first because SND_Shutdown needs the live
 * fields.
 */
#include "media/Media_Context.h"

#include "platform/window/Window.h"

RMedia Media_Context;

void Media_Reset() {
  SND_Shutdown();
  MP_End();
  DLL_Finalize();
  Media() = RMedia{};
}
