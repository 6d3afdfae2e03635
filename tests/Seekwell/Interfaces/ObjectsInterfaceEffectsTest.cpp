// The click effects: an effect per click on a transition-fade item, each animating its own copy
// of the template's modifier state over the clicked item and dropped when it ends; a template
// registered after the start; level entry; the saved template reference.
#include <gtest/gtest.h>

#include <vector>

#include "Interfaces/ObjectsInterfaceEffects.h"
#include "Kest/ScriptStatus.h"
#include "Managers/FadeManager.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D_NULL/3DDeviceNULL.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "Seekwell/ChunkFile.h"
#include "Seekwell/ObjectsFixture.h"
#include "World/SeekwellWorld.h"

namespace {

// Object 0 a room with the items a and b; object 1 the click effects, whose item "spark" fades
// in once over 30 frame units (an alpha modifier of two keys, played once) and "plain" has no
// modifier.
class ClickEffectsTest : public ObjectsFixtureOf<CSeekwellWorld> {
 protected:
  void SetUp() override {
    ObjectsFixtureOf<CSeekwellWorld>::SetUp();
    UseDesignViews();
    s->m_dFrameFactor = 1.0;
    ObjectDescription room;
    room.name = "room";
    room.chapters = {1};
    room.positions = {{0.0f, 0.0f, 0.0f, ""}};
    room.items = {QuadItem("a", 100, 100, 40, 40, 0), QuadItem("b", 300, 200, 40, 40, 1)};
    ObjectDescription effects;
    effects.name = "effects";
    effects.chapters = {1};
    effects.positions = {{0.0f, 0.0f, 0.0f, ""}};
    effects.items = {QuadItem("spark", 0, 0, 20, 20, 0), QuadItem("plain", 0, 0, 20, 20, 1)};
    ObjectAnimationRow once;
    once.duration = 0.0f;
    effects.items[0].animations = {once};
    std::vector<ModifierSlots> modifiers(2);
    modifiers[0][MODIFIER_DIRECT_ALPHA] = MakeSampleModifier(MODIFIER_DIRECT_ALPHA);
    std::vector<PackerEntry> files = ObjectFiles(0, room);
    for (PackerEntry& file : ObjectFiles(1, effects, &modifiers)) files.push_back(std::move(file));
    UsePacker(files);

    m_room = MakeObject(0);
    ASSERT_EQ(ReadElementFile(m_room, 0), 0);
    ASSERT_EQ(m_room->LoadReleaseModel(0), 0);
    objects.push_back(std::make_unique<CObjectsInterfaceEffects>(s, 1, 0));
    m_effects = static_cast<CObjectsInterfaceEffects*>(objects.back().get());
    ASSERT_EQ(m_effects->Load(), 0);
    ASSERT_EQ(ReadElementFile(m_effects, 1), 0);
    ASSERT_EQ(m_effects->LoadReleaseModel(1), 0);

    manager.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(2, sizeof(CObjectsBase*)));
    ASSERT_NE(manager.m_ppObjects, nullptr);
    manager.m_nObjectCount = 2;
    manager.m_ppObjects[0] = m_room;
    manager.m_ppObjects[1] = m_effects;
    manager.m_nEffectsInterface = 1;
    world.m_pObjectsManager = &manager;
    ASSERT_EQ(fades.Load(), 0);
    world.m_pFadeManager = &fades;
  }
  void TearDown() override {
    world.m_pFadeManager = nullptr;
    fades.Release();
    world.m_pObjectsManager = nullptr;
    manager.m_ppObjects[0] = manager.m_ppObjects[1] = nullptr;
    manager.Release();
    ObjectsFixtureOf<CSeekwellWorld>::TearDown();
  }

  // One frame: the room, then its effects. The alpha of each effect drawn, in order.
  std::vector<u32> Frame() {
    DeviceBlockNULL* device = DeviceNULL(s);
    m_room->Draw();
    device->drawLog.clear();
    m_effects->DrawElements(m_room->m_nIndex);
    std::vector<u32> alphas;
    for (const DrawRecordNULL& d : device->drawLog) {
      if (d.pObject == m_effects->m_pMesh) alphas.push_back(d.nColor >> 24);
    }
    return alphas;
  }
  // A click on item of the room that fades it by flags.
  void Click(u32 item, const char* fade) {
    m_room->GetElement(item)->m_nFadeSpec = CFadeManager::GetFadeFlags(fade);
    m_room->OnItemClicked(item);
  }

  CObjectsManager manager{world.m_pSharedInfos};
  CFadeManager fades{world.m_pSharedInfos};
  CObjectsBase* m_room = nullptr;
  CObjectsInterfaceEffects* m_effects = nullptr;
};

