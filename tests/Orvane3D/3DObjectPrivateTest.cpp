/*
 * Checks how an object's texture stages share, replace and give back textures, and when Update
 * serves pending normal requests. Each test builds a small object on the headless engine, changes
 * its stages, then compares two separate tallies: the reference count on the texture, raised by
 * each stage holding it, and the engine's texture list, which shows whether a loaded texture is
 * still in use. The last, parameterised test leaves textures aside and reads the creation flags
 * after Update.
 */
#include "Orvane3D/3DObjectPrivate.h"

#include <gtest/gtest.h>

#include "HeadlessEngine.h"
#include "Orvane3D/3DTexture.h"
#include "OrvaneUtils/ResultCodes.h"

namespace {

// Lets a load succeed without a readable picture: the tests name files that need not exist, while
// the same kind of load with options 0 fails.
constexpr u32 kByNameOnly = TEXTURE_OPTION_NAME_ONLY;

class ObjectPrivateTest : public HeadlessEngineTest {
 protected:
  // Geometry is fixed at three vertices and three indexes whatever the entry count, since these
  // tests look at stages and flags. The check is EXPECT because ASSERT can't be used in a function
  // that returns a value.
  C3DObject* Object(u32 entries, u32 creationFlags = OBJECT_LIT) {
    C3DObject* o = engine->CreateObject(creationFlags, 0);
    EXPECT_EQ(o->InitConstruct(entries, 3, 3), 0);
    return o;
  }
  // Counts textures, not uses: one texture on two entries still gives 1.
  u32 Listed() { return engine->m_plistTextures.GetCount(); }
};

TEST_F(ObjectPrivateTest, SetEntryTextureCountsReferencesOnce) {
  C3DObject* o = Object(2);
  C3DTexture* a = engine->CreateTexture(0, 0);
  C3DTexture* b = engine->CreateTexture(0, 0);
  o->SetEntryTexture(a, 0, 0);
  o->SetEntryTexture(a, 0, 0);
  EXPECT_EQ(a->GetRefCount(), 1u);
  // Replacing a drops its count to zero but doesn't destroy it, so the test can go on using the
  // pointer.
  o->SetEntryTexture(b, 0, 0);
  EXPECT_EQ(a->GetRefCount(), 0u);
  EXPECT_EQ(b->GetRefCount(), 1u);
  o->SetEntryTexture(a, 0, 4);  // no such stage
  o->SetEntryTexture(a, 2, 0);  // no such entry
  EXPECT_EQ(a->GetRefCount(), 0u);
  // Sets stage 3, the last valid one, on both entries, hence two references.
  o->SetTexture(a, 3);
  EXPECT_EQ(a->GetRefCount(), 2u);
  EXPECT_EQ(o->GetEntryTexture(1, 3), a);
  EXPECT_EQ(o->GetEntryTexture(1, 4), nullptr);
}

TEST_F(ObjectPrivateTest, OneSharedFileOnTwoEntriesIsOneEngineUse) {
  C3DObject* o = Object(2);
  ASSERT_EQ(o->LoadOneTextureFromFile(1, kByNameOnly, u"wood.png", 0, 0), 0);
  ASSERT_EQ(o->LoadOneTextureFromFile(1, kByNameOnly, u"wood.png", 1, 0), 0);
  C3DTexture* t = o->GetEntryTexture(0, 0);
  EXPECT_EQ(o->GetEntryTexture(1, 0), t);
  EXPECT_EQ(Listed(), 1u);
  EXPECT_EQ(t->GetRefCount(), 2u);
  // The two stages hold two references, yet the object as a whole holds one use in the engine's
  // list. That use ends only when the last stage lets go, so the list stays at 1 after the first
  // release below.
  EXPECT_EQ(engine->m_plistTextures.GetRefCount(t), 1u);
  EXPECT_EQ(o->ReleaseEntryTexture(0, 0), 0);
  EXPECT_EQ(Listed(), 1u);
  EXPECT_EQ(o->ReleaseTextures(0), 0);
  EXPECT_EQ(Listed(), 0u);
}

TEST_F(ObjectPrivateTest, AnEmptyPathClearsTheStageOfEveryEntry) {
  C3DObject* o = Object(3);
  ASSERT_EQ(o->LoadTextureFromFile(1, kByNameOnly, u"a.png", 1), 0);
  EXPECT_EQ(o->LoadTextureFromFile(1, kByNameOnly, u"", 1), 0);
  for (u32 e = 0; e < 3; ++e) EXPECT_EQ(o->GetEntryTexture(e, 1), nullptr);
  EXPECT_EQ(Listed(), 0u);  // the cleared stages gave their use back
  EXPECT_EQ(o->MakeTextureFromAddress(1, kByNameOnly, nullptr, 0, 1, u"m"), 0);
}

TEST_F(ObjectPrivateTest, LoadingAnotherTextureGivesTheReplacedOneBack) {
  C3DObject* o = Object(1);
  ASSERT_EQ(o->LoadTextureFromFile(1, kByNameOnly, u"a.png", 0), 0);
  ASSERT_EQ(o->LoadTextureFromFile(1, kByNameOnly, u"b.png", 0), 0);
  EXPECT_EQ(Listed(), 1u);
  // Wrapping the name in a string compares characters rather than pointers.
  EXPECT_EQ(std::u16string(o->GetEntryTexture(0, 0)->m_szName), u"b.png");
  // No such entry or stage: the load succeeds and its use goes straight back.
  EXPECT_EQ(o->LoadOneTextureFromFile(1, kByNameOnly, u"c.png", 5, 0), 0);
  EXPECT_EQ(o->LoadTextureFromFile(1, kByNameOnly, u"d.png", 4), 0);
  EXPECT_EQ(Listed(), 1u);
}

TEST_F(ObjectPrivateTest, FailedLoadsLeaveTheStages) {
  C3DObject* o = Object(1);
  ASSERT_EQ(o->LoadTextureFromFile(1, kByNameOnly, u"a.png", 0), 0);
  C3DTexture* kept = o->GetEntryTexture(0, 0);
  EXPECT_EQ(o->LoadTextureFromFile(1, 0, u"b.png", 0), ERR_FAILED);  // no image codecs
  const u8 bytes[4] = {1, 2, 3, 4};
  EXPECT_EQ(o->MakeOneTextureFromAddress(1, 0, bytes, 4, 0, 0, u"m.png"), ERR_FAILED);
  EXPECT_EQ(o->LoadOneTextureFromPacker(1, 0, &s->m_packer, -1, 0), ERR_FAILED);
  // Comparing pointers shows that the earlier texture itself stayed in place.
  EXPECT_EQ(o->GetEntryTexture(0, 0), kept);
  EXPECT_EQ(o->SaveTextureToFile(u"x.png"), ERR_FAILED);
}

TEST_F(ObjectPrivateTest, AnEmptyTextureIsKeptUntilForced) {
  C3DObject* o = Object(2);
  ASSERT_EQ(o->CreateTexture(0, 0x52, 1, 2), 0);
  C3DTexture* t = o->GetEntryTexture(1, 2);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(o->GetEntryTexture(0, 2), nullptr);
  EXPECT_EQ(o->ReleaseEntryTexture(1, 2), 0);
  EXPECT_EQ(Listed(), 1u);  // not counted: the engine keeps it
  EXPECT_EQ(engine->ReleaseTexture(t, 1), 0);
}

struct UpdateCase {
  u32 creationFlags;
  bool requestKept;
};

class ObjectUpdate : public ObjectPrivateTest, public testing::WithParamInterface<UpdateCase> {};

TEST_P(ObjectUpdate, NormalRequestsAreServedExceptForScreensAndSprites) {
  const UpdateCase& c = GetParam();
  C3DObject* o = Object(1, c.creationFlags);
  // Both requests are added after construction, so Update is what meets them; a served request is
  // recognised by its cleared bit.
  o->m_nCreationFlags |= OBJECT_NORMALS | OBJECT_SMOOTH_NORMALS;
  o->Update(0);
  EXPECT_EQ((o->m_nCreationFlags & OBJECT_NORMALS) != 0, c.requestKept);
  EXPECT_EQ((o->m_nCreationFlags & OBJECT_SMOOTH_NORMALS) != 0, c.requestKept);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ObjectUpdate,
                         testing::Values(UpdateCase{OBJECT_LIT, false}, UpdateCase{OBJECT_MULTI_TEXTURE, false},
                                         UpdateCase{OBJECT_SCREEN, true}, UpdateCase{OBJECT_POINT_SPRITE, true}));

}  // namespace
