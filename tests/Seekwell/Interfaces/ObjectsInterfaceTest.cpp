// The interface base and its two small classes: the one result mapping, the resized flag, no
// extra-render switch; the labels object, which updates and draws its items only while the
// popup manager has a current label group and loads its textures by name only; the buttons,
// which know no parameter key.
#include <memory>
#include <string>
#include <vector>

#include "Interfaces/ObjectsInterface.h"
#include "Interfaces/ObjectsInterfaceButtons.h"
#include "Interfaces/ObjectsInterfaceLabels.h"
#include "Interfaces/ObjectsInterfacePopups.h"
#include "Kest/ScriptStatus.h"
#include "Managers/PopupManager.h"
#include "Orvane3D/3DObject.h"
#include "Seekwell/ChunkFile.h"
#include "Seekwell/ObjectsFixture.h"
#include "World/SeekwellWorld.h"

namespace {

class ObjectsInterfaceTest : public ObjectsFixtureOf<CSeekwellWorld> {
 protected:
  void SetUp() override {
    ObjectsFixtureOf<CSeekwellWorld>::SetUp();
    std::vector<PackerEntry> files;
    for (u32 i = 0; i < 3; ++i) {
      for (PackerEntry& file : ObjectFiles(i, SimpleObject(i == 2 ? 3 : 2))) files.push_back(std::move(file));
    }
    UsePacker(std::move(files));
    UseDesignViews();
  }
  void TearDown() override {
    world.m_pPopupManager = nullptr;
    ObjectsFixtureOf<CSeekwellWorld>::TearDown();
  }

  // A loaded object of class T with the element file of object index.
  template <class T>
  T* Make(u32 index) {
    objects.push_back(std::make_unique<T>(s, index, 0));
    T* object = static_cast<T*>(objects.back().get());
    EXPECT_EQ(object->Load(), 0);
    EXPECT_EQ(ReadElementFile(object, index), 0);
    return object;
  }

  // The object's state as the profile writer saves it.
  static std::vector<u8> SavedObjectState(CObjectsBase* object) {
    CUtilsStreamStatic stream(ChunkFile::kMemoryFlags, nullptr, 0, nullptr);
    stream.Open();
    CUtilsStreamChunkTree tree(&stream, nullptr);
    CUtilsStreamChunk* chunk = tree.CreateChunk(OBJECT_STATE_CHUNK, nullptr);
    EXPECT_EQ(object->SaveState(&tree, chunk), 0);
    EXPECT_TRUE(tree.Write());
    const u8* block = stream.GetBlock() + UTILS_CHUNK_HEADER_SIZE;
    return std::vector<u8>(block, block + (stream.GetSize() - UTILS_CHUNK_HEADER_SIZE));
  }

