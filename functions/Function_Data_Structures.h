#pragma once
// The ds_ built-ins: one slot table per data-structure class, the slot index being the id.

// Appends the ds_* built-ins to the function table in their fixed order.
void Function_Data_Structures_Register();

// Frees every structure and empties the tables: ids start at 0 again.
void Function_Data_Structures_Clear();
