/*
 * Treats the engine as a factory and registry: what it creates is put in a list for its type, and
 * a release unlinks it or reports why it stays. The tests look at the lists and use counts
 * directly to tell a refused release from a finished one. Much of the work is in links between
 * resources, since objects, texture stages and containers point at each other and a release has to
 * clear those pointers. The shared state s carries the display mode, the texture naming rule and
 * the last error.
 */
#include "Orvane3D/3DEngine.h"

#include <gtest/gtest.h>

#include <vector>

#include "HeadlessEngine.h"
#include "Orvane3D/3DContainer.h"
#include "Orvane3D/3DContainerObject.h"
#include "Orvane3D/3DContainerText.h"
#include "Orvane3D/3DObjectIndex.h"
#include "Orvane3D_NULL/3DObjectNULL.h"
#include "Orvane3D/3DShader.h"
#include "Orvane3D/3DStencilShadow.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D/3DVideo.h"
#include "Orvane3D/3DView.h"
#include "OrvaneUtils/ResultCodes.h"

namespace {

using EngineTest = HeadlessEngineTest;

// Option 0x800 records the name without decoding an image, so sharing works without files.
constexpr u32 kNameOnly = TEXTURE_OPTION_NAME_ONLY;

// ---- Objects -------------------------------------------------------------------------------

struct KindCase {
  // Kept whole on the object as m_nCreationFlags, while the class is picked from its bits: 0x18
  // gives a point sprite, and 0x1C, with bit 0x4 added, gives a multi-texture object.
  u32 creationFlags;
  u32 kind;  // 0: refused
};

// Runs one test body for accepted and refused flags; a kind of 0 in the table selects the refusal
// branch.
class EngineObjectKind : public EngineTest, public testing::WithParamInterface<KindCase> {};

TEST_P(EngineObjectKind, CreationFlagsPickTheClass) {
  const KindCase& c = GetParam();
  C3DObject* object = engine->CreateObject(c.creationFlags, 0);
  if (!c.kind) {
    EXPECT_EQ(object, nullptr);
    // A refusal leaves its reason in the shared state, as the null answer carries none.
    EXPECT_EQ(s->m_nLastError, 0x8001000Au);
    EXPECT_TRUE(engine->m_plistObjects.IsEmpty());
    return;
  }
  ASSERT_NE(object, nullptr);
  // The downcast holds because the headless engine builds its objects from C3DObjectNULL.
  EXPECT_EQ(static_cast<C3DObjectNULL*>(object)->m_nKind, c.kind);
  EXPECT_EQ(object->m_nCreationFlags, c.creationFlags);
  EXPECT_EQ(engine->m_plistObjects.FindNode(object) != nullptr, true);
  // Bit 0 of the flags makes the object list a shared one: 0x8011 sets it, 0x6 does not. On its
  // own, as in the 0x1 case, that bit names no class and is refused.
  EXPECT_EQ(engine->m_plistObjects.IsShared(), (c.creationFlags & 1) != 0);
  EXPECT_EQ(engine->ReleaseObject(object), 0);
  EXPECT_TRUE(engine->m_plistObjects.IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, EngineObjectKind,
                         testing::Values(KindCase{0x6, OBJECT_LIT}, KindCase{0x1C, OBJECT_MULTI_TEXTURE},
                                         KindCase{0x18, OBJECT_POINT_SPRITE}, KindCase{0x8011, OBJECT_SCREEN},
                                         KindCase{0x1, 0}, KindCase{0x0, 0}));

// An object that fails on demand. Both device callbacks always fail, while Create fails only when
// asked to, so one class serves for a refused registration and for a listed object that breaks a
// mode change.
class FailingObject : public C3DObjectNULL {
 public:
  FailingObject(CSharedInfos* s, bool createFails) : C3DObjectNULL(s, OBJECT_LIT), m_bCreateFails(createFails) {}
  i32 Create() override { return m_bCreateFails ? ERR_FAILED : C3DObjectNULL::Create(); }
  i32 OnResetDevice(u32) override { return ERR_FAILED; }
  i32 OnLostDevice(u32) override { return ERR_FAILED; }
  bool m_bCreateFails;
};

TEST_F(EngineTest, AFailedCreateRegistersNothing) {
  // AddObject takes ownership even when it fails, so the caller must not delete the object
  // afterwards.
  EXPECT_EQ(engine->AddObject(new FailingObject(s, true), 2, 0), ERR_FAILED);  // deleted by the engine
  EXPECT_TRUE(engine->m_plistObjects.IsEmpty());
  EXPECT_EQ(engine->AddObject(nullptr, 2, 0), ERR_FAILED);
  EXPECT_EQ(engine->ReleaseObject(nullptr), ERR_FAILED);
}

TEST_F(EngineTest, IndexListsByType) {
  EXPECT_EQ(engine->CreateObjectIndex(4, 3), nullptr);
  C3DObjectIndex* index = engine->CreateObjectIndex(4, INDEX_TYPE_32);
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->m_nType, INDEX_TYPE_32);
  // The release goes by the type stored in the index list, so changing the field is enough to have
  // it refused.
  index->m_nType = 3;
  EXPECT_EQ(engine->ReleaseObjectIndex(index), ERR_FAILED);  // refused, still listed
  // Another valid type than the one it was created with is accepted, so the check is on the value
  // and not on a match with creation.
  index->m_nType = INDEX_TYPE_16;
  EXPECT_EQ(engine->ReleaseObjectIndex(index), 0);
  EXPECT_TRUE(engine->m_plistObjectsIndex.IsEmpty());
}

// ---- Display mode and device ---------------------------------------------------------------

TEST_F(EngineTest, ChangeDisplayModeStoresTheModeAndStopsAtTheFirstFailure) {
  ASSERT_NE(engine->CreateObject(OBJECT_LIT, 0), nullptr);
  // Added after a working object, so the failure comes in the middle of the walk over the list.
  ASSERT_EQ(engine->AddObject(new FailingObject(s, false), OBJECT_LIT, 0), 0);
  s->m_fFactorX = 1.5f;
  s->m_fFactorY = 0.5f;
  EXPECT_EQ(engine->ChangeDisplayMode(nullptr, 1024, 768, 1, 32, 0), ERR_FAILED);
  // The mode is stored before the objects are told of it, so after a failure the shared state
  // already describes the new mode while the view still has the old viewport.
  EXPECT_EQ(s->m_nVirtualWidth, 1024);
  EXPECT_EQ(s->m_bFullscreen, 1);
  EXPECT_EQ(engine->m_pView->m_anViewport[2], 0u);  // not reached
  EXPECT_EQ(engine->ReleaseDisplayMode(0), ERR_FAILED);

  // GetLast finds the failing object because it was added last; once it is gone the same calls go
  // through to the end.
  auto* failing = static_cast<C3DObject*>(engine->m_plistObjects.GetLast());
  ASSERT_EQ(engine->ReleaseObject(failing), 0);
  EXPECT_EQ(engine->ChangeDisplayMode(nullptr, 1024, 768, 0, 32, 0), 0);
  // The viewport is the mode scaled by the two factors: 1024 x 1.5 = 1536 and 768 x 0.5 = 384.
  EXPECT_EQ(engine->m_pView->m_anViewport[2], 1536u);
  EXPECT_EQ(engine->m_pView->m_anViewport[3], 384u);
  EXPECT_EQ(engine->ReleaseDisplayMode(0), 0);
}

TEST_F(EngineTest, LightingInitCountsLights) {
  EXPECT_EQ(engine->LightingInit(0), 0);
  EXPECT_EQ(Device().nLightsInitialised, 0u);
  // The request has every bit set, yet the device ends at 0x3, so the stored value is not a copy
  // of the argument.
  EXPECT_EQ(engine->LightingInit(0xFFFFFFFF), 0);
  EXPECT_EQ(Device().nLightsInitialised, 0x3u);
  EXPECT_EQ(engine->IsDefaultShaderSupported(), ERR_FAILED);
}

// ---- Texture sharing -----------------------------------------------------------------------

struct SharingCase {
  const char* name;
  u32 flags;         // flags of every load
  u32 loads;         // loads of the same path
  u32 useCount;      // of the node after the loads
  u32 useCount2;
  // Paired by index with results, which must be at least as long because the release loop reads
  // both up to the length of this one.
  std::vector<u8> forces;        // ReleaseTexture calls in order
  std::vector<i32> results;      // their answers; the last 0 unlinks
};

// Loads one path several times, then plays back a list of releases, so a new sharing rule can be
// tested by adding a row to the table.
class EngineTextureSharing : public EngineTest, public testing::WithParamInterface<SharingCase> {};

TEST_P(EngineTextureSharing, UseCountsDecideTheRelease) {
  const SharingCase& c = GetParam();
  C3DTexture* first = nullptr;
  for (u32 i = 0; i < c.loads; ++i) {
    C3DTexture* t = engine->LoadTextureFromFile(c.flags, kNameOnly, u"data/wood.png");
    ASSERT_NE(t, nullptr);
    if (!first) first = t;
    // Shared loads must hand back the very same pointer, not an equal texture.
    if (c.flags & TEXTURE_SHARED) {
      EXPECT_EQ(t, first);
    }
  }
  const u32 listed = engine->m_plistTextures.GetCount();
  EXPECT_EQ(listed, (c.flags & TEXTURE_SHARED) ? 1u : c.loads);
  EXPECT_EQ(engine->m_plistTextures.GetRefCount(first), c.useCount);
  EXPECT_EQ(engine->m_plistTextures.GetRefCount2(first), c.useCount2);
  // The held-by-objects bit affects the counting of uses and is not stored with the texture, so it
  // is masked out of the expected flags.
  EXPECT_EQ(first->m_nCreationFlags, c.flags & ~TEXTURE_HELD_BY_OBJECTS);
  for (size_t i = 0; i < c.forces.size(); ++i) {
    EXPECT_EQ(engine->ReleaseTexture(first, c.forces[i]), c.results[i]) << "release " << i;
  }
  // One node fewer, not an empty list: in the NotShared case the second texture is still there.
  EXPECT_EQ(engine->m_plistTextures.GetCount(), listed - 1);
}

// The last argument turns the name field into part of the test name, so names must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineTextureSharing,
    testing::Values(
        // Two shared loads: two direct uses; the first release keeps it.
        SharingCase{"SharedTwice", 0x1, 2, 2, 0, {1, 1}, {ERR_FAILED, 0}},
        // Counted loads count all holders as one use.
        SharingCase{"CountedThrice", 0x10000001, 3, 1, 1, {0}, {0}},
        // A direct use without the counted flag needs force.
        SharingCase{"UncountedNeedsForce", 0x1, 1, 1, 0, {0, 1}, {ERR_FAILED, 0}},
        // Not shared: each load is its own texture.
        SharingCase{"NotShared", 0x0, 2, 1, 0, {1}, {0}}),
    [](const testing::TestParamInfo<SharingCase>& info) { return info.param.name; });

