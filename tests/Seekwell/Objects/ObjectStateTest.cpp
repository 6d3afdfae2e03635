// The object's saved state in the profile: its record and children, the item records with the
// play state of their modifiers, and the refusal of damaged records.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "Seekwell/ChunkFile.h"
#include "Managers/CommandList.h"
#include "Managers/EffectManager.h"
#include "Seekwell/ObjectsFixture.h"
#include "Objects/ExtraDimTextNumber.h"
#include "Objects/ExtraDimTextString.h"
#include "Objects/ObjectsLevelExploration.h"
#include "Orvane3D/3DObjectModifier.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"

namespace {

constexpr u8 kMemoryFlags = UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED;

// A profile holding one object chunk as the profile writer makes it: identification fields
// (type, state number, name), the object's record and children, then its items.
std::vector<u8> SaveObject(CObjectsBase* object, bool identification = false) {
  CUtilsStreamStatic stream(kMemoryFlags, nullptr, 0, nullptr);
  stream.Open();
  CUtilsStreamChunkTree tree(&stream, nullptr);
  CUtilsStreamChunk* chunk = tree.CreateChunk(OBJECT_STATE_CHUNK, nullptr);
  if (identification) {
    const u32 words[2] = {object->m_nType, 1};
    EXPECT_TRUE(chunk->Write(words, 4, 2));
    EXPECT_TRUE(chunk->WriteStringA(object->m_szName, true));
  }
  EXPECT_EQ(object->SaveState(&tree, chunk), 0);
  EXPECT_EQ(object->SaveElementsToProfile(&tree, chunk), 0);
  EXPECT_TRUE(tree.Write());
  return std::vector<u8>(stream.GetBlock(), stream.GetBlock() + stream.GetSize());
}

// Reads the object chunk of such a profile: the record, then the items. The first failure.
i32 LoadObject(CObjectsBase* object, const std::vector<u8>& file) {
  CUtilsStreamStatic stream(kMemoryFlags, nullptr, 0, nullptr);
  stream.Open();
  stream.Write(file.data(), 1, static_cast<u32>(file.size()));
  stream.Rewind();
  CUtilsStreamChunkTree tree(&stream, nullptr);
  CUtilsStreamChunk* chunk = tree.ReadFirst();
  if (!chunk) return ERR_FAILED;
  const i32 result = object->LoadState(chunk);
  return result < 0 ? result : object->LoadElementsFromProfile(chunk);
}

// File offset of the data of the n-th element chunk (after its name record).
u32 ElementDataOffset(const std::vector<u8>& file, u32 n) {
  CUtilsStreamStatic stream(kMemoryFlags, nullptr, 0, nullptr);
  stream.Open();
  stream.Write(file.data(), 1, static_cast<u32>(file.size()));
  stream.Rewind();
  CUtilsStreamChunkTree tree(&stream, nullptr);
  CUtilsStreamChunk* top = tree.ReadFirst();
  u32 seen = 0;
  for (CUtilsStreamChunk* c = top ? top->ReadFirstChild() : nullptr; c; c = top->ReadNextChild()) {
    if (c->GetId() != ELEMENT_STATE_CHUNK || seen++ != n) continue;
    char* name = nullptr;
    c->ReadStringA(&name, true);
    const u32 nameBytes = 5 + static_cast<u32>(std::strlen(name)) + 1;
    UTILS_FREE(name);
    return c->GetFilePosition() + UTILS_CHUNK_HEADER_SIZE + nameBytes;
  }
  ADD_FAILURE() << "no element chunk " << n;
  return 0;
}

template <class T>
void Put(std::vector<u8>* file, u32 offset, T value) {
  ASSERT_LE(offset + sizeof(T), file->size());
  std::memcpy(file->data() + offset, &value, sizeof(T));
}

class ObjectStateTest : public ObjectsFixture {
 protected:
  // Three items "a", "b" and "c" with two rows of positions, the first with a two-key animation and
  // position and alpha modifiers.
  CObjectsBase* MakeRoom(bool modifiers) {
    ObjectDescription object = SimpleObject(3, "obj");
    object.items[0].name = "a";
    object.items[1].name = "b";
    object.items[2].name = "c";
    for (ObjectItemDesc& item : object.items) item.positions.push_back({5.0f, 5.0f, 0.0f, "up"});
    object.items[0].animations = {{3, 0, 1.0f, 0, 1, "walk"}, {0, 0, 2.0f, 1, 1, "rest"}};
    std::vector<ModifierSlots> slots(3);
    for (u32 kind : {MODIFIER_POSITION, MODIFIER_DIRECT_ALPHA}) {
      ModifierDesc m = MakeSampleModifier(kind);
      m.positions = {{0, 0.0f}, {0, 5.0f}, {1, 0.0f}, {1, 10.0f}};
      slots[0][kind] = m;
    }
    UsePacker(ObjectFiles(0, object, modifiers ? &slots : nullptr));
    return Fresh();
  }
  // Another object of the same files, as a new game run makes it: of a class of its own, or a
  // plain CObjectsBase, which reads its items where they lie rather than through their chunks.
  CObjectsBase* Fresh(bool plain = false) {
    CObjectsBase* o = plain ? MakePlainObject() : MakeObject(0);
    EXPECT_EQ(ReadElementFile(o, 0), 0);
    EXPECT_EQ(o->LoadReleaseModel(0), 0);
    return o;
  }
  // A new command whose handle carries word; kept by the test so that its address lasts.
  const CommandHandle* Handle(u32 word) {
    handles.push_back(std::make_unique<CommandHandle>());
    EXPECT_EQ(commands.AddCommand(0, 3, 1, word, word, 0, handles.back().get()), 0);
    return handles.back().get();
  }
  std::vector<std::unique_ptr<CommandHandle>> handles;
  CObjectsBase* MakePlainObject() {
    objects.push_back(std::make_unique<CObjectsBase>(s, 0, 0));
    CObjectsBase* o = objects.back().get();
    o->m_nType = kTestLevelType;
    EXPECT_EQ(o->Load(), 0);
    return o;
  }
  static std::vector<std::string> Messages(CObjectsBase* o) {
    std::vector<std::string> texts;
    for (void* m = o->m_listMessages.GetFirst(); m; m = o->m_listMessages.GetNext()) {
      texts.push_back(static_cast<ObjectMessage*>(m)->m_szText);
    }
    return texts;
  }
  static TutoStep* Step(u32 word, const char* name, u8 closed) {
    auto* step = static_cast<TutoStep*>(UTILS_CALLOC(1, sizeof(TutoStep)));
    step->m_nPusher = word;
    step->m_nTargetObject = word + 1;
    step->m_nTargetItem = static_cast<i32>(word + 2);
    step->m_nPosition = word + 3;
    step->m_nTextId = word + 4;
    step->m_nStepFlags = word + 5;
    step->m_fDelay = 2.5f;
    step->m_nItemFlags = 9;
    step->m_szTextName = UtilsStrDupA(name, 0);
    step->m_szCallback = UtilsStrDupA("done", 0);
    step->m_bClosed = closed;
    return step;
  }
};

// A level with two items, no waiter lists, one message "hello" (1, 2), no effects, no steps
// and its scripts inactive: 680 bytes, the record byte for byte.
TEST_F(ObjectStateTest, RecordBytesOfAPlainObject) {
  ObjectDescription description = SimpleObject(2, "obj");
  description.items[0].name = "a";
  description.items[1].name = "b";
  UsePacker(ObjectFiles(0, description));
  CObjectsBase* o = MakeObject(0);
  ASSERT_EQ(ReadElementFile(o, 0), 0);
  ASSERT_EQ(o->PostObjectMessage(UtilsStrDupA("hello", 0), 1, 2), 0);
  const std::vector<u8> file = SaveObject(o, true);
  ASSERT_EQ(file.size(), 680u);
  u32 total;
  std::memcpy(&total, file.data() + 12, 4);
  EXPECT_EQ(total, 680u);
  const u8 record[78] = {
      0xED, 0xFE, 0xCE, 0xFA, 1, 0, 0, 0, 1,  0,    0,    0x80, 0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
      0xFF, 0,    0,    0,    0x80, 0x3F, 0, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
      0,    0,    0,    0,    0,    0,    0, 0,    0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0,    0,
      0,    0,    2,    0,    0,    0,    0, 0,    2,    0,    0,    0,    0,    0,    0,    0,    0,    0,
      0xBE, 0xBA, 0xFE, 0xCA};
  // After the header, the two words and the name record (9 bytes).
  EXPECT_EQ(std::vector<u8>(file.begin() + 37, file.begin() + 37 + 78), std::vector<u8>(record, record + 78));
  // The children: messages (43 bytes), effects (32: three zero words), steps (24: a zero
  // count), then the items, each 192 bytes of name and record and a modifier chunk of one 0.
  const u32 children[][3] = {{115, OBJECT_MESSAGES_CHUNK, 43},
                             {158, OBJECT_EFFECTS_CHUNK, 32},
                             {190, OBJECT_STEPS_CHUNK, 24},
                             {214, ELEMENT_STATE_CHUNK, 233},
                             {426, ELEMENT_MODIFIERS_CHUNK, 21}};
  for (const auto& c : children) {
    u32 header[5];
    std::memcpy(header, file.data() + c[0], sizeof(header));
    EXPECT_EQ(header[0], c[0]);
    EXPECT_EQ(header[2], c[1]);
    EXPECT_EQ(header[3], c[2]);
  }
  EXPECT_EQ(std::vector<u8>(file.begin() + 178, file.begin() + 190), std::vector<u8>(12, 0));
  EXPECT_EQ(file[446], 0);
}

TEST_F(ObjectStateTest, APopulatedObjectComesBackWhole) {
  CObjectsBase* o = MakeRoom(true);
  o->m_bScriptActive = 1;
  o->m_nMouseMode = 0;
  o->m_bNotInterface = 0;
  o->m_fAlpha = 0.5f;
  o->m_nPressedElement = 1;
  o->m_nCurrentConstructPosition = 0;
  o->m_nRunState = 2;
  o->m_nLoadedChapter = 1;
  o->m_nLevelFlags = LevelFlagFlashlight;
  ASSERT_EQ(o->AddItemClickedWaiter(1, Handle(1)), 0);
  ASSERT_EQ(o->AddItemAnimationWaiter(0, Handle(2)), 0);
  ASSERT_EQ(o->AddLoadedWaiter(Handle(3)), 0);
  ASSERT_EQ(o->PostObjectMessage(UtilsStrDupA("A", 0), 1, 2), 0);
  ASSERT_EQ(o->PostObjectMessage(UtilsStrDupA("B", 0), 3, 4), 0);
  o->m_listTutoSteps.AddTail(Step(10, "first", 0), false);
  o->m_listTutoSteps.AddTail(Step(20, "closing", 1), false);
  o->m_listTutoSteps.AddTail(Step(30, "last", 0), false);
  ASSERT_EQ(o->SetElementEffect(1, EFFECT_KIND_PULSE), 0);
  ElementInfo* a = o->GetElement(0);
  a->m_nState = ITEM_CLICKABLE | ITEM_CONSUMED;
  a->m_nFadeSpec = ITEM_FADE_X_ONLY;
  a->m_vDragOffset[0] = 7.0f;
  a->m_nCurrentPosition = 1;
  a->m_nCurrentAnimation = 1;
  a->m_bAnimation[1] = 1;
  a->m_nDragImage = 2;
  a->m_pGroup = static_cast<u32*>(UTILS_ALLOC(2 * sizeof(u32)));
  a->m_pGroup[0] = 1;
  a->m_pGroup[1] = 2;
  a->m_nGroupCount = 2;
  a->m_bGrouped = 1;
  o->GetElement(1)->m_vDragOffset[1] = 4.0f;  // not a looped item: not restored
  o->GetElement(2)->m_fAlpha = 0.25f;
  C3DObjectModifier* walk = o->m_pModifiers[0].m_apKinds[MODIFIER_POSITION];
  walk->m_state.nCurrentKey = 1;
  walk->m_state.fTime = 3.0f;
  const std::vector<u8> file = SaveObject(o);

  for (bool plain : {false, true}) {
    SCOPED_TRACE(plain ? "a plain object" : "an object of its own class");
    CObjectsBase* back = Fresh(plain);
    // Lists the record marks absent go, whatever was there.
    ASSERT_EQ(back->AddClickedWaiter(Handle(4)), 0);
    ASSERT_EQ(LoadObject(back, file), 0);
    EXPECT_EQ(back->m_nMouseMode, 0u);
    EXPECT_EQ(back->m_bNotInterface, 0);
    EXPECT_EQ(back->m_fAlpha, 0.5f);
    EXPECT_EQ(back->m_nPressedElement, 1);
    EXPECT_EQ(back->m_nRunState, 2u);
    EXPECT_EQ(back->m_nLoadedChapter, 1);
    EXPECT_EQ(back->m_nLevelFlags, u32{LevelFlagFlashlight});
    EXPECT_EQ(back->m_pClickedWaiters, nullptr);
    ASSERT_NE(back->m_pLoadedWaiters, nullptr);
    EXPECT_EQ(back->m_pLoadedWaiters->m_pHandles[0].word1, 3u);
    ASSERT_NE(back->m_ppItemClickedWaiters[1], nullptr);
    EXPECT_EQ(back->m_ppItemClickedWaiters[1]->m_pHandles[0].word1, 1u);
    EXPECT_EQ(back->m_ppItemClickedWaiters[0], nullptr);
    ASSERT_NE(back->m_ppItemAnimationWaiters[0], nullptr);
    EXPECT_EQ(back->m_ppItemAnimationWaiters[0]->m_pHandles[0].word1, 2u);
    EXPECT_EQ(Messages(back), (std::vector<std::string>{"A", "B"}));
    // The closed step is not saved; the others come back open, in order.
    ASSERT_EQ(back->m_listTutoSteps.GetCount(), 2u);
    auto* step = static_cast<TutoStep*>(back->m_listTutoSteps.GetLast());
    EXPECT_EQ(step->m_nStepFlags, 35u);
    EXPECT_STREQ(step->m_szTextName, "last");
    EXPECT_STREQ(step->m_szCallback, "done");
    EXPECT_EQ(step->m_fDelay, 2.5f);
    EXPECT_EQ(step->m_bClosed, 0);
    EXPECT_EQ(back->m_pEffects->GetPulseCount(), 1u);
    EXPECT_EQ(back->GetElement(1)->m_nEffectHandle, o->GetElement(1)->m_nEffectHandle);

    ElementInfo* ba = back->GetElement(0);
    EXPECT_EQ(ba->m_nState, u32{ITEM_CLICKABLE | ITEM_CONSUMED});
    EXPECT_EQ(ba->m_vDragOffset[0], 7.0f);
    EXPECT_EQ(ba->m_nCurrentPosition, 1u);
    EXPECT_EQ(ba->m_nDragImage, 2);
    ASSERT_EQ(ba->m_nGroupCount, 2u);
    EXPECT_EQ(ba->m_pGroup[1], 2u);
    EXPECT_EQ(ba->m_bGrouped, 1);
    EXPECT_EQ(back->GetElement(1)->m_vDragOffset[1], 0.0f);
    EXPECT_EQ(back->GetElement(1)->m_pGroup, nullptr);
    EXPECT_EQ(back->GetElement(2)->m_fAlpha, 0.25f);
    // The current animation "rest" (one key) starts again from the restored options: looped.
    C3DObjectModifier* backWalk = back->m_pModifiers[0].m_apKinds[MODIFIER_POSITION];
    EXPECT_EQ(backWalk->m_state.nLoopStart, 1u);
    EXPECT_EQ(backWalk->m_state.nRangeEnd, 4u);
  }
}

// Each item record goes to the item of its name, wherever the files now place that item; a
// record of a name no item bears is passed over. Items without a name take the unnamed records
// in order: the k-th unnamed item the k-th unnamed record.
TEST_F(ObjectStateTest, ItemRecordsFindTheirItemsByName) {
  const std::string longName(100, 'n');
  struct Case {
    const char* what;
    std::vector<std::string> saved, loaded;
  };
  const Case cases[] = {
      {"the saved order", {"a", "b", "c"}, {"a", "b", "c"}},
      {"another order", {"a", "b", "c"}, {"c", "a", "b"}},
      {"an item gone, another new", {"a", "b", "c"}, {"b", "d", "c"}},
      {"a name longer than most", {longName, "b"}, {"b", longName}},
      {"a name that begins another", {"ab", "a"}, {"a", "ab"}},
      {"names that differ in their first or last letter",
       {"ab1", "ab2", "lamp_1", "lamp_2", "shelf_drawer_1", "shelf_drawer_2", "1_shelf_drawer"},
       {"ab2", "ab1", "lamp_2", "lamp_1", "2_shelf_drawer", "shelf_drawer_2", "shelf_drawer_1"}},
      // Names alike in the bytes an item's name key holds (sixteen) and beyond.
      {"names alike in their first sixteen bytes",
       {"drawer_of_the_desk_1", "drawer_of_the_desk_2", "sixteen_letters_", "sixteen_letters_x", "sixteen_letter_A",
        "sixteen_letter_B"},
       {"drawer_of_the_desk_2", "drawer_of_the_desk_1", "sixteen_letters_x", "sixteen_letters_", "sixteen_letter_B",
        "sixteen_letter_A"}},
      {"two unnamed items", {"", "a", ""}, {"", "a", ""}},
      {"unnamed items moved", {"", "b", ""}, {"b", "", ""}},
      {"an unnamed item gone", {"", "", "c"}, {"", "c", "d"}},
  };
  // The saved place of loaded item i: its name's, or for the k-th unnamed item the k-th
  // unnamed one's; end when there is none.
  auto savedPlace = [](const Case& c, size_t i) {
    if (!c.loaded[i].empty()) return std::find(c.saved.begin(), c.saved.end(), c.loaded[i]);
    size_t k = std::count(c.loaded.begin(), c.loaded.begin() + static_cast<std::ptrdiff_t>(i), "");
    auto at = c.saved.begin();
    for (; at != c.saved.end(); ++at) {
      if (at->empty() && k-- == 0) break;
    }
    return at;
  };
  // The items of one object of the given names, with the files' alpha.
  auto room = [this](const std::vector<std::string>& names, bool plain) {
    ObjectDescription object = SimpleObject(static_cast<u32>(names.size()), "obj");
    for (size_t i = 0; i < names.size(); ++i) object.items[i].name = names[i];
    UsePacker(ObjectFiles(0, object));
    return Fresh(plain);
  };
  for (bool plain : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(plain ? "a plain object" : "an object of its own class");
      CObjectsBase* o = room(c.saved, false);
      for (u32 i = 0; i < o->m_nElementCount; ++i) o->GetElement(i)->m_fAlpha = static_cast<f32>(i + 1) / 8.0f;
      const std::vector<u8> file = SaveObject(o);
      CObjectsBase* back = room(c.loaded, plain);
      const f32 unsaved = back->GetElement(0)->m_fAlpha;
      ASSERT_EQ(LoadObject(back, file), 0);
      for (u32 i = 0; i < back->m_nElementCount; ++i) {
        const auto at = savedPlace(c, i);
        const f32 expected = at == c.saved.end() ? unsaved : static_cast<f32>(at - c.saved.begin() + 1) / 8.0f;
        EXPECT_EQ(back->GetElement(i)->m_fAlpha, expected) << c.loaded[i];
      }
    }
  }
}

