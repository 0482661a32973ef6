#pragma once
// Motion-planning built-ins: straight-line and potential-field steps and paths, and the grids.

// Appends the mp_* built-ins to the function table in their fixed order.
void Function_Game_RegisterPlanning();
