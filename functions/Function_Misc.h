#pragma once
// Built-ins that reach into the engine itself: performing events, outside libraries, code given
// as text, variables by name, the clipboard, the process priority and the application title, the
// debug messages, the address of a built-in, and dates and times.

// Appends the module's built-ins to the function table in their fixed order.
void Function_Misc_Register();
