#include "functions/Function_Main.h"

#include "code/Code_Error.h"
#include "functions/Function_Data_Structures.h"
#include "functions/Function_File.h"
#include "functions/Function_Game.h"
#include "functions/Function_Graphics.h"
#include "functions/Function_Math.h"
#include "functions/Function_Misc.h"
#include "functions/Function_Particles.h"

void Function_Error(RValue& result, const std::string& message) {
  Code_Error_Runtime(message, false);
  Code_SetReal(result, 0.0);
}

void Function_RegisterAll() {
  Function_Graphics_Register();
  Function_Math_Register();
  Function_Game_Register();
  Function_File_Register();
  Function_Data_Structures_Register();
  Function_Misc_Register();
  Function_Particles_Register();
}
