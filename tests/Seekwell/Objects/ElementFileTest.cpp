// The element file "%s_object_%d.raw": every field lands where it belongs, and a damaged file
// is refused with the reader's code while the object keeps what it had.
#include <algorithm>
#include <cstring>
#include <functional>

#include "Seekwell/ObjectsFixture.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

class ElementFileTest : public ObjectsFixture {};

// An object using every kind of row and reference.
ObjectDescription RichObject() {
  // The numbers inside an effect, an animation or a box differ from each other, so fields read in
  // the wrong order show up as wrong values. The references also have to fit the tables: two
  // rectangles allow rows 0 and 1, three items allow 0 to 2.
  ObjectDescription object = SimpleObject(3, "kitchen");
  object.alternateView = 1;
  // The byte is signed once read: 0xFE stands for -2.
  object.textureBias = 0xFE;
  object.memorySize = 4096;
  object.minId = 7;
  object.maxId = 9;
  // The second row has no name, which the object must hold as a null pointer and not as an empty
  // string.
  object.rects = {{"hit", 5, 1, 2, 3, 4}, {"", 0, -10, -20, 10, 20}};
  object.positions = {{1, 2, 3, ""}, {4, 5, 6, "door open"}};
  object.chapters = {0, 1, 1};
  object.sounds = {"door.wav", "", "door.wav", "bell.wav"};
  ObjectItemDesc& a = object.items[0];
  a.flag = 3;
  a.hidden = 1;
  a.textureFlag = 1;
  a.enabled = 0;
  a.kind = 8;
  a.parent = 0;  // a parent reference to itself stays
  a.color = 0x80102030;
  a.effectKind = 5;
  a.effect = {12.5f, 10, 200, 90.0f};
  a.id = 7;
  a.textAlign = 4;
  a.textBox = 1;
  a.collisionRef = 0;  // itself: its own entry
  a.hitRect = 0;
  a.highlightRef = 0;
  a.obstructionRef = 2;
  a.dragArea = 1;
  a.word = 0;
  a.positions = {{1, 2, 3, ""}, {4, 5, 6, "open"}};
  a.rotations = {{0.5f, ""}, {1.5f, "turned"}};
  a.scales = {{2.0f, ""}};
  a.animations = {{2, 9, 1.5f, 3, 8, "idle"}, {0, 0, 0.5f, 1, 1, ""}};
  a.textureAnimMode = 1;
  a.subRects = {{1, 2, 3, 4}};
  a.design = {-50, -25, 50, 25};
  a.width = 100;
  a.height = 50;
  a.radius = 30;
  a.base = {1, 2, 3};
  a.anchor = {4, 5, 6};
  a.pivot = {7, 8};
  a.word2 = 99;
  a.textureAnimModeEnable = 1;
  a.value = 1234;
  // Unlike item 0, which refers to itself, this names another item and must survive the read
  // unchanged.
  object.items[1].collisionRef = 2;
  object.items[1].parent = 0;
  object.items[1].id = 9;
  // Items 0 and 2 trade draw indices, so that place 0 of the draw order does not simply answer
  // with item 0.
  object.items[2].drawIndex = 0;
  object.items[0].drawIndex = 2;
  return object;
}