TEST_F(ObjectStateTest, InactiveScriptsSaveNoModifierStateAndRestartNothing) {
  CObjectsBase* o = MakeRoom(true);
  o->GetElement(0)->m_nCurrentAnimation = 1;
  const std::vector<u8> file = SaveObject(o);
  const u32 modifiers = ElementDataOffset(file, 0) + 185 + UTILS_CHUNK_HEADER_SIZE;
  EXPECT_EQ(file[modifiers], 0);
  CObjectsBase* back = Fresh();
  C3DObjectModifier* walk = back->m_pModifiers[0].m_apKinds[MODIFIER_POSITION];
  const u32 rangeEnd = walk->m_state.nRangeEnd;
  ASSERT_EQ(LoadObject(back, file), 0);
  EXPECT_EQ(back->GetElement(0)->m_nCurrentAnimation, 1u);
  EXPECT_EQ(walk->m_state.nRangeEnd, rangeEnd);
}

// The fields of an item that a load writes, bit for bit.
std::vector<u32> LoadedFields(const ElementInfo& e) {
  std::vector<u32> words;
  auto add = [&words](const auto& field) {
    u32 word = 0;
    static_assert(sizeof(field) <= 4);
    std::memcpy(&word, &field, sizeof(field));
    words.push_back(word);
  };
  for (int k = 0; k < 3; ++k) {
    add(e.m_vBase[k]), add(e.m_vAnchor[k]), add(e.m_vMoveOffset[k]), add(e.m_vDragOffset[k]);
    add(e.m_bAnimation[k]);
  }
  add(e.m_nState), add(e.m_bFrozen), add(e.m_bNoDraw), add(e.m_bNoCursor), add(e.m_nDrawOverride);
  add(e.m_nClickSound), add(e.m_bClickLoads), add(e.m_nFadeSpec), add(e.m_nFadeHandle), add(e.m_fAlpha);
  add(e.m_nEffectHandle), add(e.m_fAlphaFactor), add(e.m_nDragImage), add(e.m_nDragProxy), add(e.m_nDropRule);
  add(e.m_nDropTargetRefs), add(e.m_nMoveHandle), add(e.m_fGridStep), add(e.m_nRotationSpec);
  add(e.m_nRotationHandle), add(e.m_fRotationOffset), add(e.m_nSavedWord2), add(e.m_nScaleHandle);
  add(e.m_fScaleOffset), add(e.m_nCurrentPosition), add(e.m_nCurrentRotation), add(e.m_nCurrentScale);
  add(e.m_nCurrentAnimation), add(e.m_nLayerMask), add(e.m_fBrightness), add(e.m_nTextId), add(e.m_nNumberValue);
  add(e.m_nTextColor), add(e.m_bTextColor), add(e.m_nGroupCount), add(e.m_bGrouped);
  words.push_back(e.m_pGroup ? 1 : 0);
  return words;
}

