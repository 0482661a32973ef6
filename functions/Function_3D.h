#pragma once
// The d3d_ built-ins: 3D mode and its render settings, free primitives, shapes, camera and
// projection, the world transform and its stack, lights, and 3D models.

// Registers the unit's 76 built-ins in their table order; once, before any game is loaded.
void Function_3D_Register();
