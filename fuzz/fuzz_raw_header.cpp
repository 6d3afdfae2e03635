// Fuzz target: any bytes as a raw data file in memory, opened through the managed world's
// raw-file opener (header: u16 version, u32 length, signature with its zero); what follows the
// header is read to the end.
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsStream.h"

namespace {

const u8* g_data = nullptr;
u32 g_size = 0;

i32 FindFuzzBlock(const wchar*, MemoryResource* out) {
  out->pAddress = g_data;
  out->nSize = g_size;
  return 0;
}

class FuzzWorld : public CManagedWorld {
 public:
  void Initialize(u32) override {}
  i32 LoadOptions(const wchar*, const wchar*, u32, u32, u32) override { return ERR_FAILED; }
  i32 SaveOptions() override { return 0; }
  i32 OnPointerDown(f32, f32, u32) override { return 0; }
  i32 OnPointerMove(f32, f32, u32) override { return 0; }
  i32 OnTwoPointUp() override { return 0; }
  i32 OnPointerUp(f32, f32, u32) override { return 0; }
  i32 OnTwoPointMove() override { return 0; }
  i32 OnWheel(f32) override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  g_data = data;
  g_size = static_cast<u32>(size);
  FuzzWorld world;
  world.m_pSharedInfos->m_pfnFindStatic = FindFuzzBlock;
  world.m_nAppFlags = 0x1000;
  if (CUtilsStream* stream = world.OpenRawStream(u"raw", 478, "Seekwell", 0)) {
    u8 byte;
    while (stream->Read(&byte, 1, 1)) {
    }
    stream->Close();
    delete stream;
  }
  return 0;
}
