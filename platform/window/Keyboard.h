#pragma once
// The keyboard beyond window messages: the Num Lock state, keys held now, and keys synthesized
// for one of our own windows (they reach that window's queue only, never other programs).
class TWindow;

bool Keyboard_NumLock();
// Switches the Num Lock state and sends its key down and up to window.
void Keyboard_ToggleNumLock(TWindow* window);
// A key (virtual-key code) going down or up, queued for window; nothing without one.
void Keyboard_SendKey(TWindow* window, int key, bool down);
// Whether the key (virtual-key code) is held now, as far as our windows saw it.
bool Keyboard_KeyHeld(int key);
