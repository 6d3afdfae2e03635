// Fuzz target: the toolbox manager's profile state (chunk 80000 with its child 80001) from any
// bytes, on a headless world of a room, a study and the toolbox window. The input is a layout
// byte (0 no child, 1 child 80001, 2 two of them, 3 an unknown child then 80001), a u16 length
// of the chunk's data, the data, then the child's bytes. Whatever loads must save and load back
// to the same file; then the toolbox is opened, updated with keys, clicked and closed as the
// input says, and must keep an owner of the construction and a fade within its range.
#include <cstdint>
#include <vector>

#include "FuzzGameWorld.h"
#include "FuzzSeed.h"
#include "Interfaces/ObjectsInterfaceToolbox.h"
#include "Managers/ToolboxManager.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

constexpr u32 kObjects = 3;
constexpr u32 kWindow = 2;
constexpr u8 kMemoryFlags = UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED;

struct World : fuzz::GameWorld {
  CToolboxManager toolbox{shared};

  World() : GameWorld(kObjects) {
    world.m_pToolboxManager = &toolbox;
    for (u32 o = 0; o < kObjects; ++o) {
      CObjectsBase* object = o == kWindow ? static_cast<CObjectsBase*>(new CObjectsInterfaceToolbox(shared, o, 0))
                                          : new CObjectsBase(shared, o, 0);
      if (o != kWindow) object->m_nType = 513;
      object->m_bModelLoaded = 1;
      Place(object, 2);
    }
    objects.m_nToolboxObject = kWindow;
    objects.m_pCurrentLevel = objects.m_ppObjects[0];
    if (toolbox.Load() != 0) __builtin_trap();
  }
  ~World() {
    toolbox.Release();
    world.m_pToolboxManager = nullptr;
    Detach();
  }
};

// A chunk 80000 file: data, then children (id, bytes).
struct File {
  CUtilsStreamStatic stream{kMemoryFlags, nullptr, 0, nullptr};
  CUtilsStreamChunkTree tree{&stream, nullptr};
  CUtilsStreamChunk* chunk = nullptr;

  File(const std::vector<u8>& data, const std::vector<std::pair<u32, std::vector<u8>>>& children) {
    stream.Open();
    {
      CUtilsStreamChunkTree writer(&stream, nullptr);
      CUtilsStreamChunk* top = writer.CreateChunk(TOOLBOX_MANAGER_CHUNK, nullptr);
      if (!top || (!data.empty() && !top->Write(data.data(), 1, static_cast<u32>(data.size())))) __builtin_trap();
      for (const auto& [id, bytes] : children) {
        CUtilsStreamChunk* child = writer.CreateChunk(id, top);
        if (!child || (!bytes.empty() && !child->Write(bytes.data(), 1, static_cast<u32>(bytes.size())))) __builtin_trap();
      }
      if (!writer.Write()) __builtin_trap();
    }
    Reread();
  }
  explicit File(CToolboxManager& toolbox) {
    stream.Open();
    {
      CUtilsStreamChunkTree writer(&stream, nullptr);
      if (toolbox.SaveState(&writer, writer.CreateChunk(TOOLBOX_MANAGER_CHUNK, nullptr)) != 0 || !writer.Write())
        __builtin_trap();
    }
    Reread();
  }
  void Reread() {
    stream.Rewind();
    chunk = tree.ReadFirst();
    if (!chunk) __builtin_trap();
  }
  std::vector<u8> Bytes() const { return std::vector<u8>(stream.GetBlock(), stream.GetBlock() + stream.GetSize()); }
};

std::vector<u8> ReadAll(CUtilsStreamChunk* chunk) {
  std::vector<u8> bytes(chunk->GetDataLength());
  if (!bytes.empty() && !chunk->Read(bytes.data(), 1, static_cast<u32>(bytes.size()))) __builtin_trap();
  return bytes;
}

// An open toolbox over the study, fading, with a text and a waiting script, in the input layout.
std::vector<u8> Seed() {
  World w;
  w.toolbox.Start(1, 0);
  w.toolbox.m_fFade = 0.5f;
  w.toolbox.m_szToolboxText = UtilsStrDupW(u"Tools", 0);
  CommandHandle handle{};
  if (w.commands.AddCommand(1, 3, 0, 7, 7, 0, &handle) == 0) w.toolbox.AddCommand(&handle);
  File saved(w.toolbox);
  const std::vector<u8> data = ReadAll(saved.chunk);
  const std::vector<u8> child = ReadAll(saved.chunk->ReadFirstChild());
  std::vector<u8> input = {1, static_cast<u8>(data.size()), static_cast<u8>(data.size() >> 8)};
  input.insert(input.end(), data.begin(), data.end());
  input.insert(input.end(), child.begin(), child.end());
  return input;
}

void CheckState(const CToolboxManager& t) {
  if (t.m_nOwner < -1 || t.m_nOwner >= static_cast<i32>(kObjects)) __builtin_trap();
  if (t.m_nFadeState > TOOLBOX_FADE_GONE || !(t.m_fFade >= 0.0f && t.m_fFade <= 1.0f)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WriteSeed(Seed());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 1 << 16) return 0;
  const u8 layout = data[0] & 3;
  size_t dataLength = data[1] | (data[2] << 8);
  if (dataLength > size - 3) dataLength = size - 3;
  const std::vector<u8> chunkData(data + 3, data + 3 + dataLength);
  const std::vector<u8> child(data + 3 + dataLength, data + size);
  std::vector<std::pair<u32, std::vector<u8>>> children;
  if (layout == 3) children.push_back({TOOLBOX_STATE_CHUNK + 1, {1, 2, 3}});
  if (layout != 0) children.push_back({TOOLBOX_STATE_CHUNK, child});
  if (layout == 2) children.push_back({TOOLBOX_STATE_CHUNK, child});

  World w;
  File input(chunkData, children);
  if (w.toolbox.LoadState(input.chunk) != 0) return 0;
  CheckState(w.toolbox);
  File first(w.toolbox);
  {
    World again;
    if (again.toolbox.LoadState(first.chunk) != 0) __builtin_trap();
    if (File(again.toolbox).Bytes() != first.Bytes()) __builtin_trap();
  }

  // The player and the scripts at work, steered by the input.
  CSharedInfos* s = w.shared;
  for (size_t i = 0; i + 1 < size && i < 64; i += 2) {
    const u8 arg = data[i + 1];
    switch (data[i] % 6) {
      case 0: w.toolbox.Start(arg % (kObjects + 1), 0); break;
      case 1: w.toolbox.Close(arg & 1); break;
      case 2:
        s->m_dFrameFactor = (arg & 7) * 0.5;
        s->m_abKeyUp[1] = arg & 8 ? 1 : 0;
        s->m_abKeyUp[20] = arg & 16 ? 1 : 0;
        w.toolbox.Update();
        s->m_abKeyUp[1] = s->m_abKeyUp[20] = 0;
        break;
      case 3: w.toolbox.OnPointerDown(arg, arg, 0); break;
      case 4: w.toolbox.OnPointerUp(arg, arg, 0); break;
      default: w.objects.m_pCurrentLevel = w.objects.m_ppObjects[arg % 2]; break;
    }
    CheckState(w.toolbox);
    w.toolbox.DrawOverObject(arg % kObjects);
  }
  File last(w.toolbox);
  World again;
  if (again.toolbox.LoadState(last.chunk) != 0) __builtin_trap();
  return 0;
}