TEST_F(ElementFileTest, EveryFieldLandsInTheObjectAndItsItems) {
  UsePacker(ObjectFiles(0, RichObject()));
  CObjectsBase* object = MakeObject(0);
  // The second argument picks the file by its number, so one object can be made to read different
  // files, as the refusal test does.
  ASSERT_EQ(ReadElementFile(object, 0), 0);

  EXPECT_EQ(object->m_bAlternateView, 1);
  EXPECT_EQ(static_cast<i8>(object->m_nTextureBias), -2);
  EXPECT_EQ(object->m_nMemorySize, 4096u);
  EXPECT_STREQ(object->m_szName, "kitchen");
  EXPECT_EQ(object->m_nMinElementId, 7);
  EXPECT_EQ(object->m_nMaxElementId, 9);
  ASSERT_EQ(object->m_nElementCount, 3u);
  // The per-item value does not go into ElementInfo: the object keeps these in an array of its
  // own, one for each item.
  EXPECT_EQ(object->m_pElementValues[0], 1234u);
  ASSERT_EQ(object->m_nRectCount, 2u);
  EXPECT_STREQ(object->m_pRects[0].m_szName, "hit");
  EXPECT_EQ(object->m_pRects[0].m_nWord, 5u);
  EXPECT_EQ(object->m_pRects[0].m_fBottom, 4.0f);
  EXPECT_EQ(object->m_pRects[1].m_szName, nullptr);
  ASSERT_EQ(object->m_nConstructPositionCount, 2u);
  EXPECT_EQ(object->m_pConstructPositions[0].m_szName, nullptr);
  EXPECT_EQ(object->m_pConstructPositions[1].z, 6.0f);
  EXPECT_STREQ(object->m_pConstructPositions[1].m_szName, "door open");
  ASSERT_EQ(object->m_nChapterScriptCount, 3u);
  // Each flag is weighted as a bit, so for flags of 0 or 1 only the pattern 0, 1, 1 gives 0 + 2 +
  // 4 = 6.
  EXPECT_EQ(object->m_pChapterScripts[0] + 2 * object->m_pChapterScripts[1] + 4 * object->m_pChapterScripts[2], 6);
  // Sounds: an empty name is skipped, a repeated one held once.
  std::vector<std::string> sounds;
  // GetFirst and GetNext keep the position inside the list itself, so two walks over the same list
  // must not be interleaved.
  for (void* name = object->m_listSounds.GetFirst(); name; name = object->m_listSounds.GetNext())
    sounds.emplace_back(static_cast<const char*>(name));
  EXPECT_EQ(sounds, (std::vector<std::string>{"door.wav", "bell.wav"}));

  const ElementInfo* a = object->GetElement(0);
  EXPECT_EQ(a->m_nEntry, 0u);
  EXPECT_EQ(a->m_bElementFlag, 3);
  EXPECT_EQ(a->m_nDrawIndex, 2u);
  EXPECT_EQ(a->m_bHidden, 1);
  EXPECT_EQ(a->m_bTextureFlag, 1);
  EXPECT_EQ(a->m_bEnabled, 0);
  EXPECT_EQ(a->m_nKind, 8u);
  EXPECT_EQ(a->m_nColor, 0x80102030u);
  EXPECT_EQ(a->m_nEffectKind, 5u);
  // The effect lives in a separate record behind a pointer, so the test must stop here if there is
  // none.
  ASSERT_NE(a->m_pEffectRecord, nullptr);
  EXPECT_EQ(a->m_pEffectRecord->m_fPeriod, 12.5f);
  EXPECT_EQ(a->m_pEffectRecord->m_nHighAlpha, 200);
  EXPECT_EQ(a->m_pEffectRecord->m_fAngle, 90.0f);
  EXPECT_EQ(a->m_nId, 7);
  EXPECT_EQ(a->m_nTextAlign, 4u);
  EXPECT_EQ(a->m_nTextBox, 1);
  // References to the item itself: collision, highlight and the unread word become -1; the
  // parent, hit rectangle, obstruction and drag area keep their values.
  EXPECT_EQ(a->m_nCollisionRef, -1);
  EXPECT_EQ(a->m_nHighlightRef, -1);
  EXPECT_EQ(a->m_nFileWord, -1);
  EXPECT_EQ(a->m_nParent, 0);
  EXPECT_EQ(a->m_nHitRect, 0);
  EXPECT_EQ(a->m_nObstructionRef, 2);
  EXPECT_EQ(a->m_nDragArea, 1);
  EXPECT_STREQ(a->m_szName, "item0");
  // The counts are asserted, not just expected, because the lines after them index into the
  // arrays.
  ASSERT_EQ(a->m_nPositionCount, 2u);
  EXPECT_EQ(a->m_pPositions[1].y, 5.0f);
  EXPECT_STREQ(a->m_pPositions[1].m_szName, "open");
  ASSERT_EQ(a->m_nRotationCount, 2u);
  EXPECT_EQ(a->m_pRotations[1].m_fValue, 1.5f);
  EXPECT_EQ(a->m_nScaleCount, 1u);
  EXPECT_EQ(a->m_pScales[0].m_fValue, 2.0f);
  ASSERT_EQ(a->m_nAnimationCount, 2u);
  const NamedAnimation& idle = a->m_pAnimations[0];
  EXPECT_EQ(idle.m_nStartMode, 2u);
  EXPECT_EQ(idle.m_nFlag, 9u);
  EXPECT_EQ(idle.m_fDuration, 1.5f);
  EXPECT_EQ(idle.m_nFirstKey, 3u);
  EXPECT_EQ(idle.m_nLastKey, 8u);
  EXPECT_STREQ(idle.m_szName, "idle");
  EXPECT_EQ(a->m_pAnimations[1].m_szName, nullptr);
  EXPECT_EQ(a->m_bTextureAnimMode, 1);
  ASSERT_EQ(a->m_nSubRectCount, 1u);
  EXPECT_EQ(a->m_pSubRects[0].m_anValues[3], 4u);
  EXPECT_EQ(a->m_rcDesign[0], -50.0f);
  EXPECT_EQ(a->m_rcDesign[3], 25.0f);
  EXPECT_EQ(a->m_fWidth, 100.0f);
  EXPECT_EQ(a->m_fHeight, 50.0f);
  EXPECT_EQ(a->m_fRadius, 30.0f);
  EXPECT_EQ(a->m_vBase[2], 3.0f);
  EXPECT_EQ(a->m_vAnchor[0], 4.0f);
  EXPECT_EQ(a->m_vPivot[1], 8.0f);
  EXPECT_EQ(a->m_nFileWord2, 99u);
  EXPECT_EQ(a->m_bTextureAnimModeEnable, 1);

  // Run-time fields start at their initial values.
  EXPECT_EQ(a->m_nState, 0u);
  EXPECT_EQ(a->m_nDrawOverride, -1);
  EXPECT_EQ(a->m_fAlpha, 1.0f);
  EXPECT_EQ(a->m_nDragImage, -1);
  EXPECT_EQ(a->m_nDragProxy, -1);
  EXPECT_EQ(a->m_fSavedFloat, 1.0f);
  EXPECT_EQ(a->m_nLayerMask, 0xFFFFFFFFu);
  EXPECT_EQ(a->m_nTextId, -1);
  EXPECT_EQ(a->m_nNumberValue, -1);
  EXPECT_EQ(a->m_nDrawnAlpha, 255);
  EXPECT_EQ(a->m_nDrawnColor, 0xFFFFFFFFu);
  // Four ones on the diagonal add up to 4; together with a zero beside it this checks for an
  // identity matrix without comparing all sixteen numbers.
  EXPECT_EQ(a->m_mLocal[0] + a->m_mLocal[5] + a->m_mLocal[10] + a->m_mLocal[15], 4.0f);
  EXPECT_EQ(a->m_mFinal[1], 0.0f);

  // A reference to another item is kept; the draw order follows the override first.
  EXPECT_EQ(object->GetElement(1)->m_nCollisionRef, 2);
  EXPECT_EQ(object->GetDrawOrderElement(0), 2u);
  // Place 0 is answered from what item 0 holds: its draw index 2 while the override is -1, and the
  // override once it is set, here 1.
  object->GetElement(0)->m_nDrawOverride = 1;
  EXPECT_EQ(object->GetDrawOrderElement(0), 1u);
  // An unnamed row answers to "default"; an item has its waiter arrays.
  EXPECT_EQ(object->FindElementConstructPosition(0, "default"), 0);
  // The search returns the row number within that one item. Item 1 has no row called "open", so
  // the same name gives -1 there.
  EXPECT_EQ(object->FindElementConstructPosition(0, "open"), 1);
  EXPECT_EQ(object->FindElementConstructPosition(1, "open"), -1);
  EXPECT_EQ(object->FindItemByName("item2"), 2);
  EXPECT_NE(object->m_ppItemClickedWaiters, nullptr);
}

