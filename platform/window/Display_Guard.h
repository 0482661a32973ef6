#pragma once
// The guard of the desktop's display mode: a small process of its own that holds the X
// display's configuration as it was before the runner first switched the mode, and puts it back
// if the runner ends, however it ends (a crash or a kill too), while the mode is still its own.
// Only for SDL's x11 driver; elsewhere, or when the guard cannot start, nothing happens.

// Before the runner switches the display's mode (the guard starts on the first call).
void DisplayGuard_Arm();
// Once the runner has given the display its desktop mode back itself.
void DisplayGuard_Disarm();