// A plain object takes an item chunk as a save writes it (no modifier state, no group) straight
// from its bytes; an object of its own class reads it the general way. With any byte of the
// first item's chunk changed, both take the same fields, or refuse it alike.
TEST_F(ObjectStateTest, ItemsTakenFromTheirBytesAsTheGeneralWayTakesThem) {
  CObjectsBase* o = MakeRoom(true);
  ElementInfo* first = o->GetElement(0);
  first->m_nCurrentAnimation = 1;
  first->m_nCurrentPosition = 1;
  first->m_fAlpha = 0.25f;
  first->m_nState = ITEM_LOCKED;
  first->m_nDragImage = 2;
  first->m_bGrouped = 1;
  const std::vector<u8> good = SaveObject(o);
  // The first item's chunk: its header, the name "a" (seven bytes), its record, its grouped
  // byte and its modifiers' chunk of one byte.
  const u32 item = ElementDataOffset(good, 0);
  ASSERT_EQ(good[item + 185 + UTILS_CHUNK_HEADER_SIZE], 0);
  const u32 begin = item - 7 - UTILS_CHUNK_HEADER_SIZE;
  const u32 end = item + 185 + UTILS_CHUNK_HEADER_SIZE + 1;
  for (u32 at = begin; at < end; ++at) {
    for (u8 change : {0x01, 0x80, 0xFF}) {
      SCOPED_TRACE(::testing::Message() << "byte " << at - begin << " ^ " << int(change));
      std::vector<u8> file = good;
      file[at] ^= change;
      CObjectsBase* plain = Fresh(true);
      CObjectsBase* own = Fresh(false);
      ASSERT_EQ(LoadObject(plain, file), LoadObject(own, file));
      for (u32 i = 0; i < plain->m_nElementCount; ++i)
        EXPECT_EQ(LoadedFields(*plain->GetElement(i)), LoadedFields(*own->GetElement(i))) << "item " << i;
    }
  }
}

