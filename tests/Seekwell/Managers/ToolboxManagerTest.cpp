// The toolbox manager on a headless game world: a room (the current level), a study (another
// level) and a toolbox window whose script events, frame calls and pointer answers are doubles;
// the command table records the completions that reach waiting scripts. Also the script
// function "_waitForToolbox" that opens the toolbox and waits for it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Interfaces/ObjectsInterfaceToolbox.h"
#include "Kest/ScriptHost.h"
#include "Kest/ScriptRecords.h"
#include "Kest/ScriptStatus.h"
#include "Managers/SurroundManager.h"
#include "Managers/ToolboxManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "Seekwell/ChunkFile.h"
#include "Seekwell/ManagerWorld.h"

namespace {

constexpr u32 kToolboxRoom = 0;
constexpr u32 kStudy = 1;
constexpr u32 kToolbox = 2;
constexpr u32 kPlainWindow = 3;  // a type-260 row whose object is not a toolbox window
constexpr u32 kKeyEscape = 1;
constexpr u32 kKeySpace = 20;

using Log = std::vector<std::string>;

// A toolbox window whose events and calls are logged ("event:N", "update", "draw", "down",
// "up", "hit") and whose pointer answers the test chooses.
class RecordingToolbox : public CObjectsInterfaceToolbox {
 public:
  RecordingToolbox(CSharedInfos* s, u32 index, Log* log) : CObjectsInterfaceToolbox(s, index, 0), m_log(log) {}
  i32 RunScriptEvent(u32 event) override {
    m_log->push_back("event:" + std::to_string(event));
    return 0;
  }
  i32 LoadReleaseScripts(u32, u8) override { return 0; }
  void Update() override { m_log->push_back("update"); }
  void Draw() override { m_log->push_back("draw"); }
  i32 OnPointerDown(f32, f32, u8) override {
    m_log->push_back("down");
    return downAnswer;
  }
  i32 OnPointerMove(f32, f32, u8) override { return 0; }
  i32 OnPointerUp(f32, f32, u8) override {
    m_log->push_back("up");
    return 0;
  }
  i32 HitTestButtons(f32, f32, f32, u8 playSound) override {
    m_log->push_back(playSound ? "hit with sound" : "hit");
    return hitAnswer;
  }
  i32 downAnswer = ERR_FAILED;
  i32 hitAnswer = 0;

 private:
  Log* m_log;
};

// A game object of type 260 that is no toolbox window; its events are logged like the window's.
class PlainWindow : public ManagedTestObject {
 public:
  PlainWindow(CSharedInfos* s, u32 index, Log* log) : ManagedTestObject(s, index, 260), m_log(log) {}
  i32 RunScriptEvent(u32 event) override {
    m_log->push_back("plain event:" + std::to_string(event));
    return 0;
  }
  i32 LoadReleaseScripts(u32, u8) override { return 0; }

