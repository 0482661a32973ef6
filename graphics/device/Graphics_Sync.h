#pragma once
// Waiting for the vertical blank of the display.
void GR_Sync_Wait_VBlank();
