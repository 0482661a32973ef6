#include "code/Code_Script.h"

int32_t Script_ArgumentCount = 0;
int32_t Script_Index = -1;
RScriptWorld Code_Script_World;
uint64_t Code_Script_Epoch = 1;
