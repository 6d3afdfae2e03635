// Fuzz target: the script manager's profile chunks (50000 with the main script's 50001) from
// any bytes read as a chunk tree, loaded into a manager whose main and object scripts have
// calls waiting; then the pending resumes run, and the state must save and load back.
#include "FuzzScriptState.h"
#include "World/GameServices.h"
#include "OrvaneUtils/UtilsStream.h"
#include "Script/ScriptManager.h"
#include "World/SharedInfosEx.h"

namespace {

// Every object's scripts are active, so that pending resumes run.
struct ActiveServices : CGameServices {
  bool IsObjectScriptActive(u32) override { return true; }
};

struct Game {
  CSharedInfos shared{};
  CSharedInfosEx ex{};
  ActiveServices services;
  CScriptManager manager{&shared};
  CScriptBaseKest* object = nullptr;

  Game() {
    shared.m_pSharedInfosEx = &ex;
    ex.m_pGameServices = &services;
    manager.Load();  // no packer: the main holder is made, its script is compiled below
    CScriptBaseKest* main = manager.GetMainScript();
    if (!main) __builtin_trap();
    manager.RegisterObjectFunction(main, "int wait()", "wait", nullptr, fuzz::Wait, 0);
    if (!fuzz::LoadScript(main->GetEngine(), main->GetInstance(), fuzz::kMainScript)) __builtin_trap();
    manager.CallScriptFunction(main, "hold", false, nullptr, 0);
    object = manager.CreateScript(0, main);
    if (!object) __builtin_trap();
    manager.RegisterObjectFunction(object, "int wait()", "wait", nullptr, fuzz::Wait, 0);
    if (!fuzz::LoadScript(object->GetEngine(), object->GetInstance(), fuzz::kObjectScript)) __builtin_trap();
    for (const char* name : fuzz::kObjectFunctions) manager.CallScriptFunction(object, name, false, nullptr, 0);
    manager.AddPendingResume(object, 1);
  }
  ~Game() { manager.Release(); }

  // The manager's chunk as a chunk-tree file; empty on failure.
  std::vector<u8> Save() {
    CUtilsStreamStatic stream(UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED, nullptr, 0, nullptr);
    if (stream.Open() < 0) return {};
    CUtilsStreamChunkTree tree(&stream, nullptr);
    CUtilsStreamChunk* chunk = tree.CreateChunk(SCRIPT_MANAGER_CHUNK, nullptr);
    if (!chunk || manager.SaveToStream(&tree, chunk) < 0 || !tree.Write()) return {};
    return std::vector<u8>(stream.GetBlock(), stream.GetBlock() + stream.GetSize());
  }
  i32 Load(const u8* data, size_t size) {
    CUtilsStreamStatic stream(UTILS_STREAM_READ, const_cast<u8*>(data), static_cast<u32>(size), nullptr);
    if (stream.Open() < 0) return ERR_FAILED;
    CUtilsStreamChunkTree tree(&stream, nullptr);
    CUtilsStreamChunk* chunk = tree.ReadFirst();
    return chunk ? manager.LoadFromStream(chunk) : ERR_FAILED;
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Game game;
  fuzz::WriteSeed(game.Save());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  Game game;
  if (game.Load(data, size) < 0) return 0;
  game.manager.GetMainScript()->GetEngine()->runBudget = 2000;
  game.manager.Update();
  const std::vector<u8> saved = game.Save();
  if (saved.empty() || game.Load(saved.data(), saved.size()) < 0) __builtin_trap();  // what was written reads back
  return 0;
}