TEST_F(ClickEffectsTest, EachTransitionClickPlaysItsOwnCopyOfTheTemplate) {
  ASSERT_EQ(m_effects->CheckParameters(), 0);
  ASSERT_EQ(m_effects->LoadEventsFromParam("register_click_effect", "spark"), SCRIPT_DONE);
  const ModifierPlayState before = *m_effects->m_pModifiers[0].m_apKinds[MODIFIER_DIRECT_ALPHA]->m_pState;
  // A click fade that is not a transition leaves no effect; the object's own draw shows none.
  Click(1, "fade_hide");
  EXPECT_TRUE(m_effects->m_effects.empty());
  Click(0, "fade_transition");
  ASSERT_EQ(m_effects->m_effects.size(), 1u);
  std::vector<u32> first;
  for (int i = 0; i < 10; ++i) first.push_back(Frame().at(0));
  Click(1, "fade_transition");
  ASSERT_EQ(m_effects->m_effects.size(), 2u);
  // The second starts from the template's state at its click, as the first did; both go on.
  const std::vector<u32> both = Frame();
  ASSERT_EQ(both.size(), 2u);
  EXPECT_GT(both[0], both[1]);
  EXPECT_EQ(both[1], first[0]);
  // Drawn over the clicked items, the template itself untouched.
  const ModifierPlayState after = *m_effects->m_pModifiers[0].m_apKinds[MODIFIER_DIRECT_ALPHA]->m_pState;
  EXPECT_EQ(after.nCurrentKey, before.nCurrentKey);
  EXPECT_EQ(after.fTime, before.fTime);
  EXPECT_EQ(m_effects->GetElement(0)->m_mFinal[12], 300.0f);
  m_effects->Draw();  // its own draw shows nothing
  // Each is dropped when its animation ends, the first first.
  int frames = 0;
  while (!m_effects->m_effects.empty() && frames < 200) Frame(), ++frames;
  EXPECT_LT(frames, 200);
  // A template without modifiers shows for one frame.
  ASSERT_EQ(m_effects->LoadEventsFromParam("register_click_effect", "plain"), SCRIPT_DONE);
  EXPECT_EQ(m_effects->AddClickEffect(0, 0), 0);
  EXPECT_EQ(Frame().size(), 1u);
  EXPECT_TRUE(Frame().empty());
  EXPECT_EQ(m_effects->AddClickEffect(0, 2), ERR_FAILED);  // an item the room lacks
  EXPECT_EQ(m_effects->LoadEventsFromParam("register_click_effect", "none"), ERR_FAILED);
  EXPECT_EQ(m_effects->LoadEventsFromParam("other_key", "x"), SCRIPT_DONE);
}

TEST_F(ClickEffectsTest, ATemplateRegisteredAfterTheStartStillDraws) {
  // Registered without the start's parameter check (which makes the marks): the marks come with
  // the new list.
  ASSERT_EQ(m_effects->LoadEventsFromParam("register_click_effect", "spark"), SCRIPT_DONE);
  ASSERT_EQ(m_effects->AddClickEffect(0, 1), 0);
  EXPECT_EQ(Frame().size(), 1u);
  // Entering a level drops the effects.
  ASSERT_EQ(manager.ResetLevelManagers(), 0);
  EXPECT_TRUE(m_effects->m_effects.empty());
  EXPECT_TRUE(Frame().empty());
}

TEST_F(ClickEffectsTest, TheSavedTemplateIsCheckedAgainstTheObject) {
  ASSERT_EQ(m_effects->LoadEventsFromParam("register_click_effect", "spark"), SCRIPT_DONE);
  ASSERT_EQ(m_effects->AddClickEffect(0, 1), 0);
  const std::vector<u8> file = SavedObjectFile(m_effects);
  ASSERT_EQ(LoadObjectFile(m_effects, file), 0);
  EXPECT_TRUE(m_effects->m_effects.empty());  // queued effects are not saved
  EXPECT_EQ(m_effects->m_nTemplateElement, 0u);
  EXPECT_EQ(SavedObjectFile(m_effects), file);
  struct Case {
    const char* what;
    u32 object, element;
    i32 result;
  };
  const Case cases[] = {
      {"never registered", 0, 0, 0},
      {"its own second element", 1, 1, 0},
      {"an element past its items", 1, 2, ERR_FAILED},
      {"another object's element", 0, 1, ERR_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_effects->m_nTemplateObject = c.object;
    m_effects->m_nTemplateElement = c.element;
    const std::vector<u8> forged = SavedObjectFile(m_effects);
    m_effects->m_nTemplateObject = 1;
    m_effects->m_nTemplateElement = 0;
    EXPECT_EQ(LoadObjectFile(m_effects, forged), c.result);
    if (c.result == 0) EXPECT_EQ(m_effects->m_nTemplateElement, c.element);
  }
}

}  // namespace