TEST_F(ObjectStateTest, ALevelKeepsItsFinishedWaiterAndFlashlight) {
  UsePacker(ObjectFiles(0, SimpleObject(1)));
  auto make = [&] {
    objects.push_back(std::make_unique<CObjectsLevelExploration>(s, 0, 0));
    CObjectsBase* level = objects.back().get();
    EXPECT_EQ(level->Load(), 0);
    EXPECT_EQ(ReadElementFile(level, 0), 0);
    return level;
  };
  CObjectsBase* level = make();
  level->m_bFinishedWaiter = 1;
  level->m_hScriptResume.word1 = 6;
  level->m_nLevelFlags = LevelFlagFlashlight;
  const std::vector<u8> file = SaveObject(level);
  CObjectsBase* back = make();
  ASSERT_EQ(LoadObject(back, file), 0);
  EXPECT_EQ(back->m_bFinishedWaiter, 1);
  EXPECT_EQ(back->m_hScriptResume.word1, 6u);
  EXPECT_EQ(back->m_nLevelFlags, u32{LevelFlagFlashlight});

  level->m_bFinishedWaiter = 0;
  level->m_nLevelFlags = 0;
  ASSERT_EQ(LoadObject(back, SaveObject(level)), 0);
  EXPECT_EQ(back->m_bFinishedWaiter, 0);
  EXPECT_EQ(back->m_nLevelFlags, 0u);
}