// A damaged file: the code and, for invalid content, the construction text; the object keeps
// the file it read before.
struct Refusal {
  const char* name;
  std::function<void(ObjectDescription&)> describe;  // changes the description
  std::function<void(Bytes&)> damage;                // or the bytes written
  // The same code is expected twice: as the return value and in m_nLastError.
  i32 code;
};

TEST_F(ElementFileTest, DamagedFilesAreRefusedAndChangeNothing) {
  // One byte over the limit of 4096. The lambda below captures it by reference, so it has to
  // outlive the table.
  const std::string longName(4097, 'x');
  // Running out of bytes gives ERR_FAILED, while a value that can be read but is not allowed gives
  // ERR_INVALID_DATA. The damaged object has two items, so index 2 is the first one past the end,
  // and it has no rectangles, so even row 0 is refused.
  const Refusal cases[] = {
      {"version 477", [](ObjectDescription& o) { o.version = 477; }, nullptr, ERR_INVALID_DATA},
      {"version 479", [](ObjectDescription& o) { o.version = 479; }, nullptr, ERR_INVALID_DATA},
      {"cut in the header", nullptr, [](Bytes& b) { b.resize(10); }, ERR_FAILED},
      {"cut before the last byte", nullptr, [](Bytes& b) { b.pop_back(); }, ERR_FAILED},
      {"empty file", nullptr, [](Bytes& b) { b.clear(); }, ERR_FAILED},
      {"value count other than the items", [](ObjectDescription& o) { o.valueCount = 3; }, nullptr, ERR_INVALID_DATA},
      {"string over 4096 bytes", [&](ObjectDescription& o) { o.items[0].name = longName; }, nullptr, ERR_INVALID_DATA},
      {"kind 30", [](ObjectDescription& o) { o.items[1].kind = 30; }, nullptr, ERR_INVALID_DATA},
      {"draw index past the items", [](ObjectDescription& o) { o.items[0].drawIndex = 2; }, nullptr, ERR_INVALID_DATA},
      {"parent past the items", [](ObjectDescription& o) { o.items[0].parent = 2; }, nullptr, ERR_INVALID_DATA},
      {"collision reference below -1", [](ObjectDescription& o) { o.items[0].collisionRef = -2; }, nullptr,
       ERR_INVALID_DATA},
      {"highlight past the items", [](ObjectDescription& o) { o.items[1].highlightRef = 5; }, nullptr,
       ERR_INVALID_DATA},
      {"obstruction past the items", [](ObjectDescription& o) { o.items[1].obstructionRef = 2; }, nullptr,
       ERR_INVALID_DATA},
      {"hit rectangle past the rows", [](ObjectDescription& o) { o.items[0].hitRect = 0; }, nullptr, ERR_INVALID_DATA},
      {"text box past the rows", [](ObjectDescription& o) { o.items[0].textBox = 1; }, nullptr, ERR_INVALID_DATA},
      {"drag area past the rows", [](ObjectDescription& o) { o.items[1].dragArea = 3; }, nullptr, ERR_INVALID_DATA},
      {"two items of one name", [](ObjectDescription& o) { o.items[1].name = "item0"; }, nullptr, ERR_INVALID_DATA},
      // The item count follows the version, the view bytes, the memory size, the name "bad" and
      // the id range.
      {"item count beyond the bytes", nullptr, [](Bytes& b) { PokeU32(b, 4 + 1 + 1 + 4 + 7 + 4 + 4, 0x7FFFFFFF); },
       ERR_FAILED},
      {"row count beyond the bytes", [](ObjectDescription& o) { o.items[0].name = "MARK"; },
       [](Bytes& b) {
         // The first item's position count follows its name.
         const std::string mark = "MARK";
         // The offset is searched for rather than computed, since it depends on the fields before
         // the name. Strings are stored without a terminator, so the count starts right after the
         // four letters.
         const size_t at = std::search(b.begin(), b.end(), mark.begin(), mark.end()) - b.begin();
         PokeU32(b, at + mark.size(), 0x10000000);
       },
       ERR_FAILED},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    ObjectDescription bad = SimpleObject(2, "bad");
    // The two kinds of damage act at different stages: describe changes the values before the file
    // is written, damage changes the finished bytes. A case sets one and leaves the other null.
    if (c.describe) c.describe(bad);
    Bytes bytes = WriteObjectFile(bad);
    if (c.damage) c.damage(bytes);
    std::vector<PackerEntry> files = ObjectFiles(0, SimpleObject(3, "good"));
    files.push_back({FileName(1, ".raw"), bytes});
    UsePacker(files);
    CObjectsBase* object = MakeObject(0);
    // The good file is read first so that the object has contents to lose; without that the checks
    // after the refusal would prove nothing.
    ASSERT_EQ(ReadElementFile(object, 0), 0);
    // The error state is cleared so that what is found afterwards can only come from the second
    // read.
    s->m_nLastError = 0;
    s->m_szLastError[0] = 0;
    EXPECT_EQ(ReadElementFile(object, 1), c.code);
    EXPECT_STREQ(object->m_szName, "good");
    EXPECT_EQ(object->m_nElementCount, 3u);
    // Only the good file has a third item, so finding "item2" shows that the old array was not
    // replaced or cut short.
    EXPECT_STREQ(object->GetElement(2)->m_szName, "item2");
    // The error text names the file and what of it was refused.
    EXPECT_EQ(s->m_nLastError, static_cast<u32>(c.code));
    // A search backwards from position 0 can match only at the start, so this tests the prefix.
    // The reason after the bracket is left open because it differs from case to case.
    EXPECT_EQ(UtilsUtf16ToUtf8(s->m_szLastError).rfind("Damaged file: " + FileName(1, ".raw") + " (", 0), 0u)
        << UtilsUtf16ToUtf8(s->m_szLastError);
  }
}

