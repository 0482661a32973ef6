#include "code/Code_Script.h"

RScriptWorld Code_Script_World;
