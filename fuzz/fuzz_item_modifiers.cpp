// Fuzz target: any bytes as a game object's item modifier file "%s_object_%d.ani.raw", read
// for an object of three items (one with a named animation) whose model loads from memory;
// the animations then start and play for a few frames.
#include "FuzzObjects.h"
#include "Orvane3D/3DObjectModifier.h"
#include "SeekData/ObjectWriter.h"

namespace {

ObjectDescription ThreeItems() {
  ObjectDescription object;
  object.name = "fuzz";
  for (u32 i = 0; i < 3; ++i) {
    ObjectItemDesc item;
    item.name = "item" + std::to_string(i);
    item.drawIndex = i;
    item.width = item.height = 10.0f;
    item.positions = {{}};
    object.items.push_back(item);
  }
  object.items[0].animations = {{0, 0, 1.0f, 1, 3, "walk"}};
  object.items[1].animations = {{2, 0, 0.0f, 0, 0, ""}};
  object.items[1].textureAnimMode = object.items[1].textureAnimModeEnable = 1;
  return object;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ObjectDescription description = ThreeItems();
  static const Bytes element = WriteObjectFile(description);
  static const Bytes mesh = BuildMesh3dx(MakeItemMesh(description));
  fuzz::Files().clear();
  fuzz::Files()[u"_object_0.raw"] = element;
  fuzz::Files()[u"_object_0.obj.3dx"] = mesh;
  fuzz::Files()[u"_object_0.col.3dx"] = mesh;
  fuzz::Files()[u"_object_0.ani.raw"] = std::vector<u8>(data, data + size);
  fuzz::ObjectsHeadless headless;
  fuzz::Object object(headless.s);
  if (object.Load() < 0 || object.LoadElementInfosFromRaw(u"_object_0.raw") < 0) __builtin_trap();
  if (object.LoadReleaseModel(0) >= 0 && object.m_pModifiers) {
    for (u32 frame = 0; frame < 4; ++frame) {
      for (u32 item = 0; item < object.m_nModifierCount; ++item) {
        for (C3DObjectModifier* modifier : object.m_pModifiers[item].m_apKinds) {
          if (modifier) modifier->GetFactor();
        }
        if (frame == 2) object.RandomizeElementAnimation(item);
      }
    }
    object.LoadElementModifiers(u"_object_0.ani.raw");
  }
  object.Release();
  return 0;
}
