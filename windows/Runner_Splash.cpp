#include "windows/Runner_Splash.h"

TSplashForm* SplashForm = nullptr;
