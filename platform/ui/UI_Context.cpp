/*
 * Holds the single record that UI() hands to its callers.
 */
#include "platform/ui/UI_Context.h"

RUI UI_Context;