// The waiter is an optional tail: a level state that ends before it has no call waiting; a
// tail cut short or with another flag is refused.
TEST_F(ObjectStateTest, TheFinishedWaiterIsAnOptionalTail) {
  CObjectsLevelExploration level(s, 0, 0);
  struct Case {
    std::vector<u8> bytes;
    i32 result;
    u8 waiter;
    u32 record;
  };
  const Case cases[] = {{{}, 0, 0, 0},
                        {{1, 6, 0, 0, 0}, 0, 1, 6},
                        {{0, 6, 0, 0, 0}, 0, 0, 0},
                        {{1, 6}, ERR_FAILED, 0, 0},
                        {{2, 6, 0, 0, 0}, ERR_FAILED, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    level.m_bFinishedWaiter = 0;
    level.m_hScriptResume.word1 = 0;
    ChunkFile file(20000, c.bytes);
    EXPECT_EQ(level.LoadFinishedWaiter(file.chunk), c.result);
    if (c.result < 0) continue;
    EXPECT_EQ(level.m_bFinishedWaiter, c.waiter);
    EXPECT_EQ(level.m_hScriptResume.word1, c.record);
  }
}

// A class whose own fields cannot be written fails the whole save.
TEST_F(ObjectStateTest, AFailedClassPartFailsTheSave) {
  struct Refusing : TestObject {
    using TestObject::TestObject;
    i32 SaveStateEx(CUtilsStreamChunkTree*, CUtilsStreamChunk*) override { return ERR_FAILED; }
  };
  UsePacker(ObjectFiles(0, SimpleObject(1)));
  Refusing o(s, 0, kTestLevelType);
  ASSERT_EQ(ReadElementFile(&o, 0), 0);
  CUtilsStreamStatic stream(kMemoryFlags, nullptr, 0, nullptr);
  stream.Open();
  CUtilsStreamChunkTree tree(&stream, nullptr);
  EXPECT_EQ(o.SaveState(&tree, tree.CreateChunk(OBJECT_STATE_CHUNK, nullptr)), ERR_FAILED);
  o.Release();
}

// Each damage is refused and leaves the object as it was: damage in the object's record keeps
// its messages and lists, damage in an item's record keeps that item and its modifiers.
TEST_F(ObjectStateTest, DamagedRecordsAreRefusedAndChangeNothing) {
  CObjectsBase* o = MakeRoom(true);
  o->m_bScriptActive = 1;
  o->m_pModifiers[0].m_apKinds[MODIFIER_POSITION]->m_state.nCurrentKey = 1;
  ASSERT_EQ(o->PostObjectMessage(UtilsStrDupA("saved", 0), 0, 0), 0);
  const std::vector<u8> good = SaveObject(o);
  // The record of three items is 80 bytes; the message chunk follows it.
  const u32 record = UTILS_CHUNK_HEADER_SIZE;
  const u32 messages = record + 80 + UTILS_CHUNK_HEADER_SIZE;
  const u32 item = ElementDataOffset(good, 0);
  // The first item's modifier chunk: present byte, count, then per slot a byte and a state;
  // the item has a position (slot 1) and an alpha (slot 3) modifier.
  const u32 modifiers = item + 185 + UTILS_CHUNK_HEADER_SIZE;
  const u32 keyInState = 22;
  const f32 nan = std::nanf("");
  struct Case {
    const char* what;
    std::function<void(std::vector<u8>*)> damage;
    i32 expected;
    bool inItem;
  };
  const Case cases[] = {
      {"first marker", [&](auto* f) { Put<u32>(f, record, 0xFACEFEEE); }, ERR_INVALID_DATA, false},
      {"mouse mode", [&](auto* f) { Put<u32>(f, record + 4, 2); }, ERR_INVALID_DATA, false},
      {"alpha not a number", [&](auto* f) { Put<f32>(f, record + 9, nan); }, ERR_INVALID_DATA, false},
      {"pressed item beyond the items", [&](auto* f) { Put<i32>(f, record + 13, 3); }, ERR_INVALID_DATA, false},
      {"construct position beyond the rows", [&](auto* f) { Put<u32>(f, record + 42, 9); }, ERR_INVALID_DATA, false},
      {"run state", [&](auto* f) { Put<u32>(f, record + 46, 3); }, ERR_INVALID_DATA, false},
      {"element count", [&](auto* f) { Put<u32>(f, record + 58, 4); }, ERR_INVALID_DATA, false},
      {"present byte", [&](auto* f) { Put<u8>(f, record + 62, 2); }, ERR_INVALID_DATA, false},
      {"present byte after absent ones", [&](auto* f) { Put<u8>(f, record + 64, 2); }, ERR_INVALID_DATA, false},
      {"second element count", [&](auto* f) { Put<u32>(f, record + 65, 2); }, ERR_INVALID_DATA, false},
      {"a list where none was", [&](auto* f) { Put<u8>(f, record + 69, 1); }, ERR_INVALID_DATA, false},
      {"end marker", [&](auto* f) { Put<u32>(f, record + 76, 0); }, ERR_INVALID_DATA, false},
      {"message count beyond the bytes", [&](auto* f) { Put<u32>(f, messages, 1u << 30); }, ERR_FAILED, false},
      // The first item's name "a" is a 7-byte record: length, character size, two bytes.
      {"item name's character size", [&](auto* f) { Put<u8>(f, item - 3, 2); }, ERR_FAILED, true},
      {"item name beyond the bytes", [&](auto* f) { Put<u32>(f, item - 7, 1u << 16); }, ERR_FAILED, true},
      {"drag image beyond the items", [&](auto* f) { Put<i32>(f, item + 80, 3); }, ERR_INVALID_DATA, true},
      {"draw override below none", [&](auto* f) { Put<i32>(f, item + 51, -2); }, ERR_INVALID_DATA, true},
      {"item base not a number", [&](auto* f) { Put<f32>(f, item, nan); }, ERR_INVALID_DATA, true},
      {"item drag offset infinite", [&](auto* f) { Put<f32>(f, item + 32, INFINITY); }, ERR_INVALID_DATA, true},
      {"item move offset not a number", [&](auto* f) { Put<f32>(f, item + 108, nan); }, ERR_INVALID_DATA, true},
      {"item brightness infinite", [&](auto* f) { Put<f32>(f, item + 163, -INFINITY); }, ERR_INVALID_DATA, true},
      {"item anchor not a number", [&](auto* f) { Put<f32>(f, item + 20, nan); }, ERR_INVALID_DATA, true},
      {"item alpha infinite", [&](auto* f) { Put<f32>(f, item + 68, INFINITY); }, ERR_INVALID_DATA, true},
      {"item alpha factor not a number", [&](auto* f) { Put<f32>(f, item + 76, nan); }, ERR_INVALID_DATA, true},
      {"item grid step infinite", [&](auto* f) { Put<f32>(f, item + 112, INFINITY); }, ERR_INVALID_DATA, true},
      {"item rotation offset not a number", [&](auto* f) { Put<f32>(f, item + 124, nan); }, ERR_INVALID_DATA, true},
      {"item scale offset infinite", [&](auto* f) { Put<f32>(f, item + 136, -INFINITY); }, ERR_INVALID_DATA, true},
      {"item flag", [&](auto* f) { Put<u8>(f, item + 49, 2); }, ERR_INVALID_DATA, true},
      {"item text colour flag", [&](auto* f) { Put<u8>(f, item + 175, 2); }, ERR_INVALID_DATA, true},
      {"current position beyond the rows", [&](auto* f) { Put<u32>(f, item + 140, 2); }, ERR_INVALID_DATA, true},
      {"current rotation beyond its one row", [&](auto* f) { Put<u32>(f, item + 144, 1); }, ERR_INVALID_DATA, true},
      {"current animation beyond the rows", [&](auto* f) { Put<u32>(f, item + 155, 2); }, ERR_INVALID_DATA, true},
      {"effect that does not exist", [&](auto* f) { Put<u32>(f, item + 72, 5); }, ERR_INVALID_DATA, true},
      {"group larger than the object", [&](auto* f) { Put<u32>(f, item + 180, 4); }, ERR_INVALID_DATA, true},
      {"group words beyond the bytes", [&](auto* f) { Put<u32>(f, item + 180, 1); }, ERR_FAILED, true},
      {"modifier count", [&](auto* f) { Put<u32>(f, modifiers + 1, 6); }, ERR_FAILED, true},
      {"state for an empty slot", [&](auto* f) { Put<u8>(f, modifiers + 5, 1); }, ERR_INVALID_DATA, true},
      // The position state is taken, then the alpha state is refused: the position goes back.
      {"state outside the keys", [&](auto* f) { Put<u32>(f, modifiers + 40 + keyInState, 9); }, ERR_INVALID_DATA,
       true},
  };
  for (bool plain : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(plain ? "a plain object" : "an object of its own class");
      CObjectsBase* back = Fresh(plain);
      ASSERT_EQ(back->PostObjectMessage(UtilsStrDupA("kept", 0), 0, 0), 0);
      ASSERT_EQ(back->AddClickedWaiter(Handle(5)), 0);
      back->GetElement(0)->m_nState = ITEM_LOCKED;
      C3DObjectModifier* position = back->m_pModifiers[0].m_apKinds[MODIFIER_POSITION];
      ASSERT_EQ(position->m_state.nCurrentKey, 0u);
      std::vector<u8> file = good;
      c.damage(&file);
      EXPECT_EQ(LoadObject(back, file), c.expected);
      EXPECT_EQ(Messages(back), std::vector<std::string>{c.inItem ? "saved" : "kept"});
      EXPECT_EQ(back->m_pClickedWaiters != nullptr, !c.inItem);
      EXPECT_EQ(back->GetElement(0)->m_nState, u32{ITEM_LOCKED});
      EXPECT_EQ(position->m_state.nCurrentKey, 0u);
    }
    // Two element chunks for one item: the second would load over the first.
    std::vector<u8> twice = good;
    Put<u8>(&twice, ElementDataOffset(good, 1) - 2, static_cast<u8>(~'a'));
    EXPECT_EQ(LoadObject(Fresh(plain), twice), ERR_INVALID_DATA);
    // Words that are not numbers load whatever their bits: the turn angle, just after the drag
    // offset, is not taken back; the saved word and the scale handle lie between the rotation
    // and scale offsets.
    for (u32 at : {item + 36, item + 128, item + 132}) {
      SCOPED_TRACE(at - item);
      std::vector<u8> word = good;
      Put<f32>(&word, at, nan);
      EXPECT_EQ(LoadObject(Fresh(plain), word), 0);
    }
  }
}