TEST_F(EngineTest, SharingNeedsTheSameNameFlagsAndOptions) {
  C3DTexture* wood = engine->LoadTextureFromFile(1, kNameOnly, u"a/wood.png");
  ASSERT_NE(wood, nullptr);
  EXPECT_EQ(std::u16string(wood->m_szName), u"wood.png");
  // The folder is dropped from the name, so two different files with the same file name count as
  // one texture.
  EXPECT_EQ(engine->LoadTextureFromFile(1, kNameOnly, u"b/wood.png"), wood);  // the file name shares
  EXPECT_NE(engine->LoadTextureFromFile(1, kNameOnly | 0x2, u"a/wood.png"), wood);
  // Names are compared with regard to case, and the next check shows that a mere prefix such as
  // wood.pn is no match either.
  EXPECT_NE(engine->LoadTextureFromFile(1, kNameOnly, u"a/Wood.png"), wood);
  EXPECT_NE(engine->MakeTextureFromAddress(1, kNameOnly, nullptr, 0, u"wood.pn"), wood);
  // With a skip of 2 the name is the path after its first two characters: "a/b/wood.png" is kept
  // as "b/wood.png", while "c/wood.png" gives "wood.png" and finds the first texture again.
  s->m_nNameSkip = 2;  // names relative to a two-character data folder
  C3DTexture* nested = engine->LoadTextureFromFile(1, kNameOnly, u"a/b/wood.png");
  EXPECT_NE(nested, wood);
  EXPECT_EQ(std::u16string(nested->m_szName), u"b/wood.png");
  EXPECT_EQ(engine->LoadTextureFromFile(1, kNameOnly, u"c/wood.png"), wood);
  s->m_nNameSkip = -1;
  // Loaded without the shared flag, so a later shared load of the same path does not pick it up,
  // and AddRefTexture refuses to add a use.
  C3DTexture* plain = engine->LoadTextureFromFile(0, kNameOnly, u"c/stone.png");
  EXPECT_NE(engine->LoadTextureFromFile(1, kNameOnly, u"c/stone.png"), plain);
  EXPECT_EQ(engine->AddRefTexture(plain), nullptr);
  EXPECT_EQ(engine->AddRefTexture(wood), wood);
  // Four uses: the first load, the loads from b/ and c/, and the AddRefTexture just made.
  EXPECT_EQ(engine->m_plistTextures.GetRefCount(wood), 4u);
}

