#pragma once
// The window that holds the particle shape images.
#include "platform/window/Window.h"

class TParticleForm : public TWindow {};

extern TParticleForm* ParticleForm;
