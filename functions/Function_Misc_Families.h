#pragma once
// The families of miscellaneous built-ins, each registered in its table's order by
// Function_Misc_Register.

void Function_Misc_RegisterExternals();  // outside libraries and get_function_address
void Function_Misc_RegisterVariables();  // variables by name
void Function_Misc_RegisterDates();      // dates and times