TEST_F(EngineTest, AFailedLoadLeavesNoTexture) {
  // A missing file and a one-byte "image" both fail to decode.
  EXPECT_EQ(engine->LoadTextureFromFile(1, 0, u"missing.png"), nullptr);
  EXPECT_EQ(engine->MakeTextureFromAddress(1, 0, reinterpret_cast<const u8*>("x"), 1, u"x.png"), nullptr);
  // A texture left listed after a failed decode would be handed to the next shared load of that
  // name.
  EXPECT_TRUE(engine->m_plistTextures.IsEmpty());
  EXPECT_EQ(engine->ReleaseTexture(nullptr, 1), ERR_FAILED);
}

TEST_F(EngineTest, ForcedReleaseTakesTheTextureOffStagesAndContainers) {
  C3DObject* object = engine->CreateObject(OBJECT_LIT, 0);
  ASSERT_EQ(object->InitConstruct(2, 3, 3), 0);
  C3DTexture* texture = engine->CreateTexture(1, 0);
  // The texture goes on stage 2 of entry 1, away from the first of either, so the release has to
  // search them all.
  object->SetEntryTexture(texture, 1, 2);
  C3DContainerObject* holder = engine->CreateContainerObject(5, 0);
  holder->SetTexture(texture);
  EXPECT_EQ(engine->ReleaseTexture(texture, 0), ERR_FAILED);  // a stage holds it
  EXPECT_EQ(object->GetEntryTexture(1, 2), texture);
  // Force clears the pointers held by the stage and the container before the texture goes;
  // otherwise both would point at freed memory.
  EXPECT_EQ(engine->ReleaseTexture(texture, 1), 0);
  EXPECT_EQ(object->GetEntryTexture(1, 2), nullptr);
  EXPECT_EQ(holder->GetTexture(), nullptr);
}

