// The object's model, modifiers, localized textures, chapter script and LoadAndStart.
#include "Seekwell/ObjectsFixture.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectModifier.h"
#include "Orvane3D/3DObjectRaw.h"
#include "Script/ScriptBaseKest.h"

namespace {

// Every test here builds its game files in memory with the ObjectFiles helpers, hands them to
// UsePacker, and reads the element file before any model or script is loaded, because the loaders
// work from the items and chapter flags it describes.
class ObjectsModelTest : public ObjectsFixture {
 protected:
  // A modifier of a kind with four positions: keys 0 and 1, each cut in two.
  static ModifierDesc FourPositions(u32 kind) {
    // The count of four matters to the range tests: a range that covers the whole modifier must
    // end at 4, while one cut by a last key of 2 ends at 3.
    ModifierDesc modifier = MakeSampleModifier(kind);
    modifier.positions = {{0, 0.0f}, {0, 5.0f}, {1, 0.0f}, {1, 10.0f}};
    return modifier;
  }
  // Counts the filled kind slots of one item. The modifier array must exist, so this cannot be
  // called on an object that loaded without a modifier file, where the pointer is null.
  static u32 ModifierCount(const CObjectsBase* object, u32 item) {
    u32 count = 0;
    for (C3DObjectModifier* m : object->m_pModifiers[item].m_apKinds) count += m != nullptr;
    return count;
  }
};

TEST_F(ObjectsModelTest, LoadAndStartLoadsTheModelAndTheScriptAndStartsTheObject) {
  UsePacker(ObjectFiles(0, SimpleObject(2), nullptr, {"function OnStart() { return 1; }\n"}));
  CObjectsBase* object = MakeObject(0);
  ASSERT_EQ(ReadElementFile(object, 0), 0);
  // These marks are set by hand so that the zero checks after the start show that LoadAndStart
  // cleared them, not that they were zero from the beginning.
  object->m_bCovered = 1;
  object->m_nDependencyMark = 1;
  object->m_bShown = 1;
  EXPECT_EQ(object->LoadAndStart(0), 0);
  EXPECT_EQ(object->m_bModelLoaded, 1);
  EXPECT_EQ(object->m_pMesh->m_nEntryCount, 2u);
  EXPECT_EQ(object->m_pCollisionMesh->m_nEntryCount, 2u);
  // The bitwise OR is 0 only when all three flags are 0.
  EXPECT_EQ(object->m_bHidden | object->m_bShown | object->m_bCovered, 0);
  EXPECT_EQ(object->m_nDependencyMark, 0u);
  EXPECT_EQ(object->m_bScriptActive, 1);
  EXPECT_EQ(object->m_nLoadedChapter, 0);
  EXPECT_EQ(object->m_pScript->m_bLoaded, 1);
  EXPECT_EQ(object->m_nRunState, 1u);
  EXPECT_EQ(services.loaded, 1u);
  EXPECT_EQ(s->m_nTextureShift, 0);
  // A loaded model is not loaded twice.
  EXPECT_EQ(object->LoadAndStart(0), 0);
  EXPECT_EQ(services.loaded, 1u);

  // Releasing the model keeps the mesh objects and empties them; the next start loads again.
  EXPECT_EQ(object->ReleaseModel(false), 0);
  EXPECT_EQ(object->m_bModelLoaded, 0);
  EXPECT_EQ(object->m_pMesh->m_nEntryCount, 0u);
  EXPECT_EQ(services.released, 1u);
  // A second release succeeds but must not report to the services again, so the released count
  // stays at 1.
  EXPECT_EQ(object->ReleaseModel(false), 0);
  EXPECT_EQ(services.released, 1u);
  EXPECT_EQ(object->LoadAndStart(0), 0);
  EXPECT_EQ(services.loaded, 2u);
}

// Three ways for a load to fail, one per object index. Each must leave the object without a model,
// the shared texture shift at 0 and the services uninformed.
TEST_F(ObjectsModelTest, AModelThatDoesNotFitIsNotLoaded) {
  ObjectDescription three = SimpleObject(3);
  std::vector<PackerEntry> files = ObjectFiles(0, SimpleObject(2));
  // Entry 0 of ObjectFiles is the element file. Replacing it alone makes the object claim 3 items
  // while its meshes keep 2 entries.
  files[0] = {FileName(0, ".raw"), WriteObjectFile(three)};  // meshes of 2 entries for 3 items
  std::vector<PackerEntry> noCollision = ObjectFiles(1, SimpleObject(2));
  // The entry at position 2 is the collision mesh, so this line depends on the order in which
  // ObjectFiles lists its files.
  noCollision.erase(noCollision.begin() + 2);
  files.insert(files.end(), noCollision.begin(), noCollision.end());
  UsePacker(files);
  for (u32 index : {0u, 1u, 2u}) {
    SCOPED_TRACE(index);  // entry count, collision mesh missing, no file at all
    CObjectsBase* object = MakeObject(index);
    if (index < 2) {
      ASSERT_EQ(ReadElementFile(object, index), 0);
    }
    // The bias gives the model a shift of its own, so the check for 0 below shows that a failed
    // load does not leave that shift behind in the shared state.
    object->m_nTextureBias = 2;
    EXPECT_EQ(object->LoadReleaseModel(index), ERR_FAILED);
    EXPECT_EQ(object->m_bModelLoaded, 0);
    EXPECT_EQ(s->m_nTextureShift, 0);
    EXPECT_EQ(object->LoadAndStart(index), ERR_FAILED);
  }
  EXPECT_EQ(services.loaded, 0u);
}

TEST_F(ObjectsModelTest, ChapterScriptsFallBackToTheHighestChapterBelow) {
  ObjectDescription object = SimpleObject(1);
  // Only chapters 1 and 3 have a script. A request for 2 therefore steps down to 1, and a request
  // for 0 finds nothing at or below it and fails.
  object.chapters = {0, 1, 0, 1};
  UsePacker(ObjectFiles(0, object, nullptr, {"", "var a = 1;\n", "", "var a = 3;\n"}));
  CObjectsBase* o = MakeObject(0);
  ASSERT_EQ(ReadElementFile(o, 0), 0);
  struct Case {
    i32 chapter;
    i32 result;
    i32 loaded;
  };
  // A chapter beyond the flags starts at the last flag.
  const Case cases[] = {{2, 0, 1}, {3, 0, 3}, {1, 0, 1}, {9, 0, 3}, {0, ERR_FAILED, 3}, {-1, ERR_FAILED, 3}};
  // The cases run on one object and their order counts: the two failing requests expect 3 because
  // the request for chapter 9 before them loaded chapter 3.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chapter);
    EXPECT_EQ(o->LoadReleaseParam(c.chapter, false), c.result);
    EXPECT_EQ(o->m_nLoadedChapter, c.loaded);
  }
  // Released, the same chapter loads again.
  EXPECT_EQ(o->ReleaseParam(), 0);
  EXPECT_EQ(o->m_pScript->m_bLoaded, 0);
  // The chapter number outlives the release, so it cannot tell by itself whether a script is
  // loaded. The reload below works only if m_bLoaded is taken into account too.
  EXPECT_EQ(o->m_nLoadedChapter, 3);
  EXPECT_EQ(o->LoadReleaseParam(3, false), 0);
  EXPECT_EQ(o->m_pScript->m_bLoaded, 1);
}