 private:
  Log* m_log;
};

class CountingSurround : public CSurroundManager {
 public:
  using CSurroundManager::CSurroundManager;
  i32 PlayNegativeClickSound() override {
    ++negative;
    return 0;
  }
  u32 negative = 0;
};

// A chunk 80000 as a save file holds it: its data, then children (id, bytes).
struct ToolboxChunk {
  ToolboxChunk(const std::vector<u8>& data, const std::vector<std::pair<u32, std::vector<u8>>>& children) {
    stream.Open();
    {
      CUtilsStreamChunkTree writer(&stream, nullptr);
      CUtilsStreamChunk* top = writer.CreateChunk(TOOLBOX_MANAGER_CHUNK, nullptr);
      if (!data.empty()) top->Write(data.data(), 1, static_cast<u32>(data.size()));
      for (const auto& [id, bytes] : children) {
        CUtilsStreamChunk* child = writer.CreateChunk(id, top);
        if (!bytes.empty()) child->Write(bytes.data(), 1, static_cast<u32>(bytes.size()));
      }
      writer.Write();
    }
    stream.Rewind();
    chunk = tree.ReadFirst();
  }
  // The bytes of a whole file, read back.
  explicit ToolboxChunk(const std::vector<u8>& file) {
    stream.Open();
    stream.Write(file.data(), 1, static_cast<u32>(file.size()));
    stream.Rewind();
    chunk = tree.ReadFirst();
  }
  std::vector<u8> File() const { return std::vector<u8>(stream.GetBlock(), stream.GetBlock() + stream.GetSize()); }
  CUtilsStreamStatic stream{ChunkFile::kMemoryFlags, nullptr, 0, nullptr};
  CUtilsStreamChunkTree tree{&stream, nullptr};
  CUtilsStreamChunk* chunk = nullptr;
};

// Chunk 80000 as the manager saves it, as a file holds it (header, data, child).
std::vector<u8> SavedFile(CToolboxManager& toolbox) {
  CUtilsStreamStatic stream(ChunkFile::kMemoryFlags, nullptr, 0, nullptr);
  stream.Open();
  {
    CUtilsStreamChunkTree writer(&stream, nullptr);
    EXPECT_EQ(toolbox.SaveState(&writer, writer.CreateChunk(TOOLBOX_MANAGER_CHUNK, nullptr)), 0);
    EXPECT_TRUE(writer.Write());
  }
  return std::vector<u8>(stream.GetBlock(), stream.GetBlock() + stream.GetSize());
}

// Little-endian bytes.
struct ToolboxBytes {
  template <class T>
  ToolboxBytes& Put(T v) {
    const u8* p = reinterpret_cast<const u8*>(&v);
    data.insert(data.end(), p, p + sizeof(T));
    return *this;
  }
  std::vector<u8> data;
};

// The child 80001 of a toolbox state.
struct StateFields {
  i32 owner = -1;
  i32 item = -1;
  u32 fadeState = 1;
  f32 fade = 1.0f;
  u32 textLength = 0;  // characters with the terminator; 0 no text
  f32 offset[3] = {0.0f, 0.0f, 0.0f};
  i32 textIndex = -1;
  std::vector<u8> Bytes() const {
    ToolboxBytes b;
    b.Put(owner).Put(item).Put(fadeState).Put(fade).Put(textLength);
    if (textLength) {
      b.Put<u8>(2);
      for (u32 i = 0; i + 1 < textLength; ++i) b.Put<u16>('a');
      b.Put<u16>(0);
    }
    b.Put(offset[0]).Put(offset[1]).Put(offset[2]).Put(textIndex);
    return b.data;
  }
};

class ToolboxManagerTest : public ::testing::Test, protected ManagerWorld<> {
 protected:
  void SetUp() override {
    AttachWorld(4);
    m_world.m_pToolboxManager = &m_toolbox;
    m_world.m_pSurroundManager = &m_sounds;
    PlaceObject(new ManagedTestObject(s, kToolboxRoom), 1, "room");
    PlaceObject(new ManagedTestObject(s, kStudy), 1, "study");
    m_window = new RecordingToolbox(s, kToolbox, &m_log);
    PlaceObject(m_window, 2, "toolbox", {"panel", "close"});
    m_window->m_bModelLoaded = 1;
    PlaceObject(new PlainWindow(s, kPlainWindow, &m_log), 1, "plain");
    m_objects.m_ppObjects[kPlainWindow]->m_bModelLoaded = 1;
    m_objects.m_nToolboxObject = kToolbox;
    m_objects.m_pCurrentLevel = m_objects.m_ppObjects[kToolboxRoom];
    ASSERT_EQ(m_toolbox.Load(), 0);
  }
  void TearDown() override {
    EXPECT_EQ(m_toolbox.Release(), 0);
    EXPECT_EQ(m_toolbox.m_pCommands, nullptr);
    m_world.m_pToolboxManager = nullptr;
    m_world.m_pSurroundManager = nullptr;
    DetachWorld();
  }
  // A script of the room waiting on the toolbox (its call record is word).
  void Wait(u32 word) {
    CommandHandle handle{};
    ASSERT_EQ(m_commands.AddCommand(kToolboxRoom, 3, 0, word, word, 0, &handle), 0);
    ASSERT_EQ(m_toolbox.AddCommand(&handle), 0);
  }
  void ReleaseKey(u32 key) {
    s->m_abKeyUp[key] = 1;
    m_toolbox.Update();
    s->m_abKeyUp[key] = 0;
  }