// ---- Shaders, shadows, videos --------------------------------------------------------------

TEST_F(EngineTest, ShadersAndShadowsAreListedAndReleased) {
  C3DShader* shader = engine->CreateShader(1, 0);
  C3DStencilShadow* shadow = engine->CreateStencilShadow(2, 0x80000000);
  ASSERT_NE(shader, nullptr);
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->m_nCasterCount, 2u);
  EXPECT_EQ(shadow->m_nShadowColor, 0x80000000u);
  EXPECT_EQ(engine->ReleaseShader(shader), 0);
  // The shader is no longer listed, so a second release of the same pointer fails.
  EXPECT_EQ(engine->ReleaseShader(shader), ERR_FAILED);
  EXPECT_EQ(engine->ReleaseStencilShadow(shadow), 0);
  EXPECT_TRUE(engine->m_listStencilShadow.IsEmpty());
}

TEST_F(EngineTest, VideosOutliveReleaseUntilTheirOwnersLetGo) {
  EXPECT_EQ(engine->ReleaseVideo(engine->CreateVideo(4, 0)), 0);  // a factory-made player is listed
  auto* kept = new C3DVideo(s);
  auto* released = new C3DVideo(s);
  ASSERT_EQ(engine->AddVideo(kept, 4, 1), 0);
  // The list is shared although bit 0 of the flag 4 is clear, unlike the object list, where that
  // bit decides.
  EXPECT_TRUE(engine->m_plistVideos.IsShared());
  ASSERT_EQ(engine->AddVideo(released, 0, 0), 0);
  EXPECT_EQ(kept->m_nPlayFlags, 1u);
  EXPECT_EQ(engine->ReleaseVideo(released), 0);
  EXPECT_EQ(engine->ReleaseVideo(released), ERR_FAILED);
  // The engine's Release leaves the video list alone, so kept is still counted afterwards.
  engine->Release();
  EXPECT_EQ(engine->m_plistVideos.GetCount(), 1u);  // the engine's destructor deletes it
}

// ---- Release at shutdown -------------------------------------------------------------------

TEST_F(EngineTest, ReleaseEmptiesEveryListInOrder) {
  C3DObject* object = engine->CreateObject(OBJECT_LIT, RENDER_TEXTURE_STAGE0);
  ASSERT_EQ(object->InitConstruct(2, 4, 6), 0);
  // The object brings a texture and the container below points at the object, so Release meets
  // resources that are still in use by others.
  ASSERT_EQ(object->LoadTextureFromFile(1, kNameOnly, u"t.png", 0), 0);
  engine->CreateTexture(0, 0);
  engine->CreateShader(0, 0);
  engine->CreateStencilShadow(1, 0);
  C3DContainer* parent = engine->CreateContainer(1, 0);
  C3DContainerObject* child = engine->CreateContainerObject(2, 0);
  child->SetObject(object);
  parent->AddChild(child, true);
  EXPECT_EQ(engine->Release(), 0);
  EXPECT_TRUE(engine->m_plistObjects.IsEmpty());
  EXPECT_TRUE(engine->m_plistObjectsIndex.IsEmpty());
  EXPECT_TRUE(engine->m_plistTextures.IsEmpty());
  EXPECT_TRUE(engine->m_plistShaders.IsEmpty());
  EXPECT_TRUE(engine->m_listStencilShadow.IsEmpty());
  EXPECT_TRUE(engine->m_listContainer.IsEmpty());
  // View and device are gone as well, so the engine cannot be used for drawing after this.
  EXPECT_EQ(engine->m_pView, nullptr);
  EXPECT_EQ(s->m_p3DDevice, nullptr);
}