TEST_F(ElementFileTest, RowsOfTheSmallestSizeFillTheFileToItsEnd) {
  // Items and rows without names, as many as fit: the counts are checked against the bytes
  // left with each row's smallest size, never more.
  ObjectDescription object;
  object.items.resize(60);
  for (u32 i = 0; i < 60; ++i) object.items[i].drawIndex = i;
  // The 600 unnamed rows belong to the last item, so little else follows them in the file. If the
  // reader assumed a smallest row size that is too large, the bytes left would seem too few and
  // this valid file would be refused.
  object.items.back().animations.resize(200);
  object.items.back().rotations.resize(200);
  object.items.back().positions.resize(200);
  UsePacker(ObjectFiles(0, object));
  CObjectsBase* o = MakeObject(0);
  ASSERT_EQ(ReadElementFile(o, 0), 0);
  EXPECT_EQ(o->m_nElementCount, 60u);
  EXPECT_EQ(o->GetElement(59)->m_nAnimationCount, 200u);
}

TEST_F(ElementFileTest, NamesOfManyItemsAreCheckedAcrossTheObject) {
  ObjectDescription many = SimpleObject(100);
  std::vector<PackerEntry> files = ObjectFiles(0, many);
  // The clash is between items 3 and 99, so comparing neighbouring names would not find it. The
  // valid file was written before this change and keeps "item99".
  many.items[99].name = "item3";
  files.push_back({FileName(1, ".raw"), WriteObjectFile(many)});
  UsePacker(files);
  CObjectsBase* object = MakeObject(0);
  ASSERT_EQ(ReadElementFile(object, 0), 0);
  EXPECT_EQ(object->FindItemByName("item99"), 99);
  EXPECT_EQ(ReadElementFile(object, 1), ERR_INVALID_DATA);
  EXPECT_EQ(object->m_nElementCount, 100u);
}

