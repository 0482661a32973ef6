/*
 * Defines the shared loading window pointer, null until it is assigned.
 */
#include "runner/Runner_Load.h"

TLoadForm* LoadForm = nullptr;
