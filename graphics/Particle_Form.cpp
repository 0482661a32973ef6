/*
 * Holds the global pointer to the particle window, null at start.
 */
#include "graphics/Particle_Form.h"

TParticleForm* ParticleForm = nullptr;
