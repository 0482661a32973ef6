#pragma once
// The modifier keys as they are held at the moment, whichever window has the keyboard.

bool Window_CtrlHeld();
bool Window_AltHeld();
