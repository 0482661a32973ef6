#pragma once
// Starting other programs and opening documents: posix_spawn and xdg-open, never a shell string.
#include <string>
#include <vector>

// Splits a command line into arguments by the Windows rules. The program name (the first
// argument) is taken literally: up to the next double quote when it begins with one, else up to
// the first blank. In the other arguments blanks separate, double quotes group, 2n backslashes
// before a quote give n backslashes and the quote toggles grouping, 2n+1 backslashes before a
// quote give n backslashes and a literal quote, and other backslashes are literal.
std::vector<std::string> Shell_SplitCommandLine(const std::string& line);

// Starts argv[0] (looked up in PATH when it holds no "/") with the given arguments in the given
// working directory (empty: ours). Only standard input, output and error are inherited.
// Returns the child's process id, or -1 when it could not be started.
int Shell_Spawn(const std::vector<std::string>& argv, const std::string& directory);

// True once the child has ended (it is then reaped); its exit code goes to *exit_code, or -1
// when it was killed by a signal.
bool Shell_ChildEnded(int pid, int* exit_code = nullptr);

// Gives up a child no one waits for: it is reaped once it has ended.
void Shell_Detach(int pid);

// Opens a document or web address with the desktop's opener, the target as its one argument,
// in the given working directory. True when the opener accepted it.
bool Shell_Open(const std::string& target, const std::string& directory);

// The opener program ("xdg-open"); tests point it at their own.
void Shell_SetOpener(const std::string& program);
