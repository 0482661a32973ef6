#pragma once
// The resource built-ins of sprites, backgrounds, sounds and fonts: reading, adding, replacing,
// copying, deleting and saving them while the game runs.

void Function_Resource_Media_Register();
