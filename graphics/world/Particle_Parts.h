#pragma once
// The parts of a particle system, each kind in its own array of the system: emitters (bursts and
// streams of particles in a region), attractors (pull towards a point), destroyers (kill in a
// region), deflectors (bounce in a rectangle) and changers (turn one type into another in a
// region). A part is addressed by the system's index and its index in the kind's array; every
// routine checks both.
#include <cstdint>

struct RParticle;
struct RParticleSystem;

// The five routines of each kind: Create gives -1 when the system does not exist, else the first
// entry not created (or a new one), cleared; Destroy_All empties the array; Exists asks for the
// system, the index within the array and the entry created.
int32_t Particle_Emitter_Create(int32_t ps);
void Particle_Emitter_Destroy(int32_t ps, int32_t ind);
void Particle_Emitter_Destroy_All(int32_t ps);
bool Particle_Emitter_Exists(int32_t ps, int32_t ind);
void Particle_Emitter_Clear(int32_t ps, int32_t ind);
int32_t Particle_Attractor_Create(int32_t ps);
void Particle_Attractor_Destroy(int32_t ps, int32_t ind);
void Particle_Attractor_Destroy_All(int32_t ps);
bool Particle_Attractor_Exists(int32_t ps, int32_t ind);
void Particle_Attractor_Clear(int32_t ps, int32_t ind);
int32_t Particle_Destroyer_Create(int32_t ps);
void Particle_Destroyer_Destroy(int32_t ps, int32_t ind);
void Particle_Destroyer_Destroy_All(int32_t ps);
bool Particle_Destroyer_Exists(int32_t ps, int32_t ind);
void Particle_Destroyer_Clear(int32_t ps, int32_t ind);
int32_t Particle_Deflector_Create(int32_t ps);
void Particle_Deflector_Destroy(int32_t ps, int32_t ind);
void Particle_Deflector_Destroy_All(int32_t ps);
bool Particle_Deflector_Exists(int32_t ps, int32_t ind);
void Particle_Deflector_Clear(int32_t ps, int32_t ind);
int32_t Particle_Changer_Create(int32_t ps);
void Particle_Changer_Destroy(int32_t ps, int32_t ind);
void Particle_Changer_Destroy_All(int32_t ps);
bool Particle_Changer_Exists(int32_t ps, int32_t ind);
void Particle_Changer_Clear(int32_t ps, int32_t ind);

// Setters; each does nothing unless the part exists.
void Particle_Emitter_Set_Region(int32_t ps, int32_t ind, double xmin, double xmax, double ymin,
                                 double ymax, int32_t shape, int32_t posdistr);
void Particle_Emitter_Burst(int32_t ps, int32_t ind, int32_t parttype, int32_t number);
void Particle_Emitter_Stream(int32_t ps, int32_t ind, int32_t parttype, int32_t number);
void Particle_Attractor_Set_Position(int32_t ps, int32_t ind, double x, double y);
void Particle_Attractor_Set_Force(int32_t ps, int32_t ind, double force, double dist, int32_t kind,
                                  bool additive);
void Particle_Destroyer_Set_Region(int32_t ps, int32_t ind, double xmin, double xmax, double ymin,
                                   double ymax, int32_t shape);
void Particle_Deflector_Set_Region(int32_t ps, int32_t ind, double xmin, double xmax, double ymin,
                                   double ymax);
void Particle_Deflector_Set_Kind(int32_t ps, int32_t ind, int32_t kind);
void Particle_Deflector_Set_Friction(int32_t ps, int32_t ind, double friction);
void Particle_Changer_Set_Region(int32_t ps, int32_t ind, double xmin, double xmax, double ymin,
                                 double ymax, int32_t shape);
void Particle_Changer_Set_Types(int32_t ps, int32_t ind, int32_t part1, int32_t part2);
void Particle_Changer_Set_Kind(int32_t ps, int32_t ind, int32_t kind);

// The phases of a system's update that the parts perform (the system exists).
void Particle_Attract(const RParticleSystem& sys, const RParticle& p, double& vx, double& vy,
                      double& dx, double& dy);
void Particle_Deflect(RParticleSystem& sys);
void Particle_Change(RParticleSystem& sys);
void Particle_Destroy_In_Regions(RParticleSystem& sys);  // ends by removing the dead
void Particle_Stream(int32_t ps);