// The single chapter flag is 0, so the script lookup has nothing to fall back to. That failure
// fails the whole start, and the run state stays 0.
TEST_F(ObjectsModelTest, ObjectWithoutAScriptCannotStart) {
  ObjectDescription object = SimpleObject(1);
  object.chapters = {0};
  UsePacker(ObjectFiles(0, object));
  CObjectsBase* o = MakeObject(0);
  ASSERT_EQ(ReadElementFile(o, 0), 0);
  EXPECT_EQ(o->LoadAndStart(0), ERR_FAILED);
  EXPECT_EQ(o->m_nRunState, 0u);
}

TEST_F(ObjectsModelTest, ModifiersAreReadPerItemAndTheirAnimationsStart) {
  ObjectDescription object = SimpleObject(3);
  object.items[0].animations = {{3, 0, 1.0f, 1, 2, "walk"}};
  object.items[1].animations = {{0, 0, 0.0f, 2, 2, "whole"}};
  object.items[1].textureAnimMode = 1;
  object.items[1].textureAnimModeEnable = 1;
  // One slot set per item, including the empty one for item 2: the file must describe as many
  // items as the object has.
  std::vector<ModifierSlots> slots(3);
  slots[0][MODIFIER_POSITION] = FourPositions(MODIFIER_POSITION);
  slots[0][MODIFIER_DIRECT_ALPHA] = FourPositions(MODIFIER_DIRECT_ALPHA);
  slots[1][MODIFIER_VERTEX_TEXTURE] = FourPositions(MODIFIER_VERTEX_TEXTURE);
  slots[1][MODIFIER_SCALE] = FourPositions(MODIFIER_SCALE);
  UsePacker(ObjectFiles(0, object, &slots));
  CObjectsBase* o = MakeObject(0);
  ASSERT_EQ(ReadElementFile(o, 0), 0);
  ASSERT_EQ(o->LoadReleaseModel(0), 0);
  ASSERT_NE(o->m_pModifiers, nullptr);
  EXPECT_EQ(ModifierCount(o, 0), 2u);
  EXPECT_EQ(ModifierCount(o, 1), 2u);
  EXPECT_EQ(ModifierCount(o, 2), 0u);  // seven zero tags: no modifier
  C3DObjectModifier* walk = o->m_pModifiers[0].m_apKinds[MODIFIER_POSITION];
  // A modifier drives the entry of the object's mesh that has its item's index, here entry 0.
  EXPECT_EQ(walk->m_pTarget, o->m_pMesh);
  EXPECT_EQ(walk->m_nTargetEntry, 0u);
  // "walk" plays positions 1 to 3 (last key + 1), stopped as its start mode says.
  EXPECT_EQ(walk->m_state.nLoopStart, 1u);
  EXPECT_EQ(walk->m_state.nRangeEnd, 3u);
  EXPECT_EQ(walk->m_state.nMode, 3u);
  // "whole" has equal keys: the whole range; its texture animation starts in mode 1.
  C3DObjectModifier* scale = o->m_pModifiers[1].m_apKinds[MODIFIER_SCALE];
  EXPECT_EQ(scale->m_state.nLoopStart, 2u);
  EXPECT_EQ(scale->m_state.nRangeEnd, 4u);
  EXPECT_EQ(scale->m_state.nMode, 0u);
  EXPECT_EQ(o->m_pModifiers[1].m_apKinds[MODIFIER_VERTEX_TEXTURE]->m_state.nMode, 1u);

  // Equal keys select the whole range. The answer is 4, the length of one modifier, although item
  // 0 has two of them; an item without modifiers answers 0.
  EXPECT_EQ(o->SetElementAnimationRange(0, 0, 0, 0.0f, true), 4u);
  EXPECT_EQ(o->SetElementAnimationRange(2, 0, 0, 0.0f, true), 0u);
  o->RandomizeElementAnimation(0);
  // Either the key or the time may have moved, so their sum is checked against the start position,
  // where both are 0.
  EXPECT_GT(walk->m_state.nCurrentKey + walk->m_state.fTime, 0.0f);
}

