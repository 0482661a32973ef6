#pragma once
// The entry routine and the main window.

// The program's main block: sets up tracing and error handling, creates the windows and runs the
// message loop until the game ends. Returns the process exit code.
int Runner_Entry(int argc, char** argv);
