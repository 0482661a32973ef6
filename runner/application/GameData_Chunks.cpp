/*
 * Ties each resource kind to its load and save routines in a single ordered table, so that reading
 * and writing follow the same sequence. Most kinds are saved from the lists their own modules
 * hold, while extension packages also need the file bytes carried in the description. A writer
 * must therefore fill the modules before it calls the save routines.
 */
#include "runner/application/GameData_Chunks.h"

#include "run/Event_Library.h"
#include "runner/foundation/GameData_Format.h"
#include "runner/foundation/Support_Stream.h"
#include "runner/resources/Background_Main.h"
#include "runner/resources/DataNew_Main.h"
#include "runner/resources/Extension_Main.h"
#include "runner/resources/Font_Main.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Path_Main.h"
#include "runner/resources/Room_Main.h"
#include "runner/resources/Script_Main.h"
#include "runner/resources/Sound_Main.h"
#include "runner/resources/Sprite_Main.h"
#include "runner/resources/TimeLine_Main.h"
#include "runner/resources/Trigger_Main.h"
#include "runner/script/Constant_Main.h"
#include "windows/Help_Main.h"

namespace {

// Kinds whose own module keeps what was read: the writer fills that module first.
template <void (*Save)(CStream&)>
void WriteKept(CStream& stream, const TGameDataDesc&) {
  // The description is ignored; the parameter is there so that every instance fits the save
  // pointer of TGameDataChunk.
  Save(stream);
}

void WriteExtensions(CStream& stream, const TGameDataDesc& desc) {
  Extension_SaveToStream(stream, desc.extension_files);
}

}  // namespace

// Row order is reading order, so moving a row changes the layout of the data. The percentages rise
// from 0 to 49, and the preparing steps in Runner_Prepare.cpp carry on from 50. The array size is
// fixed at 16: with a row removed and the size left alone, the last entry would silently hold null
// routines.
const std::array<TGameDataChunk, 16> GameData_Chunks{{
    {0, "Loading extension packages", Extension_LoadFromStream, WriteExtensions},
    {5, "Loading triggers", Trigger_LoadFromStream, WriteKept<Trigger_SaveToStream>},
    {6, "Loading constants", Constant_LoadFromStream, WriteKept<Constant_SaveToStream>},
    {7, "Loading sounds", Sound_LoadFromStream, WriteKept<Sound_SaveToStream>},
    {10, "Loading sprites", Sprite_LoadFromStream, WriteKept<Sprite_SaveToStream>},
    {23, "Loading backgrounds", Background_LoadFromStream, WriteKept<Background_SaveToStream>},
    {30, "Loading paths", Path_LoadFromStream, WriteKept<Path_SaveToStream>},
    {32, "Loading scripts", Script_LoadFromStream, WriteKept<Script_SaveToStream>},
    {34, "Loading fonts", Font_LoadFromStream, WriteKept<Font_SaveToStream>},
    {36, "Loading time lines", TimeLine_LoadFromStream, WriteKept<TimeLine_SaveToStream>},
    {38, "Loading objects", Object_LoadFromStream, WriteKept<Object_SaveToStream>},
    {40, "Loading rooms", Room_LoadFromStream, WriteKept<Room_SaveToStream>},
    {43, "Loading included files", DataFile_LoadFromStream, WriteKept<DataFile_SaveToStream>},
    {45, "Loading help", Help_LoadFromStream, WriteKept<Help_SaveToStream>},
    {47, "Loading library init code", Action_LoadLibraryInitCode,
     WriteKept<Action_SaveLibraryInitCode>},
    {49, "Loading room order", Room_LoadOrder, WriteKept<Room_SaveOrder>},
}};
