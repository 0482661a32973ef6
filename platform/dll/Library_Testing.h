#pragma once
// Test seam of the library layer.
#include <cstdint>

// Libraries opened through Library_Open and not yet closed.
int32_t Library_OpenCount();