  CToolboxManager m_toolbox{m_world.m_pSharedInfos};
  CountingSurround m_sounds{m_world.m_pSharedInfos};
  RecordingToolbox* m_window = nullptr;
  Log m_log;
};

// ---- Open and close ------------------------------------------------------------------------------

TEST_F(ToolboxManagerTest, CloseRunsOnHideOnceAndCompletesEveryWaiter) {
  ASSERT_EQ(m_toolbox.Start(kToolboxRoom, 7), 0);
  EXPECT_TRUE(m_toolbox.IsOpen());
  EXPECT_TRUE(m_world.IsToolboxOpen());
  EXPECT_TRUE(m_objects.IsToolboxOpen());
  Wait(4);
  Wait(5);
  s->m_bMouseLeftUp = 1;
  EXPECT_EQ(m_toolbox.Close(false), 0);
  EXPECT_FALSE(m_world.IsToolboxOpen());
  EXPECT_EQ(m_log, (Log{"event:5"}));
  EXPECT_EQ(m_recorder.completions, (std::vector<std::vector<u32>>{{kToolboxRoom, 0, 0, 0}, {kToolboxRoom, 0, 0, 0}}));
  EXPECT_EQ(m_toolbox.m_pCommands->m_nHandles, 0u);
  EXPECT_EQ(s->m_bMouseLeftUp, 0);
  // Closed already: no second "OnHide".
  EXPECT_EQ(m_toolbox.Close(true), 0);
  EXPECT_EQ(m_log.size(), 1u);
}

// Without its window the toolbox cannot open, and the frame, draw and pointer calls do nothing.
TEST_F(ToolboxManagerTest, NoWindowNoToolbox) {
  const struct {
    const char* name;
    u32 toolboxObject, owner;
  } cases[] = {
      {"no toolbox index", OBJECT_NONE, kToolboxRoom},
      {"index beyond the objects", 9, kToolboxRoom},
      {"index of an object that is no window", kPlainWindow, kToolboxRoom},
      {"owner beyond the objects", kToolbox, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_objects.m_nToolboxObject = c.toolboxObject;
    EXPECT_EQ(m_toolbox.Start(c.owner, 0), ERR_FAILED);
    EXPECT_FALSE(m_toolbox.IsOpen());
    m_toolbox.Update();
    m_toolbox.DrawOverObject(c.owner);
    EXPECT_EQ(m_toolbox.OnPointerDown(1.0f, 1.0f, 0), ERR_FAILED);
    EXPECT_EQ(m_toolbox.OnPointerUp(1.0f, 1.0f, 0), ERR_FAILED);
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(m_sounds.negative, 0u);
  }
}

// Start restarts the fade: from 0 after a shown or gone window, from the current value during
// a fade-out, and a fade-in goes on.
TEST_F(ToolboxManagerTest, StartRestartsTheFade) {
  const struct {
    u32 state;
    f32 fade, expected;
  } cases[] = {{TOOLBOX_FADE_SHOWN, 1.0f, 0.0f}, {TOOLBOX_FADE_GONE, 0.0f, 0.0f}, {TOOLBOX_FADE_OUT, 0.4f, 0.4f},
               {TOOLBOX_FADE_IN, 0.3f, 0.3f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    m_toolbox.m_nFadeState = c.state;
    m_toolbox.m_fFade = c.fade;
    ASSERT_EQ(m_toolbox.Start(kToolboxRoom, 0), 0);
    EXPECT_EQ(m_toolbox.m_nFadeState, TOOLBOX_FADE_IN);
    EXPECT_EQ(m_toolbox.m_fFade, c.expected);
  }
}

// ---- Frame ---------------------------------------------------------------------------------------

TEST_F(ToolboxManagerTest, FadesInWhileItsOwnerIsCurrentAndOutToAClose) {
  s->m_dFrameFactor = 4.0;  // 0.4 of the fade per frame
  ASSERT_EQ(m_toolbox.Start(kToolboxRoom, 0), 0);
  m_window->m_bShown = 0;
  m_toolbox.Update();
  EXPECT_EQ(m_window->m_bShown, 1);
  EXPECT_EQ(m_toolbox.m_nFadeState, TOOLBOX_FADE_IN);
  EXPECT_FLOAT_EQ(m_toolbox.m_fFade, 0.4f);
  m_toolbox.Update();
  m_toolbox.Update();
  EXPECT_EQ(m_toolbox.m_nFadeState, TOOLBOX_FADE_SHOWN);
  EXPECT_EQ(m_toolbox.m_fFade, 1.0f);
  EXPECT_EQ(m_log, (Log{"update", "update", "update"}));

  // A fade-out that runs below 0 closes the toolbox.
  Wait(3);
  m_toolbox.m_nFadeState = TOOLBOX_FADE_OUT;
  m_toolbox.m_fFade = 0.5f;
  m_toolbox.Update();
  EXPECT_TRUE(m_toolbox.IsOpen());
  m_toolbox.Update();
  EXPECT_FALSE(m_toolbox.IsOpen());
  EXPECT_EQ(m_toolbox.m_nFadeState, TOOLBOX_FADE_GONE);
  EXPECT_EQ(m_toolbox.m_fFade, 0.0f);
  EXPECT_EQ(m_recorder.completions.size(), 1u);
  // A closed toolbox keeps its window hidden.
  m_toolbox.Update();
  EXPECT_EQ(m_window->m_bShown, 0);
}

// A toolbox opened over another object waits, hidden and deaf to the keys, until that object is
// the current level; it is drawn whenever its owner is.
TEST_F(ToolboxManagerTest, OwnerThatIsNotCurrentHoldsTheToolbox) {
  for (u32 key : {kKeySpace, kKeyEscape}) {
    SCOPED_TRACE(key);
    m_objects.m_pCurrentLevel = m_objects.m_ppObjects[kToolboxRoom];
    m_log.clear();
    ASSERT_EQ(m_toolbox.Start(kStudy, 0), 0);
    m_window->m_bShown = 1;
    ReleaseKey(key);
    EXPECT_TRUE(m_toolbox.IsOpen());
    EXPECT_EQ(m_window->m_bShown, 0);
    m_toolbox.DrawOverObject(kToolboxRoom);
    m_toolbox.DrawOverObject(kStudy);
    EXPECT_EQ(m_log, (Log{"draw"}));

    m_objects.m_pCurrentLevel = m_objects.m_ppObjects[kStudy];
    m_toolbox.Update();
    EXPECT_EQ(m_window->m_bShown, 1);
    ReleaseKey(key);
    EXPECT_FALSE(m_toolbox.IsOpen());
    EXPECT_EQ(m_window->m_bShown, 0);
    EXPECT_EQ(m_log, (Log{"draw", "update", "event:5"}));
  }
}

// ---- Pointer -------------------------------------------------------------------------------------

// A release the window did not take closes the toolbox over the close button only; any other
// release plays the negative click sound and changes nothing.
TEST_F(ToolboxManagerTest, ReleaseClosesOnlyOverTheCloseButton) {
  ASSERT_EQ(m_toolbox.Start(kToolboxRoom, 0), 0);
  Wait(1);
  m_window->hitAnswer = 0;
  EXPECT_EQ(m_toolbox.OnPointerUp(3.0f, 4.0f, 0), ERR_FAILED);
  EXPECT_TRUE(m_toolbox.IsOpen());
  EXPECT_EQ(m_sounds.negative, 1u);
  EXPECT_TRUE(m_recorder.completions.empty());

  m_window->hitAnswer = TOOLBOX_CLOSE_BUTTON_HIT;
  EXPECT_EQ(m_toolbox.OnPointerUp(3.0f, 4.0f, 0), 0);
  EXPECT_FALSE(m_toolbox.IsOpen());
  EXPECT_EQ(m_sounds.negative, 1u);
  EXPECT_EQ(m_recorder.completions.size(), 1u);
  EXPECT_EQ(m_log, (Log{"hit with sound", "hit with sound", "event:5"}));
}

// A press the window takes sends its release to the window, not to the close test.
TEST_F(ToolboxManagerTest, PressTakenByTheWindowKeepsItsRelease) {
  ASSERT_EQ(m_toolbox.Start(kToolboxRoom, 0), 0);
  m_window->downAnswer = 0;
  EXPECT_EQ(m_toolbox.OnPointerDown(1.0f, 1.0f, 0), 0);
  EXPECT_EQ(m_toolbox.m_bPointerTaken, 1);
  EXPECT_EQ(m_toolbox.OnPointerUp(1.0f, 1.0f, 0), 0);
  m_window->downAnswer = ERR_FAILED;
  EXPECT_EQ(m_toolbox.OnPointerDown(1.0f, 1.0f, 0), ERR_FAILED);
  EXPECT_EQ(m_toolbox.m_bPointerTaken, 0);
  EXPECT_EQ(m_log, (Log{"down", "up", "down"}));
  EXPECT_TRUE(m_toolbox.IsOpen());
}

// The objects manager draws the window right after its owner and closes it before a level is
// entered.
TEST_F(ToolboxManagerTest, ObjectsManagerDrawsAndClosesIt) {
  ASSERT_EQ(m_toolbox.Start(kToolboxRoom, 0), 0);
  CObjectsBase* room = m_objects.m_ppObjects[kToolboxRoom];
  room->m_bShown = room->m_bScriptActive = 1;
  m_objects.m_listFocus.AddTail(room, false);
  m_objects.Draw();
  EXPECT_EQ(m_log, (Log{"draw"}));
  EXPECT_EQ(m_objects.ResetLevelManagers(), 0);
  EXPECT_FALSE(m_toolbox.IsOpen());
  EXPECT_EQ(m_log, (Log{"draw", "event:5"}));
}

// ---- Profile -------------------------------------------------------------------------------------

// The chunk's bytes are pinned: the press flag, the waiting list, then child 80001.
TEST_F(ToolboxManagerTest, SavedStateLayout) {
  ASSERT_EQ(m_toolbox.Start(kToolboxRoom, 0), 0);
  m_toolbox.m_fFade = 0.5f;
  Wait(6);
  const CommandHandle& h = m_toolbox.m_pCommands->m_pHandles[0];
  StateFields fields;
  fields.owner = kToolboxRoom;
  fields.fadeState = TOOLBOX_FADE_IN;
  fields.fade = 0.5f;
  ToolboxChunk expected(ToolboxBytes().Put<u8>(0).Put<u32>(1).Put(h.recordIndex).Put<u32>(3).Put(h.serial).Put<u32>(6).Put<u32>(0).data,
                        {{TOOLBOX_STATE_CHUNK, fields.Bytes()}});
  EXPECT_EQ(SavedFile(m_toolbox), expected.File());
}

// An open toolbox with its waiting scripts, saved and loaded into a fresh manager, is the same
// toolbox: the same bytes saved again, and a close completes the restored waiters.
TEST_F(ToolboxManagerTest, OpenToolboxRoundTrip) {
  ASSERT_EQ(m_toolbox.Start(kStudy, 0), 0);
  m_toolbox.m_bPointerTaken = 1;
  m_toolbox.m_nFadeState = TOOLBOX_FADE_OUT;
  m_toolbox.m_fFade = 0.25f;
  m_toolbox.m_vToolboxOffset[1] = -3.5f;
  m_toolbox.m_szToolboxText = UtilsStrDupW(u"Tools", 0);
  Wait(8);
  Wait(9);
  const std::vector<u8> saved = SavedFile(m_toolbox);

  CToolboxManager restored(s);
  ASSERT_EQ(restored.Load(), 0);
  ToolboxChunk file(saved);
  ASSERT_NE(file.chunk, nullptr);
  ASSERT_EQ(restored.LoadState(file.chunk), 0);
  EXPECT_EQ(restored.m_nOwner, static_cast<i32>(kStudy));
  EXPECT_EQ(restored.m_bPointerTaken, 1);
  EXPECT_EQ(restored.m_nFadeState, TOOLBOX_FADE_OUT);
  EXPECT_EQ(restored.m_fFade, 0.25f);
  EXPECT_EQ(restored.m_vToolboxOffset[1], -3.5f);
  ASSERT_NE(restored.m_szToolboxText, nullptr);
  EXPECT_EQ(UtilsStrEqualW(restored.m_szToolboxText, u"Tools"), 0);
  EXPECT_EQ(SavedFile(restored), saved);
  EXPECT_EQ(restored.Close(false), 0);
  EXPECT_EQ(m_recorder.completions.size(), 2u);
  restored.Release();
}

// Loading a profile closes an open toolbox, with its "OnHide" and its waiters completed, before
// the saved state is read; a save made before the toolbox kept a state is a closed toolbox.
TEST_F(ToolboxManagerTest, LoadClosesFirstAndAcceptsAnEmptyChunk) {
  ASSERT_EQ(m_toolbox.Start(kToolboxRoom, 0), 0);
  Wait(2);
  ToolboxChunk empty({}, {});
  ASSERT_NE(empty.chunk, nullptr);
  EXPECT_EQ(m_toolbox.LoadState(empty.chunk), 0);
  EXPECT_FALSE(m_toolbox.IsOpen());
  EXPECT_EQ(m_log, (Log{"event:5"}));
  EXPECT_EQ(m_recorder.completions.size(), 1u);
  ASSERT_NE(m_toolbox.m_pCommands, nullptr);
  EXPECT_EQ(m_toolbox.m_pCommands->m_nHandles, 0u);
}

// Every value of the chunk is checked; a chunk that does not hold together is refused and
// leaves the toolbox closed with its list.
TEST_F(ToolboxManagerTest, DamagedChunksAreRefused) {
  const std::vector<u8> noWaiters = ToolboxBytes().Put<u8>(0).Put<u32>(0).data;
  auto with = [](auto change) {
    StateFields f;
    f.owner = kToolboxRoom;
    change(f);
    return f.Bytes();
  };
  const std::vector<u8> good = with([](StateFields&) {});
  std::vector<u8> longer = good;
  longer.push_back(0);
  const struct {
    const char* name;
    std::vector<u8> data;
    std::vector<std::pair<u32, std::vector<u8>>> children;
  } cases[] = {
      {"press flag 2", ToolboxBytes().Put<u8>(2).Put<u32>(0).data, {{TOOLBOX_STATE_CHUNK, good}}},
      {"no waiting list", ToolboxBytes().Put<u8>(0).data, {{TOOLBOX_STATE_CHUNK, good}}},
      {"waiting list longer than the chunk", ToolboxBytes().Put<u8>(0).Put<u32>(3).data, {{TOOLBOX_STATE_CHUNK, good}}},
      {"bytes after the waiting list", ToolboxBytes().Put<u8>(0).Put<u32>(0).Put<u8>(7).data, {{TOOLBOX_STATE_CHUNK, good}}},
      {"no child 80001", noWaiters, {{80002, good}}},
      {"two children 80001", noWaiters, {{TOOLBOX_STATE_CHUNK, good}, {TOOLBOX_STATE_CHUNK, good}}},
      {"short child", noWaiters, {{TOOLBOX_STATE_CHUNK, std::vector<u8>(good.begin(), good.end() - 1)}}},
      {"bytes after the child's fields", noWaiters, {{TOOLBOX_STATE_CHUNK, longer}}},
      {"owner beyond the objects", noWaiters, {{TOOLBOX_STATE_CHUNK, with([](StateFields& f) { f.owner = 4; })}}},
      {"owner below -1", noWaiters, {{TOOLBOX_STATE_CHUNK, with([](StateFields& f) { f.owner = -2; })}}},
      {"item set", noWaiters, {{TOOLBOX_STATE_CHUNK, with([](StateFields& f) { f.item = 0; })}}},
      {"text index set", noWaiters, {{TOOLBOX_STATE_CHUNK, with([](StateFields& f) { f.textIndex = 3; })}}},
      {"fade state 4", noWaiters, {{TOOLBOX_STATE_CHUNK, with([](StateFields& f) { f.fadeState = 4; })}}},
      {"fade above 1", noWaiters, {{TOOLBOX_STATE_CHUNK, with([](StateFields& f) { f.fade = 1.5f; })}}},
      {"fade not a number", noWaiters,
       {{TOOLBOX_STATE_CHUNK, with([](StateFields& f) { f.fade = std::numeric_limits<f32>::quiet_NaN(); })}}},
      {"infinite offset", noWaiters,
       {{TOOLBOX_STATE_CHUNK, with([](StateFields& f) { f.offset[2] = std::numeric_limits<f32>::infinity(); })}}},
      {"text of 4097 characters", noWaiters,
       {{TOOLBOX_STATE_CHUNK, with([](StateFields& f) { f.textLength = TOOLBOX_TEXT_MAX + 2; })}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(m_toolbox.Start(kToolboxRoom, 0), 0);
    Wait(1);
    ToolboxChunk file(c.data, c.children);
    ASSERT_NE(file.chunk, nullptr);
    EXPECT_EQ(m_toolbox.LoadState(file.chunk), ERR_FAILED);
    EXPECT_FALSE(m_toolbox.IsOpen());
    ASSERT_NE(m_toolbox.m_pCommands, nullptr);
    EXPECT_EQ(m_toolbox.m_pCommands->m_nHandles, 0u);
    EXPECT_EQ(m_toolbox.m_szToolboxText, nullptr);
  }
  // The longest text passes, and an unknown child is skipped.
  ToolboxChunk longest(noWaiters, {{80002, {1, 2}},
                                   {TOOLBOX_STATE_CHUNK, with([](StateFields& f) { f.textLength = TOOLBOX_TEXT_MAX + 1; })}});
  EXPECT_EQ(m_toolbox.LoadState(longest.chunk), 0);
  EXPECT_TRUE(m_toolbox.IsOpen());
  ASSERT_NE(m_toolbox.m_szToolboxText, nullptr);
  EXPECT_EQ(UtilsStrLenW(m_toolbox.m_szToolboxText), TOOLBOX_TEXT_MAX);
}

// A saved open toolbox cannot come back into a construction without a toolbox window.
TEST_F(ToolboxManagerTest, OpenStateNeedsTheWindow) {
  StateFields open;
  open.owner = kToolboxRoom;
  const std::vector<u8> data = ToolboxBytes().Put<u8>(0).Put<u32>(0).data;
  ToolboxChunk file(data, {{TOOLBOX_STATE_CHUNK, open.Bytes()}});
  m_objects.m_nToolboxObject = kPlainWindow;
  EXPECT_EQ(m_toolbox.LoadState(file.chunk), ERR_FAILED);
  EXPECT_FALSE(m_toolbox.IsOpen());
  m_objects.m_nToolboxObject = kToolbox;
  ToolboxChunk again(data, {{TOOLBOX_STATE_CHUNK, open.Bytes()}});
  EXPECT_EQ(m_toolbox.LoadState(again.chunk), 0);
  EXPECT_TRUE(m_toolbox.IsOpen());
}

// ---- "_waitForToolbox" -------------------------------------------------------------------------

class WaitForToolbox : public ToolboxManagerTest {
 protected:
  i32 Call(u32 caller, const char* window) {
    ScriptWord words[SCRIPT_HOST_ARGS_MAX] = {ScriptWordFromString(window)};
    ScriptHostCall call{};
    call.callRecord = 12;
    call.args = words;
    call.argCount = 1;
    return m_objects.m_ppObjects[caller]->_waitForToolbox(&call);
  }
};

// The window is recorded, loaded, hears "OnFocus" and "OnShow" before it opens, and the call
// resumes when it closes.
TEST_F(WaitForToolbox, OpensAndResumesOnClose) {
  m_objects.m_nToolboxObject = OBJECT_NONE;
  EXPECT_EQ(Call(kToolboxRoom, "toolbox"), SCRIPT_SUSPEND);
  EXPECT_EQ(m_objects.m_nToolboxObject, kToolbox);
  EXPECT_EQ(m_toolbox.m_nOwner, static_cast<i32>(kToolboxRoom));
  EXPECT_EQ(m_log, (Log{"event:1", "event:3", "event:4"}));
  ASSERT_EQ(m_toolbox.m_pCommands->m_nHandles, 1u);
  EXPECT_EQ(m_toolbox.m_pCommands->m_pHandles[0].word1, 12u);
  EXPECT_TRUE(m_recorder.completions.empty());
  m_window->hitAnswer = TOOLBOX_CLOSE_BUTTON_HIT;
  EXPECT_EQ(m_toolbox.OnPointerUp(1.0f, 1.0f, 0), 0);
  EXPECT_EQ(m_recorder.completions, (std::vector<std::vector<u32>>{{kToolboxRoom, 0, 0, 0}}));
  EXPECT_EQ(m_log.back(), "event:5");
}

// An unknown window, one of another type, one whose model is not loaded, and the window asking
// for itself fail the call and change nothing.
TEST_F(WaitForToolbox, UnusableWindowsFail) {
  const struct {
    const char* name;
    u32 caller;
    const char* window;
    u8 loaded;
  } cases[] = {
      {"unknown name", kToolboxRoom, "drawer", 1},
      {"not a toolbox type", kToolboxRoom, "study", 1},
      {"model not loaded", kToolboxRoom, "toolbox", 0},
      {"the window itself", kToolbox, "toolbox", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_window->m_bModelLoaded = c.loaded;
    m_objects.m_nToolboxObject = OBJECT_NONE;
    EXPECT_EQ(Call(c.caller, c.window), ERR_FAILED);
    EXPECT_EQ(m_objects.m_nToolboxObject, OBJECT_NONE);
    EXPECT_FALSE(m_toolbox.IsOpen());
    EXPECT_TRUE(m_log.empty());
  }
}

// A window that cannot open lets the script go on at once; it hears "OnHide" after its
// "OnFocus" and "OnShow", and the previous window stays the toolbox window.
TEST_F(WaitForToolbox, RefusedOpenUndoesTheShow) {
  EXPECT_EQ(Call(kToolboxRoom, "plain"), SCRIPT_DONE);
  EXPECT_EQ(m_objects.m_nToolboxObject, kToolbox);
  EXPECT_FALSE(m_toolbox.IsOpen());
  EXPECT_EQ(m_log, (Log{"plain event:1", "plain event:3", "plain event:4", "plain event:5"}));
  EXPECT_EQ(m_toolbox.m_pCommands->m_nHandles, 0u);
}

}  // namespace
