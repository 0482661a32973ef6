/*
 * Gives the handlers their shared way to fail without throwing, and runs the registration routine
 * of every built-in module in one fixed sequence.
 */
#include "functions/Function_Main.h"

#include "code/Code_Error.h"
#include "functions/Function_3D.h"
#include "functions/Function_Action.h"
#include "functions/Function_DPlay.h"
#include "functions/Function_Data_Structures.h"
#include "functions/Function_Drawing.h"
#include "functions/Function_File.h"
#include "functions/Function_Game.h"
#include "functions/Function_Graphics.h"
#include "functions/Function_Interaction.h"
#include "functions/Function_Math.h"
#include "functions/Function_Misc.h"
#include "functions/Function_Particles.h"
#include "functions/Function_Resource_Media.h"
#include "functions/Function_Resource_World.h"
#include "functions/Function_Sound.h"

void Function_Error(RValue& result, const std::string& message) {
  // The result is set after the report, so anything the handler had already stored is replaced and
  // a script that carries on reads the number 0.
  Code_Error_Runtime(message, false);
  Code_SetReal(result, 0.0);
}

// The string built-ins have no call of their own here, because Function_Math_Register adds them
// partway through its own list.
void Function_RegisterAll() {
  Function_Graphics_Register();
  Function_Drawing_Register();
  Function_Drawing_Image_Register();
  Function_Drawing_Tile_Register();
  Function_Drawing_Surface_Register();
  Function_Math_Register();
  Function_Game_Register();
  Function_File_Register();
  Function_Interaction_Register();
  Function_Data_Structures_Register();
  Function_Sound_Register();
  Function_DPlay_Register();
  Function_Misc_Register();
  Function_Particles_Register();
  Function_3D_Register();
  Function_Resource_Media_Register();
  Function_Resource_World_Register();
  // The actions last: several of them are registered on the handler of a built-in above.
  Register_ActionFunctions();
}
