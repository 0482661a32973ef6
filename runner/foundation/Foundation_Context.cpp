/*
 * Holds the foundation's shared state and resets it by assigning a fresh record.
 */
#include "runner/foundation/Foundation_Context.h"

RFoundation Foundation_Context;

void Foundation_Reset() { Foundation() = RFoundation{}; }
