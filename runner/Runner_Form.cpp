/*
 * Returns exit code 1 at once, whatever the arguments.
 */
#include "runner/Runner_Form.h"

int Runner_Entry(int, char**) { return 1; }
