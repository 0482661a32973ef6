#pragma once
// The interaction built-ins: splash screens, message, question and input boxes and their look,
// the game information, the high-score table, popup menus, the colour, file and folder dialogs,
// and the keyboard, mouse and joystick queries and waits.
#include <string>

struct RValue;

// Registers the 98 built-ins in their fixed order.
void Function_Interaction_Register();

// The text a message box shows for a value: a string as it is, a whole real as its digits, any
// other real with two decimals; "#" breaks the line.
std::string Interaction_MessageText(const RValue& value);
