/*
 * Defines the global pointer to the error window, null at first.
 */
#include "code/Code_ErrorForm.h"

TErrorForm* ErrorForm = nullptr;