// The object's messages, effects and steps are one chunk each: a second one is refused where it
// lies before the items as after them, by the load and by the check that needs no object.
TEST_F(ObjectStateTest, ASecondChunkOfTheObjectsOwnIsRefused) {
  CObjectsBase* o = MakeRoom(false);
  for (u32 id : {OBJECT_MESSAGES_CHUNK, OBJECT_EFFECTS_CHUNK, OBJECT_STEPS_CHUNK}) {
    for (bool afterItems : {false, true}) {
      SCOPED_TRACE(id);
      SCOPED_TRACE(afterItems ? "after the items" : "before the items");
      CUtilsStreamStatic stream(kMemoryFlags, nullptr, 0, nullptr);
      stream.Open();
      CUtilsStreamChunkTree tree(&stream, nullptr);
      CUtilsStreamChunk* chunk = tree.CreateChunk(OBJECT_STATE_CHUNK, nullptr);
      ASSERT_EQ(o->SaveState(&tree, chunk), 0);
      // Empty: no message or step, three zero words of effects.
      const u32 empty[3] = {0, 0, 0};
      auto second = [&] {
        CUtilsStreamChunk* again = tree.CreateChunk(id, chunk);
        ASSERT_TRUE(again && again->Write(empty, 4, id == OBJECT_EFFECTS_CHUNK ? 3 : 1));
      };
      if (!afterItems) second();
      ASSERT_EQ(o->SaveElementsToProfile(&tree, chunk), 0);
      if (afterItems) second();
      ASSERT_TRUE(tree.Write());
      const std::vector<u8> file(stream.GetBlock(), stream.GetBlock() + stream.GetSize());
      for (bool plain : {false, true}) EXPECT_EQ(LoadObject(Fresh(plain), file), ERR_INVALID_DATA);
      CUtilsStreamChunkTree read(nullptr, nullptr);
      ASSERT_EQ(read.ReadInPlace(file.data(), static_cast<u32>(file.size())), file.size());
      SavedObjectSummary summary{};
      EXPECT_EQ(CObjectsBase::CheckSavedState(s, read.GetFirst(), &summary), ERR_INVALID_DATA);
    }
  }
}