// Many sounds, each listed twice: each is kept once in file order, and a second read of the
// file adds none to those the object holds.
TEST_F(ElementFileTest, ManySoundsAreKeptOnceInTheirOrder) {
  ObjectDescription object = SimpleObject(1);
  std::vector<std::string> expected;
  for (u32 i = 0; i < 300; ++i) expected.push_back("s" + std::to_string(i) + ".wav");
  object.sounds = expected;
  // The second copies come in reverse order. If a later copy replaced the earlier one, the list
  // would come out reversed, so the comparison also shows that the first occurrence is the one
  // kept.
  object.sounds.insert(object.sounds.end(), expected.rbegin(), expected.rend());
  UsePacker(ObjectFiles(0, object));
  CObjectsBase* o = MakeObject(0);
  for (int read = 0; read < 2; ++read) {
    ASSERT_EQ(ReadElementFile(o, 0), 0);
    std::vector<std::string> sounds;
    for (void* name = o->m_listSounds.GetFirst(); name; name = o->m_listSounds.GetNext())
      sounds.emplace_back(static_cast<const char*>(name));
    EXPECT_EQ(sounds, expected);
  }
}

TEST_F(ElementFileTest, UnnamedRowsAndEmptyNames) {
  ObjectDescription object = SimpleObject(2, "");
  object.items[0].name = "";
  object.items[1].name = "";  // two empty names are no duplicate
  object.items[0].positions = {{1, 1, 1, ""}};
  UsePacker(ObjectFiles(0, object));
  CObjectsBase* o = MakeObject(0);
  ASSERT_EQ(ReadElementFile(o, 0), 0);
  // Empty names are not treated alike: for the object and its items they become empty strings, for
  // a row a null pointer.
  ASSERT_NE(o->m_szName, nullptr);
  EXPECT_STREQ(o->m_szName, "");
  EXPECT_STREQ(o->GetElement(0)->m_szName, "");
  EXPECT_EQ(o->GetElement(0)->m_pPositions[0].m_szName, nullptr);
  EXPECT_EQ(o->FindElementConstructPosition(0, "default"), 0);
}

