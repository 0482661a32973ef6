#pragma once
// Conversions between reals and text and the string built-ins on UTF-8 text.
#include <string>

// Appends the conversion and string built-ins to the function table in their fixed order.
void Function_String_Register();

// What string() gives for a real: a whole number as it is, else two decimals with '.'.
std::string Function_String_Of_Real(double x);

// Ordinal comparison as UTF-16 code units: negative, 0 or positive.
int Function_String_Compare(const std::string& a, const std::string& b);
