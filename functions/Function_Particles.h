#pragma once
// The built-ins of the particle engine (types, systems, particles, emitters, attractors,
// destroyers, deflectors, changers) and of the built-in effects.

// Appends the module's 82 built-ins to the function table in their fixed order.
void Function_Particles_Register();
