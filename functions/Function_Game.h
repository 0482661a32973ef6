#pragma once
// Game-play built-ins: moving, placing and finding instances, creating, changing, destroying and
// activating them, room changes, ending, restarting, saving and loading the game, waiting, and
// the platform calls.

// Appends the module's built-ins to the function table in their fixed order.
void Function_Game_Register();