// The overlays' view through a save taken before the next draw lays the caption out (as right
// after a load): the caption keeps the line it will show, and one on its first line beside a
// number counting saves no caption. Saved, loaded and saved again, the bytes are the same.
TEST_F(ObjectStateTest, TheOverlaysViewSurvivesASaveBeforeTheirLayout) {
  for (u32 line : {2u, 0u}) {
    SCOPED_TRACE(line);
    CObjectsBase* o = MakeRoom(false);
    ElementInfo* e = o->GetElement(1);
    e->m_pText = new CExtraDimTextString(s);
    e->m_pText->m_nStringId = 7;
    e->m_pText->m_nCurrent = line;
    e->m_pNumber = new CExtraDimTextNumber(s);
    e->m_pNumber->m_nTarget = 5;
    e->m_pNumber->m_nDelta = 1;
    e->m_pNumber->m_nShown = 3;
    e->m_pNumber->m_fFrames = 10.0f;
    e->m_pNumber->m_fRemaining = 4.0f;
    const std::vector<u8> first = SaveObject(o);
    CObjectsBase* back = Fresh();
    ASSERT_EQ(LoadObject(back, first), 0);
    const CExtraDimTextString* caption = back->GetElement(1)->m_pText;
    ASSERT_EQ(caption != nullptr, line != 0);
    if (caption) {
      EXPECT_EQ(caption->m_nStringId, 7u);
      EXPECT_EQ(caption->m_nCurrent, line);
    }
    EXPECT_EQ(SaveObject(back), first);
  }
}