TEST_F(ElementFileTest, NoChapterFlagsKeepThoseOfLoad) {
  // The chapter count has to be set before MakeObject, since the object gets its flag array when
  // it is loaded and not from this file.
  services.chapters = 3;
  ObjectDescription object = SimpleObject(1);
  object.chapters.clear();
  UsePacker(ObjectFiles(0, object));
  CObjectsBase* o = MakeObject(0);
  ASSERT_EQ(ReadElementFile(o, 0), 0);
  ASSERT_EQ(o->m_nChapterScriptCount, 3u);
  // The three flags joined by OR give 0 only if each of them is 0.
  EXPECT_EQ(o->m_pChapterScripts[0] | o->m_pChapterScripts[1] | o->m_pChapterScripts[2], 0);
  EXPECT_EQ(o->LoadReleaseParam(2, false), ERR_FAILED);  // no chapter has a script
}

TEST_F(ElementFileTest, ReadFromEveryObjectSource) {
  // The same bytes are offered in three places, a folder on disk, static memory and the packer, so
  // each mode must arrive at the same two items.
  const Bytes file = WriteObjectFile(SimpleObject(2));
  const std::string name = FileName(4, ".raw");
  folder.Write(name, file);
  UtilsStrCopyW(s->m_szDataPath, UTILS_PATH_MAX, (UtilsUtf8ToUtf16(folder.Path("")) + u"/").c_str());
  // A lambda used as a plain function pointer cannot capture locals, hence the static pointer. It
  // is assigned in a separate statement because a static initialiser would run only once, even if
  // the test were repeated in one process.
  static const Bytes* memory = nullptr;
  memory = &file;
  s->m_pfnFindStatic = [](const wchar* wanted, MemoryResource* out) -> i32 {
    if (std::u16string(wanted) != u"_raw.full.Win32/_object_4.raw") return ERR_FAILED;
    // The resource hands out the address of the local file bytes, so they have to stay alive and
    // unchanged while objects are read from them.
    out->pAddress = memory->data();
    out->nSize = static_cast<u32>(memory->size());
    return 0;
  };
  UsePacker({{name, file}});
  for (u32 mode : {1u, 2u, 4u}) {
    SCOPED_TRACE(mode);
    // The source mode sits in bits 4 to 7 of the flags. The old mode is cleared before the new one
    // is set, so mode 2 gives 0x20 and the other bits stay as they were.
    world.m_nAppFlags = (world.m_nAppFlags & ~0xF0u) | (mode << 4);
    // A new object for each mode ensures that the item count comes from this source and is not
    // left over from the one before.
    CObjectsBase* object = MakeObject(4);
    EXPECT_EQ(ReadElementFile(object, 4), 0);
    EXPECT_EQ(object->m_nElementCount, 2u);
    EXPECT_EQ(ReadElementFile(object, 5), ERR_FAILED);  // no such file
  }
  world.m_nAppFlags = (world.m_nAppFlags & ~0xF0u) | (8u << 4);
  EXPECT_EQ(ReadElementFile(MakeObject(4), 4), ERR_OUT_OF_MEMORY);  // no source of that mode
}

TEST_F(ElementFileTest, ReloadReadsTheFileAgainAndForgetsTheRunTimeState) {
  UsePacker(ObjectFiles(0, SimpleObject(2)));
  CObjectsBase* object = MakeObject(0);
  ASSERT_EQ(ReadElementFile(object, 0), 0);
  // A changed state and a queued step stand for what play adds to an object; neither is in the
  // file, so the reload must leave no trace of them.
  object->GetElement(1)->m_nState = ITEM_CONSUMED;
  auto* record = static_cast<TutoStep*>(UTILS_CALLOC(1, sizeof(TutoStep)));
  object->m_listTutoSteps.AddTail(record, false);
  // The reload takes no file number: the object reads the file of the number it was made with,
  // here 0.
  EXPECT_EQ(object->ReloadElementInfos(), 0);
  EXPECT_EQ(object->GetElement(1)->m_nState, 0u);
  EXPECT_TRUE(object->m_listTutoSteps.IsEmpty());
  EXPECT_EQ(object->m_nElementCount, 2u);

  // The packer holds only the file of object 0, so the reload of object 7 has nothing to read and
  // must report it.
  CObjectsBase* missing = MakeObject(7);
  EXPECT_EQ(missing->ReloadElementInfos(), ERR_FAILED);
}

}  // namespace
