// Compiled scripts for the game data: script source compiled with the game's own compiler,
// with the host functions the game registers declared first (their positions are part of the
// compiled form), then written in the compiled-file layout.
#pragma once

#include <string>
#include <string_view>

#include "SeekData/Bytes.h"

struct ScriptHostName {
  const char* name;
  u32 typeWord;
};

// The script manager's own host functions, in the order the game registers them on every
// script holder.
extern const ScriptHostName kScriptManagerHostFunctions[6];

struct ScriptSummary {
  bool compiled = false;  // the input was already in the compiled form
  u32 functions = 0;      // script functions (host functions not counted), nested included
  u32 blocks = 0;
  u32 instructions = 0;
};

// The holder a script is loaded into: the level's main holder has the script manager's host
// functions only; a game object's holder has the game object's script functions after them
// (ObjectScriptFunctions.h).
enum class ScriptHolderKind { Main, Object };

// Compiles source (or reads a compiled buffer) the way the game loads a script into a holder of
// that kind. parentSource: the main script, compiled first as the parent of an object script
// (its exported names are visible), or empty. link: also run the link step of a build, which
// refuses calls of functions and uses of external variables that no script declares. On
// success fills compiled (the compiled-file bytes) and summary; on failure returns false with
// the compiler's diagnostic.
bool CompileScript(std::string_view source, std::string_view parentSource, ScriptHolderKind kind, bool link,
                   Bytes* compiled, ScriptSummary* summary, std::string* diagnostic);
