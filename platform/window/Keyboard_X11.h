#pragma once
// The X server's keyboard, for SDL's x11 driver, through the layer's own connection. Keys are
// virtual-key codes; each routine answers false, and does nothing, off X.

// Sends the key going down or up through XTest, as the keyboard would: the server hands it to
// the window that has the focus. A key without a key code on the server's keyboard is not sent;
// false also where the server lacks XTest.
bool KeyboardX11_Send(int key, bool down);
// Whether the key (a mouse button for the codes 1, 2 and 4) is held now on the server.
bool KeyboardX11_Held(int key, bool& held);
// Whether Num Lock is locked on the server's keyboard.
bool KeyboardX11_NumLockOn(bool& on);
