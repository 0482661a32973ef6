#include "code/Code_Script.h"

RScriptRunning Script_Running{0, -1};
RScriptWorld Code_Script_World;
uint64_t Code_Script_Epoch = 1;
