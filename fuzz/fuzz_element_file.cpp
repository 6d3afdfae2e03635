// Fuzz target: any bytes as a game object's element file "%s_object_%d.raw". What the reader
// accepts is walked the way the object's code walks it (draw order, references, named rows,
// names, the id range), then read a second time over the first.
#include <cstring>

#include "FuzzObjects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Files().clear();
  fuzz::Files()[u"_object_0.raw"] = std::vector<u8>(data, data + size);
  fuzz::ObjectsHeadless headless;
  fuzz::Object object(headless.s);
  if (object.Load() < 0) __builtin_trap();
  const i32 result = object.LoadElementInfosFromRaw(u"_object_0.raw");
  if (result >= 0) {
    for (u32 i = 0; i < object.m_nElementCount; ++i) {
      const ElementInfo* e = object.GetElement(object.GetDrawOrderElement(i));
      if (e->m_nKind >= ELEMENT_KIND_COUNT) __builtin_trap();
      for (i32 ref : {e->m_nParent, e->m_nCollisionRef, e->m_nHighlightRef, e->m_nObstructionRef}) {
        if (ref != -1 && static_cast<u32>(ref) >= object.m_nElementCount) __builtin_trap();
      }
      for (i32 row : {e->m_nHitRect, e->m_nTextBox, e->m_nDragArea}) {
        if (row != -1 && static_cast<u32>(row) >= object.m_nRectCount) __builtin_trap();
      }
      object.FindElementConstructPosition(i, "default");
      if (object.FindItemByName(e->m_szName) < 0) __builtin_trap();
    }
    object.UpdateElementIdRange();
    object.AddConstructPosition("default");
    object.LoadElementInfosFromRaw(u"_object_0.raw");
  }
  object.Release();
  return 0;
}