TEST_F(ObjectsModelTest, ModifierFileRefusalsKeepTheModifiersRead) {
  std::vector<ModifierSlots> good(2);
  good[0][MODIFIER_ROTATION] = MakeSampleModifier(MODIFIER_ROTATION);
  std::vector<ModifierSlots> three(3);
  Bytes truncated = BuildModifierFile(good);
  truncated.resize(truncated.size() - 3);
  std::vector<ModifierSlots> badVersion = good;
  // The bad version sits in item 1 while item 0 stays valid. A reader that installed items as it
  // went would replace the kept rotation before it met the error.
  badVersion[1][MODIFIER_SCALE] = MakeSampleModifier(MODIFIER_SCALE);
  badVersion[1][MODIFIER_SCALE]->version = 3;
  std::vector<PackerEntry> files = ObjectFiles(0, SimpleObject(2), &good);
  files.push_back({"other_count.ani.raw", BuildModifierFile(three)});
  files.push_back({"truncated.ani.raw", truncated});
  files.push_back({"bad_version.ani.raw", BuildModifierFile(badVersion)});
  files.push_back({"empty.ani.raw", {}});
  UsePacker(files);
  CObjectsBase* o = MakeObject(0);
  ASSERT_EQ(ReadElementFile(o, 0), 0);
  ASSERT_EQ(o->LoadReleaseModel(0), 0);
  C3DObjectModifier* kept = o->m_pModifiers[0].m_apKinds[MODIFIER_ROTATION];
  // Without this check the comparisons in the loop could pass by matching null with null.
  ASSERT_NE(kept, nullptr);
  struct Case {
    const char16_t* file;
    i32 result;
  };
  // A missing file is no error, since modifiers are optional, but a file that exists with no bytes
  // is refused.
  const Case cases[] = {{u"other_count.ani.raw", ERR_FAILED},
                        {u"truncated.ani.raw", ERR_FAILED},
                        {u"bad_version.ani.raw", ERR_FAILED},
                        {u"empty.ani.raw", ERR_FAILED},
                        {u"missing.ani.raw", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file, c.file + std::char_traits<char16_t>::length(c.file)));
    EXPECT_EQ(o->LoadElementModifiers(c.file), c.result);
    EXPECT_EQ(o->m_pModifiers[0].m_apKinds[MODIFIER_ROTATION], kept);
  }
}

TEST_F(ObjectsModelTest, AnObjectWithoutAModifierFileLoads) {
  UsePacker(ObjectFiles(0, SimpleObject(2)));
  CObjectsBase* o = MakeObject(0);
  ASSERT_EQ(ReadElementFile(o, 0), 0);
  EXPECT_EQ(o->LoadReleaseModel(0), 0);
  // No modifier file means no array at all, so code that walks the modifiers has to test the
  // pointer first.
  EXPECT_EQ(o->m_pModifiers, nullptr);
}