TEST_F(ObjectStateTest, EffectManagerRecord) {
  CEffectManager effects(s);
  ASSERT_EQ(effects.AddEffect(1, 2, 3), 1u);
  ASSERT_EQ(effects.AddEffect(EFFECT_KIND_PULSE, 2, 4), 2u);
  EXPECT_EQ(effects.AddEffect(9, 2, 5), 0u);  // no such effect
  ASSERT_EQ(effects.AddEffect(2, 2, 5), 3u);
  effects.RemoveEffect(3);
  CUtilsStreamStatic stream(kMemoryFlags, nullptr, 0, nullptr);
  stream.Open();
  CUtilsStreamChunkTree tree(&stream, nullptr);
  CUtilsStreamChunk* chunk = tree.CreateChunk(OBJECT_EFFECTS_CHUNK, nullptr);
  ASSERT_EQ(effects.SaveState(&tree, chunk), 0);
  // 3 slots: a storm (12 + 34 bytes), a pulse (12 + 12), a free slot; storm and pulse counts.
  EXPECT_EQ(chunk->GetDataLength(), 4u + 4 + 46 + 4 + 24 + 4 + 8);
  ASSERT_TRUE(tree.Write());
  std::vector<u8> bytes(stream.GetBlock(), stream.GetBlock() + stream.GetSize());
  auto load = [&](const std::vector<u8>& data, CEffectManager* into) {
    CUtilsStreamStatic in(kMemoryFlags, nullptr, 0, nullptr);
    in.Open();
    in.Write(data.data(), 1, static_cast<u32>(data.size()));
    in.Rewind();
    CUtilsStreamChunkTree reader(&in, nullptr);
    return into->LoadState(reader.ReadFirst());
  };
  CEffectManager back(s);
  ASSERT_EQ(load(bytes, &back), 0);
  EXPECT_EQ(back.GetEffectCount(), 2u);
  EXPECT_EQ(back.GetPulseCount(), 1u);
  EXPECT_TRUE(back.IsLiveHandle(2));
  EXPECT_FALSE(back.IsLiveHandle(3));
  // A pulse count that disagrees with the slots, and a slot count beyond the bytes.
  for (const auto& [offset, value] : {std::pair<u32, u32>{20 + 4 + 50 + 28 + 4 + 4, 2}, {20, 1000}}) {
    std::vector<u8> damaged = bytes;
    Put<u32>(&damaged, offset, value);
    EXPECT_EQ(load(damaged, &back), ERR_FAILED);
    EXPECT_EQ(back.GetEffectCount(), 2u);
  }
}

}  // namespace
