#pragma once
// The resource built-ins of scripts, paths, time lines, objects and rooms: queries, setters, and
// additions, copies, edits and deletions while the game runs.

// Registers the unit's 88 built-ins in their table order; once, before any game is loaded.
void Function_Resource_World_Register();
