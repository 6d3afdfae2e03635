#include "SeekData/ScriptWriter.h"

#include "Kest/ScriptCompiledFile.h"
#include "Kest/ScriptCompiler.h"
#include "Kest/ScriptEngine.h"
#include "Kest/ScriptHost.h"
#include "OrvaneUtils/UtilsFormat.h"

const ScriptHostName kScriptManagerHostFunctions[6] = {{"eTRACE", 0x4},     {"eASSERT", 0x4},
                                                       {"randomFloat", 0x22}, {"randomLong", 0x11},
                                                       {"_command", 0x444},  {"sendObjectMessage", 0x1144}};

namespace {

// Compiling only declares host functions; they are never run here.
i32 NotRun(void*, ScriptHostCall*) { return ERR_FAILED; }

bool Register(ScriptEngine* engine, ScriptInstance* instance) {
  for (const ScriptHostName& host : kScriptManagerHostFunctions) {
    if (ScriptRegisterHostFunction(engine, instance, host.name, ScriptCallManagerFunction, host.typeWord, nullptr, NotRun,
                                   0) < 0) {
      return false;
    }
  }
  return true;
}

void Count(const ScriptFunctionRecord& f, ScriptSummary* summary) {
  summary->blocks += f.blocks.count;
  summary->instructions += f.body.code.count;
  for (u32 i = 0; i < f.blocks.count; ++i) summary->instructions += f.blocks[i]->code.count;
  for (u32 i = 0; i < f.functions.count; ++i) {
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

bool CompileScript(std::string_view source, std::string_view parentSource, Bytes* compiled, ScriptSummary* summary,
                   std::string* diagnostic) {
  ScriptEngine* engine = ScriptEngineCreate();
  ScriptInstance* parent = engine && !parentSource.empty() ? ScriptInstanceCreate(engine, nullptr) : nullptr;
  ScriptInstance* instance = engine ? ScriptInstanceCreate(engine, parent) : nullptr;
  bool ok = instance && (parentSource.empty() || parent) && Register(engine, instance) &&
            (!parent || Register(engine, parent));
  if (!ok) *diagnostic = "out of memory";
  if (ok && parent && CompileInto(engine, parent, parentSource) < 0) {
    *diagnostic = "main script: " + LastError(engine);
    ok = false;
  }
  if (ok && CompileInto(engine, instance, source) < 0) {
    *diagnostic = LastError(engine);
    ok = false;
  }
  if (ok) {
    *summary = ScriptSummary{};
    summary->compiled = source.size() >= 4 && static_cast<u8>(source[0]) == 0x08 && static_cast<u8>(source[1]) == 0x4F &&
                        static_cast<u8>(source[2]) == 0x2B && static_cast<u8>(source[3]) == 0x6D;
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
