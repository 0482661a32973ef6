#pragma once
// Type tests, the random generator, arithmetic, transcendental functions, argument-list
// functions and geometry; the string built-ins (Function_String) register in their midst.

// Appends the module's built-ins to the function table in their fixed order.
void Function_Math_Register();
