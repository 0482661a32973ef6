#pragma once
// The system's keyboard beyond window messages: keys sent to it as if typed, the keys held now
// and the Num Lock state. Keys are virtual-key codes.
// On X (SDL's x11 driver) that is the X server's keyboard: a key sent goes through XTest to the
// window that has the focus, as a key of the keyboard does, with the characters it types there,
// and the state is the server's, whichever window has the focus. Elsewhere (no one sees the
// windows, another driver, a server without XTest for the keys sent) the layer stands in for it: a
// key sent goes into our own window's queue, with the character it types, and the state is what our
// windows saw and what was sent.
class TWindow;

// Num Lock is on and its key is not held at the moment.
bool Keyboard_NumLock();
// Sends the Num Lock key down and up, which switches its state.
void Keyboard_ToggleNumLock(TWindow* window);
// Sends a key going down or up; window is our own window that stands for the focus where the
// layer stands in for the system (nothing without one).
void Keyboard_SendKey(TWindow* window, int key, bool down);
// Whether the key is held now; the codes 1, 2 and 4 are the left, right and middle mouse buttons.
bool Keyboard_KeyHeld(int key);
