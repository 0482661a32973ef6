/*
 * Holds the hook record and answers false for a hook not installed.
 */
#include "run/Run_Windows.h"

RRunWindows Run_Windows;

bool Run_HelpEmbedded() { return Run_Windows.helpEmbedded && Run_Windows.helpEmbedded(); }
bool Run_SplashEmbedded() { return Run_Windows.splashEmbedded && Run_Windows.splashEmbedded(); }
