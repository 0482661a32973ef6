#pragma once
// Conversions between reals and text and the string built-ins on UTF-8 text.
#include <string>

// Appends the conversion and string built-ins to the function table in their fixed order.
void Function_String_Register();

// Ordinal comparison as UTF-16 code units: negative, 0 or positive.
int Function_String_Compare(const std::string& a, const std::string& b);
