#pragma once
// The sound built-ins (playing and shaping the game's sounds through the sound engine), the CD
// built-ins and raw media-control command strings.

// Appends the module's built-ins to the function table in their fixed order.
void Function_Sound_Register();
