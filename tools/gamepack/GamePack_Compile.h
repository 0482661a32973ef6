#pragma once
// Every piece of the game's code compiled with the engine's own compiler once the whole
// description is read, so that a game the runner cannot compile is refused when it is packed.
// The pieces are checked in the order the runner compiles them; the first error refuses the game
// with the file, the JSON path, the line, the position and the compiler's message.
#include <functional>
#include <string>
#include <vector>

#include "tools/gamepack/GamePack_Fields.h"

class CEvent;

enum TCodeStage : int {
  csConstants,  // defined in order, so later code sees their values
  csTriggers,
  csScripts,
  csTimeLines,
  csObjects,
  csInitCode,
  csRooms,
  csStageCount
};

// Forgets every deferred check.
void GamePack_ClearCode();
// Runs check, which raises EDescription, when the code of stage is checked.
void GamePack_DeferCode(TCodeStage stage, std::function<void()> check);
// The functions code and actions may call: scripts, extension functions and built-ins.
std::vector<std::string> GamePack_FunctionNames();
// " (did you mean NAME?)" for a function name that is not one, or "": the nearest function, and
// show_debug_message for the printing functions of other languages.
std::string GamePack_SuggestFunction(const std::string& name);
// Hands the compiler the names of every resource, then runs the checks stage by stage.
void GamePack_CheckCode();

// Compiles text as a program, or as an expression; refuses it at path otherwise. file: the file
// the text came from, "" for game.json.
void GamePack_CompileText(TAt path, const std::string& file, const std::string& text,
                          bool expression);
// Compiles an event as the runner does; on failure the failing action and the argument whose
// expression failed (-1: the action's code).
bool GamePack_CompileEvent(CEvent& event, int32_t& action, int32_t& argument);
// Refuses text at path with the compiler's error that was just recorded.
[[noreturn]] void GamePack_RefuseCode(TAt path, const std::string& file, const std::string& text,
                                      bool expression);
// Hands the compiler the names of every resource list and of the triggers' constants.
void GamePack_ShareNames();
