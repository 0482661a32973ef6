#pragma once
// The built-ins that reach the graphics engine: display modes, the game window and its region,
// the mouse through views, presenting, saving the screen and reading a screen pixel.

// Registers the unit's built-ins in their table order; once, before any game is loaded.
void Function_Graphics_Register();
