/*
 * Defines the one application record; a reset assigns a fresh one over it.
 */
#include "runner/application/Application_Context.h"

RApplication Application_Context;

void Application_Reset() { Application() = RApplication{}; }
