#pragma once
// How the debugger's windows show values, and the lines of their variable lists.
#include <cstdint>
#include <string>

#include "code/Code_Main.h"

class CInstance;

// A string as it is; a real as a whole number when it is one within 1e-12, else with the first
// of 2, 4, 6 or 8 decimals that shows it within 1e-12, else with 10, in at most 10 significant
// digits (more integer digits give the exponent form, as do whole numbers beyond the 64-bit
// integers). Never "-0"; "INF", "-INF" and "NAN" for the reals that are no numbers.
std::string Debug_ValueToText(const RValue& v);

// name + ":" padded with blanks to 20 characters (longer names kept whole), the value text
// without characters of code 0, then a line break.
void Debug_AddValueLine(std::string& text, const std::string& name, const RValue& value);
// A whole decimal number in the 32-bit range, with an optional sign; false for other texts.
bool Debug_TextToInteger(const std::string& text, int32_t& value);

// A value line of the named built-in variable as its getter reads it for inst.
void Debug_AddBuiltInLine(std::string& text, const std::string& name, CInstance* inst);
// 32 "_" and a line break.
void Debug_AddSeparator(std::string& text);