// The language code goes in before the last dot of the name: "a.b/c.d.tga" becomes
// "a.b/c.d.tr.tga", with the earlier dots untouched. A name without a dot is refused.
TEST_F(ObjectsModelTest, LocalizedFileNames) {
  struct Case {
    const char16_t* name;
    u32 language;
    u32 capacity;
    i32 result;
    const char16_t* localized;
  };
  // Capacity counts characters including the terminator: "door.en.png" has 11, so 11 is refused
  // and 12 is just enough.
  const Case cases[] = {
      {u"textures/door.png", 1, 260, 0, u"textures/door.fr.png"},
      {u"a.b/c.d.tga", 16, 260, 0, u"a.b/c.d.tr.tga"},
      {u"textures/plain", 1, 260, ERR_FAILED, nullptr},
      {u"door.png", 17, 260, ERR_FAILED, nullptr},        // no such language
      {u"door.png", 0, 11, ERR_FAILED, nullptr},          // "door.en.png" needs 12
      {u"door.png", 0, 12, 0, u"door.en.png"},
  };
  for (const Case& c : cases) {
    wchar out[260] = {};
    EXPECT_EQ(CObjectsBase::BuildLocalizedFileName(c.name, c.language, out, c.capacity), c.result);
    // For a refused name only the result is checked; the contents of the buffer are left open.
    if (c.localized) {
      EXPECT_EQ(std::u16string(out), c.localized);
    }
  }
}

u32 g_lookups = 0;
// Stands in for the packer lookup and passes each call on, so results stay real while the calls
// are counted. The signature has no room for a context, hence the global counter.
i32 CountingOpen(const wchar* name, ResPacker* packer) {
  ++g_lookups;
  return OpenResPackerEntry(name, packer);
}

TEST_F(ObjectsModelTest, TexturesAreLocalizedFromThePackerOnly) {
  MeshDesc mesh = MakeItemMesh(SimpleObject(5), {"tex/door.png", "tex/door.png", "tex/plain", "tex/wall.png", ""});
  // Only the door texture has a localized entry. The wall texture is looked up, not found, and
  // keeps its plain name without making the call fail.
  UsePacker({{"tex/door.en.png", {1}}});
  const Bytes image = BuildMesh3dx(mesh);
  C3DObjectRaw raw(s);
  ASSERT_EQ(raw.MakeFromAddress(image.data(), static_cast<u32>(image.size()), u"mesh.3dx"), 0);
  s->m_pfnOpenPacked = CountingOpen;
  g_lookups = 0;
  TestObject object(s, 0, kTestLevelType);
  EXPECT_EQ(object.LocalizeModelTextures(&raw), 0);
  // The shared name is looked up once, the name without extension not at all.
  EXPECT_EQ(g_lookups, 2u);
  char** names = raw.m_pData->ppTextureNames;
  EXPECT_STREQ(names[0], "tex/door.en.png");
  EXPECT_STREQ(names[1], "tex/door.en.png");
  EXPECT_STREQ(names[2], "tex/plain");
  EXPECT_STREQ(names[3], "tex/wall.png");
  raw.Release();
}

}  // namespace

namespace {

// The shift is the screen's shift plus the object's bias, less 1 for an alternate view on a small
// screen, and not below 0. So 2 + 0 - 1 gives 1, and 0 + 0 - 1 gives 0.
TEST_F(ObjectsModelTest, TextureShiftOfTheModel) {
  struct Case {
    i8 screen;
    i8 bias;
    u8 alternateView;
    u8 smallScreen;
    u8 shift;
  };
  const Case cases[] = {
      {1, -2, 0, 0, 0},  // never below 0
      {1, 1, 0, 0, 2}, {0, 0, 0, 0, 0}, {2, 0, 1, 1, 1},  // an alternate view on a small screen: finer
      {0, 0, 1, 1, 0}, {2, 0, 1, 0, 2}, {2, 0, 0, 1, 2},
  };
  TestObject object(s, 0, kTestLevelType);
  for (const Case& c : cases) {
    ex->m_nScreenTextureShift = static_cast<u8>(c.screen);
    ex->m_bSmallScreen = c.smallScreen;
    // A bias of -2 is passed as the byte 254 and has to count as signed again: 1 - 2 is then held
    // at 0, where an unsigned reading would give 255.
    object.m_nTextureBias = static_cast<u8>(c.bias);
    object.m_bAlternateView = c.alternateView;
    // The int casts make a failure print numbers, as a stream would write 8-bit values as
    // characters.
    EXPECT_EQ(object.GetModelTextureShift(), c.shift) << int(c.screen) << " " << int(c.bias);
  }
}

}  // namespace
