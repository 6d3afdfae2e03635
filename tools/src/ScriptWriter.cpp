/*
 * Compiles a script in a fresh engine, counts what the result holds and writes it out as compiled
 * bytes. A parent source is compiled first, as a main script in an instance of its own, which
 * becomes the parent of the script's instance. When linking is asked for, the parent's top level
 * runs before the script is linked, since the link needs the globals made there. The engine lives
 * for one call, so nothing carries over to the next script.
 */
#include "SeekData/ScriptWriter.h"

#include "Kest/ScriptCompiledFile.h"
#include "Kest/ScriptCompiler.h"
#include "Kest/ScriptEngine.h"
#include "Kest/ScriptHost.h"
#include "Kest/ScriptInterpreter.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "Objects/ObjectScriptFunctions.h"

const ScriptHostName kScriptManagerHostFunctions[6] = {
    {"eTRACE", ScriptTypes(SCRIPT_TYPE_STRING)},
    {"eASSERT", ScriptTypes(SCRIPT_TYPE_STRING)},
    {"randomFloat", ScriptTypes(SCRIPT_TYPE_FLOAT, SCRIPT_TYPE_FLOAT)},
    {"randomLong", ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_ULONG)},
    {"_command", ScriptTypes(SCRIPT_TYPE_STRING, SCRIPT_TYPE_STRING, SCRIPT_TYPE_STRING)},
    {"sendObjectMessage", ScriptTypes(SCRIPT_TYPE_STRING, SCRIPT_TYPE_STRING, SCRIPT_TYPE_ULONG, SCRIPT_TYPE_ULONG)}};

namespace {

// Host functions do nothing here: only a main script's top level runs (within a bound), so
// that its globals exist for the link step of an object script.
i32 NotRun(void*, ScriptHostCall*) { return SCRIPT_DONE_NOVALUE; }
constexpr u32 kTopLevelSteps = 1000000;

bool Register(ScriptEngine* engine, ScriptInstance* instance, ScriptHolderKind kind) {
  for (const ScriptHostName& host : kScriptManagerHostFunctions) {
    if (ScriptRegisterHostFunction(engine, instance, host.name, ScriptCallManagerFunction, host.typeWord, nullptr, NotRun,
                                   0) < 0) {
      return false;
    }
  }
  // A main script gets the manager functions alone; other kinds get the object functions as well.
  if (kind == ScriptHolderKind::Main) return true;
  for (const ObjectScriptFunctionRow& row : kObjectScriptFunctions) {
    if (ScriptRegisterHostFunction(engine, instance, row.name, ScriptCallObjectFunction, row.typeWord, nullptr, NotRun,
                                   0) < 0) {
      return false;
    }
  }
  return true;
}

// Adds up one function record and, by recursion, the script functions nested in it. The record
// passed in is not itself counted as a function: a root with 2 blocks and one script function of 1
// block gives 3 blocks and 1 function.
void Count(const ScriptFunctionRecord& f, ScriptSummary* summary) {
  summary->blocks += f.blocks.count;
  summary->instructions += f.body.code.count;
  for (u32 i = 0; i < f.blocks.count; ++i) summary->instructions += f.blocks[i]->code.count;
  for (u32 i = 0; i < f.functions.count; ++i) {
    // A host index other than 0xFFFFFFFF marks a host function, which is left out of the counts.
    if (f.functions[i]->hostIndex != 0xFFFFFFFFu) continue;
    ++summary->functions;
    Count(*f.functions[i], summary);
  }
}

std::string LastError(ScriptEngine* engine) {
  wchar text[SCRIPT_ERROR_MAX];
  ScriptGetLastError(engine, text, SCRIPT_ERROR_MAX);
  std::string message = UtilsUtf16ToUtf8(text);
  return message.empty() ? UtilsFormatA("status 0x%08X", engine->lastStatus) : message;
}

i32 CompileInto(ScriptEngine* engine, ScriptInstance* instance, std::string_view text) {
  return ScriptCompileBuffer(engine, instance, reinterpret_cast<const u8*>(text.data()), static_cast<u32>(text.size()));
}

}  // namespace

bool CompileScript(std::string_view source, std::string_view parentSource, ScriptHolderKind kind, bool link,
                   Bytes* compiled, ScriptSummary* summary, std::string* diagnostic) {
  ScriptEngine* engine = ScriptEngineCreate();
  ScriptInstance* parent = engine && !parentSource.empty() ? ScriptInstanceCreate(engine, nullptr) : nullptr;
  ScriptInstance* instance = engine ? ScriptInstanceCreate(engine, parent) : nullptr;
  // The parent is registered as Main whatever kind the caller asked for, and a null parent is an
  // error only when a parent source was given.
  bool ok = instance && (parentSource.empty() || parent) && Register(engine, instance, kind) &&
            (!parent || Register(engine, parent, ScriptHolderKind::Main));
  if (!ok) *diagnostic = "out of memory";
  if (ok && parent) {
    // The bound has to be in place before the parent's top level runs, so that an endless loop
    // there cannot hold up the tool.
    engine->runBudget = kTopLevelSteps;
    if (CompileInto(engine, parent, parentSource) < 0 ||
        (link && ScriptFailed(ScriptCallFunction(engine, parent, nullptr, false, 0, nullptr, 0)))) {
      *diagnostic = "main script: " + LastError(engine);
      ok = false;
    }
  }
  if (ok && (CompileInto(engine, instance, source) < 0 || (link && ScriptLink(engine, instance) < 0))) {
    *diagnostic = LastError(engine);
    ok = false;
  }
  if (ok) {
    *summary = ScriptSummary{};
    // The length is tested first, as a source of fewer than 4 bytes cannot hold the magic word.
    summary->compiled =
        source.size() >= 4 && UtilsReadU32(reinterpret_cast<const u8*>(source.data())) == SCRIPT_COMPILED_MAGIC;
    Count(instance->root, summary);
    u32 size = 0;
    u8* data = ScriptWriteCompiledBuffer(engine, instance, &size);
    if (data) {
      compiled->assign(data, data + size);
      UTILS_FREE(data);
    } else {
      *diagnostic = "out of memory";
      ok = false;
    }
  }
  ScriptEngineDestroy(engine);
  return ok;
}
