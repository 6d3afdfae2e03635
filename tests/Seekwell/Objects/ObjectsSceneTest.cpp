// A game object read from its generated files goes through its frames: it starts, runs its
// script events once, lays its items out when its model loads, draws them in the order its
// element file gives with their modifiers applied, and delivers the messages posted to it.
#include <cstring>

#include "Seekwell/ObjectsFixture.h"
#include "Orvane3D/3DObjectModifier.h"
#include "Orvane3D_NULL/3DDeviceNULL.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "Script/ScriptBaseKest.h"

namespace {

class ObjectScene : public ObjectsFixture {
 protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    UseDesignViews();
  }
  std::vector<u32> Frame(CObjectsBase* object) {
    engine->BeginScene();
    object->Update();
    object->Draw();
    std::vector<u32> order;
    for (const DrawRecordNULL& r : engine->Device()->drawLog) order.push_back(r.nEntry);
    return order;
  }
  f32 DrawnX(u32 entry) {
    for (const DrawRecordNULL& r : engine->Device()->drawLog) {
      if (r.nEntry == entry) return r.matWorld[12];
    }
    return -1.0f;
  }
  static char* Copy(const char* text) {
    auto* copy = static_cast<char*>(UTILS_ALLOC(static_cast<u32>(std::strlen(text) + 1)));
    std::memcpy(copy, text, std::strlen(text) + 1);
    return copy;
  }
  u32 Global(CObjectsBase* object, const char* name) {
    u32 value = 0xDEAD;
    EXPECT_EQ(object->m_pScript->GetGlobalLong(name, &value), 0);
    return value;
  }
};

TEST_F(ObjectScene, AnObjectFromItsFilesStartsLaysOutDrawsAndHearsItsMessages) {
  ObjectDescription panel = SimpleObject(3, "panel");  // items at x = 0, 10, 20
  panel.items[0].kind = 9;                             // anchored top-right
  panel.items[0].drawIndex = 2;
  panel.items[1].kind = ELEMENT_KIND_BACKGROUND;
  panel.items[1].drawIndex = 0;
  panel.items[2].drawIndex = 1;
  std::vector<ModifierSlots> slots(3);
  slots[2][MODIFIER_POSITION] = MakeSampleModifier(MODIFIER_POSITION);  // (0,0,0) then (1,2,3)
  const std::string script =
      "export var runs = 0; export var heard = 0;\n"
      "function OnStart() { return 1; }\n"
      "function OnRun() { runs = runs + 1; return 1; }\n"
      "function OnReceiveMessage(text, w, l) { heard = heard * 10 + w; return 1; }\n";
  UsePacker(ObjectFiles(0, panel, &slots, {script}));
  CObjectsBase* object = MakeObject(0, 260);
  ASSERT_EQ(ReadElementFile(object, 0), 0);
  ASSERT_EQ(object->LoadAndStart(0), 0);
  ASSERT_EQ(object->m_nRunState, 1u);

  // Laid out on the 1024 x 768 screen when the model loaded.
  EXPECT_EQ(object->GetElement(0)->m_vFitScreen[0], 1024.0f - 50.0f);
  EXPECT_EQ(object->GetElement(0)->m_vFitScreen[1], 25.0f);
  EXPECT_EQ(object->GetElement(1)->m_vBase[0], 512.0f);
  EXPECT_EQ(object->GetElement(1)->m_vBase[1], 384.0f);

  ASSERT_EQ(object->PostObjectMessage(Copy("one"), 1, 0), 0);
  ASSERT_EQ(object->PostObjectMessage(Copy("two"), 2, 0), 0);
  s->m_dFrameFactor = 5.0;
  EXPECT_EQ(Frame(object), (std::vector<u32>{2, 0, 1}));
  EXPECT_EQ(object->m_nRunState, 2u);
  EXPECT_EQ(Global(object, "runs"), 1u);
  EXPECT_EQ(Global(object, "heard"), 12u);
  EXPECT_EQ(DrawnX(0), 974.0f);
  EXPECT_EQ(DrawnX(1), 512.0f + 10.0f);
  // Half way through the modifier's first key, then at its second.
  EXPECT_FLOAT_EQ(DrawnX(2), 20.5f);
  Frame(object);
  EXPECT_FLOAT_EQ(DrawnX(2), 21.0f);
  EXPECT_EQ(Global(object, "runs"), 1u);
}

}  // namespace
