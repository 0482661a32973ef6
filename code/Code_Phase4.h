#pragma once
// Phase 4: locals, direct variables and constant folding.
#include "code/Code_Main.h"

bool Code_Phase4_Optimize(CCode* code, RToken& root);