  CPopupManager popups{world.m_pSharedInfos};
};

TEST_F(ObjectsInterfaceTest, ResultsAreNarrowedToFailedOrZero) {
  struct Case {
    i32 base;
    i32 mapped;
  };
  const Case cases[] = {{0, 0},
                        {7, 0},
                        {ERR_FAILED, ERR_FAILED},
                        {ERR_OUT_OF_MEMORY, ERR_FAILED},
                        {ERR_INVALID_DATA, ERR_FAILED},
                        {SCRIPT_DONE, ERR_FAILED}};
  for (const Case& c : cases) EXPECT_EQ(CObjectsInterface::MapResult(c.base), c.mapped) << c.base;

  // A saved state of another item count: the game object says why, the interfaces only fail.
  auto* labels = Make<CObjectsInterfaceLabels>(0);
  auto* buttons = Make<CObjectsInterfaceButtons>(2);
  CObjectsBase* plain = MakeObject(2);
  ASSERT_EQ(ReadElementFile(plain, 2), 0);
  const std::vector<u8> twoItems = SavedObjectState(labels);
  ChunkFile forPlain(OBJECT_STATE_CHUNK, twoItems), forButtons(OBJECT_STATE_CHUNK, twoItems),
      forLabels(OBJECT_STATE_CHUNK, twoItems);
  EXPECT_EQ(plain->LoadState(forPlain.chunk), ERR_INVALID_DATA);
  EXPECT_EQ(buttons->LoadState(forButtons.chunk), ERR_FAILED);
  EXPECT_EQ(labels->LoadState(forLabels.chunk), 0);
}

TEST_F(ObjectsInterfaceTest, ALayoutMarksTheInterfaceResized) {
  std::vector<CObjectsBase*> interfaces = {Make<CObjectsInterfaceLabels>(0), Make<CObjectsInterfaceButtons>(1),
                                           Make<CObjectsInterfacePopups>(2)};
  for (CObjectsBase* object : interfaces) {
    SCOPED_TRACE(object->m_nType);
    object->m_bResized = 0;
    EXPECT_EQ(object->Resize(), 0);
    EXPECT_EQ(object->m_bResized, 1);
  }
  // A level lays itself out without the mark.
  CObjectsBase* level = MakeObject(2);
  ASSERT_EQ(ReadElementFile(level, 2), 0);
  EXPECT_EQ(level->Resize(), 0);
  EXPECT_EQ(level->m_bResized, 0);
}

TEST_F(ObjectsInterfaceTest, InterfacesHaveNoExtraRenderAndButtonsNoParameter) {
  auto* buttons = Make<CObjectsInterfaceButtons>(1);
  EXPECT_EQ(buttons->m_nType, 265u);
  EXPECT_EQ(Make<CObjectsInterfaceLabels>(0)->m_nType, 258u);
  ScriptHostCall call{};
  EXPECT_EQ(buttons->setObjectExtraRender(&call), SCRIPT_DONE_NOVALUE);
  for (const char* key : {"abuse", "popup_background", "toolbox_message_close_button"}) {
    EXPECT_EQ(buttons->LoadEventsFromParam(key, "item0"), ERR_FAILED) << key;
  }
}

TEST_F(ObjectsInterfaceTest, LabelsUpdateAndDrawOnlyUnderALabelGroup) {
  auto* labels = Make<CObjectsInterfaceLabels>(0);
  ASSERT_EQ(labels->LoadReleaseModel(0), 0);
  struct Case {
    bool manager;
    i32 labelGroup;
    i32 result;
    u32 drawState;
  };
  // Without a popup manager, or with no current label group, nothing is computed or drawn.
  const Case cases[] = {{false, 0, ERR_FAILED, 7}, {true, -1, ERR_FAILED, 7}, {true, 0, 0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labelGroup);
    world.m_pPopupManager = c.manager ? &popups : nullptr;
    popups.m_nLabelGroup = c.labelGroup;
    labels->GetElement(0)->m_nDrawState = 7;
    const i32 matrix = labels->UpdateElementMatrix(0, 1.0f, false);
    EXPECT_EQ(matrix, c.result);
    EXPECT_EQ(labels->DrawElement(0), c.result);
    EXPECT_EQ(labels->GetElement(0)->m_nDrawState, c.drawState);
  }
  // Its own frame passes do nothing, under a label group too.
  labels->GetElement(1)->m_nDrawState = 7;
  labels->Update();
  labels->Draw();
  EXPECT_EQ(labels->GetElement(1)->m_nDrawState, 7u);
}

TEST_F(ObjectsInterfaceTest, LabelTexturesLoadByNameOnly) {
  auto* labels = Make<CObjectsInterfaceLabels>(0);
  auto* buttons = Make<CObjectsInterfaceButtons>(1);
  world.m_pPopupManager = &popups;
  EXPECT_EQ(labels->LoadReleaseModel(0), 0);
  EXPECT_EQ(buttons->LoadReleaseModel(1), 0);
  EXPECT_NE(labels->m_pMesh->m_nRenderFlags & RENDER_TEXTURE_NAME_ONLY, 0u);
  EXPECT_EQ(buttons->m_pMesh->m_nRenderFlags & RENDER_TEXTURE_NAME_ONLY, 0u);
}

}  // namespace
