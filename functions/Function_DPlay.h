#pragma once
// The mplay_ built-ins: connections, sessions, players, messages and shared values.

// Appends the module's built-ins to the function table in their fixed order.
void Function_DPlay_Register();