// ---- Containers ----------------------------------------------------------------------------

TEST_F(EngineTest, ContainersCarryTheirKindAndId) {
  C3DContainer* plain = engine->CreateContainer(0xAB123456, 1);
  C3DContainer* object = engine->CreateContainerObject(7, 0);
  C3DContainer* text = engine->CreateContainerText(8, 0);
  EXPECT_EQ(plain->GetKind(), CONTAINER_KIND_PLAIN);
  // The id is cut to its low 24 bits, so 0xAB123456 and 0x123456 name the same container.
  EXPECT_EQ(plain->GetId(), 0x123456u);
  EXPECT_TRUE(plain->IsOwner());
  EXPECT_EQ(object->GetKind(), CONTAINER_KIND_OBJECT);
  EXPECT_EQ(text->GetKind(), CONTAINER_KIND_TEXT);
  EXPECT_EQ(engine->m_listContainer.GetCount(), 3u);
}

TEST_F(EngineTest, ReleaseContainerWithTwoParentsKeepsItButReleasesItsChildren) {
  C3DContainer* a = engine->CreateContainer(1, 0);
  C3DContainer* b = engine->CreateContainer(2, 0);
  C3DContainer* shared = engine->CreateContainer(3, 0);
  C3DContainer* leaf = engine->CreateContainer(4, 0);
  a->AddChild(shared, true);
  b->AddChild(shared, true);
  shared->AddChild(leaf, true);
  // With two parents the release gives up one parent reference, 2 to 1, and answers with a failure
  // to say that the container lives on. Its children are released all the same.
  EXPECT_EQ(engine->ReleaseContainer(shared), ERR_FAILED);
  EXPECT_EQ(shared->GetParentRefCount(), 1u);
  EXPECT_EQ(engine->m_listContainer.GetCount(), 3u);  // leaf is gone
  EXPECT_TRUE(shared->m_listChildren.IsEmpty());
  // The last release deletes it and takes it out of the parent that still holds it.
  EXPECT_EQ(engine->ReleaseContainer(shared), 0);
  // Both lists are checked because a deleted container left in either would be reached by that
  // parent's next Update.
  EXPECT_TRUE(a->m_listChildren.IsEmpty());
  EXPECT_TRUE(b->m_listChildren.IsEmpty());
  a->Update();  // would reach the deleted container if it were still a child
  EXPECT_EQ(engine->ReleaseContainer(nullptr), ERR_FAILED);
}

TEST_F(EngineTest, ReleaseContainerChildrenKeepsTheContainer) {
  C3DContainer* root = engine->CreateContainer(1, 0);
  root->AddChild(engine->CreateContainer(2, 0), true);
  root->AddChild(engine->CreateContainerText(3, 0), true);
  EXPECT_EQ(engine->ReleaseContainerChildren(root), 0);
  EXPECT_TRUE(root->m_listChildren.IsEmpty());
  // From three containers to one: the plain and the text child are both deleted, not just
  // detached.
  EXPECT_EQ(engine->m_listContainer.GetCount(), 1u);
}

TEST_F(EngineTest, ReleasingAnObjectClearsItFromObjectContainers) {
  C3DObject* object = engine->CreateObject(OBJECT_SCREEN, 0);
  C3DContainerObject* holder = engine->CreateContainerObject(1, 0);
  holder->SetObject(object);
  holder->Draw(0);
  // Drawing links the two both ways: the object borrows the container's matrix and the container
  // holds the object. Here the object goes first, so it is the container's pointer that must be
  // cleared.
  EXPECT_EQ(object->m_pMatrix, holder->GetWorldMatrix());
  EXPECT_EQ(engine->ReleaseObject(object), 0);
  EXPECT_EQ(holder->GetObject(), nullptr);
  holder->Draw(0);  // draws nothing, reaches nothing
}

}  // namespace
