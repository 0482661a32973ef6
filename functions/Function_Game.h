#pragma once
// Game-play built-ins: room changes, ending and restarting the game, waiting.

// Appends the module's built-ins to the function table in their fixed order.
void Function_Game_Register();
