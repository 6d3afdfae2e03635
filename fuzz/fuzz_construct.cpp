// Fuzz target: any bytes as a level construction in memory, read by the game's construction
// reader (raw-file header, identifier words, chapters, object table and factory); a table that
// is accepted must hold what the rest of the game relies on.
#include "Managers/ChaptersManager.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsStream.h"
#include "OrvaneUtils/UtilsString.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {

const u8* g_data = nullptr;
u32 g_size = 0;

i32 FindFuzzBlock(const wchar*, MemoryResource* out) {
  out->pAddress = g_data;
  out->nSize = g_size;
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  g_data = data;
  g_size = static_cast<u32>(size);
  CSeekwellWorld world;
  CSharedInfos* s = world.m_pSharedInfos;
  s->m_pfnFindStatic = FindFuzzBlock;
  world.m_nAppFlags = 0x1000;
  UtilsStrCopyA(world.m_szRawSignatureA, sizeof(world.m_szRawSignatureA), "Seekwell");
  CChaptersManager chapters(s);
  CObjectsManager objects(s);
  world.m_pChaptersManager = &chapters;
  world.m_pObjectsManager = &objects;
  if (CUtilsStream* stream = world.OpenRawStream(u"_construct.raw", 478, world.m_szRawSignatureA, 0)) {
    // What the rest of the game relies on once the reader accepted the table.
    if (world.ReadConstruction(stream) >= 0) {
      for (u32 i = 0; i < objects.m_nObjectCount; ++i) {
        if (!objects.GetObject(i) || objects.GetObject(i)->m_nIndex != i) __builtin_trap();
      }
      for (u32 word : {objects.m_nStartLevel, objects.m_nLabelsObject, objects.m_nPopupsObject, objects.m_nToolboxObject,
                       objects.m_nTutoObject, objects.m_nHintObject, objects.m_nEffectsInterface}) {
        if (word != OBJECT_NONE && word >= objects.m_nObjectCount) __builtin_trap();
      }
      for (u32 i = 0; i < chapters.m_nChapterCount; ++i) {
        if (chapters.m_pChapters[i].m_nLevel >= objects.m_nObjectCount) __builtin_trap();
      }
    }
    stream->Close();
    delete stream;
  }
  world.m_pChaptersManager = nullptr;
  world.m_pObjectsManager = nullptr;
  objects.Release();
  chapters.Release();
  return 0;
}
