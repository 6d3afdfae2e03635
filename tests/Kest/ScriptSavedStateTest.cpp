#include "Kest/ScriptSavedState.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "ScriptFixture.h"

namespace {

const char kSavedProgram[] =
    "export var count = 0; export var name = \"start\"; export var empty = \"\"; export var ratio = 0.5;\n"
    "function g(tag) { var local = tag + \"!\"; wait(); name = name + local; return 3; }\n"
    "function f(n) { var i = 0; while (i < n) { i++; if (i == 2) { count = count + g(\"x\"); } } return i; }\n";

class SavedState : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    m_wait.answer = SCRIPT_SUSPEND;
    ASSERT_EQ(m_wait.Register(m_pEngine, m_pInstance, "wait", 0), 0);
    Load(kSavedProgram);
  }
  std::vector<u8> Save(u8* (*saver)(ScriptEngine*, ScriptInstance*, u32*)) {
    u32 size = 0;
    u8* data = saver(m_pEngine, m_pInstance, &size);
    EXPECT_NE(data, nullptr);
    std::vector<u8> bytes(data, data + size);
    UTILS_FREE(data);
    return bytes;
  }
  HostProbe m_wait;
};

TEST_F(SavedState, GlobalsRoundTrip) {
  ASSERT_EQ(ScriptSetGlobalLong(m_pEngine, m_pInstance, "count", 42), 0);
  ASSERT_EQ(ScriptSetGlobalString(m_pEngine, m_pInstance, "empty", nullptr), 0);
  const std::vector<u8> bytes = Save(ScriptSaveGlobals);
  ASSERT_EQ(ScriptSetGlobalLong(m_pEngine, m_pInstance, "count", 1), 0);
  ASSERT_EQ(ScriptLoadGlobals(m_pEngine, m_pInstance, bytes.data(), static_cast<u32>(bytes.size())), 0);
  EXPECT_EQ(GlobalLong("count"), 42u);
  EXPECT_EQ(GlobalString("name"), "start");
  EXPECT_EQ(GlobalString("empty"), "(null)") << "a STRING holding no text stays a null STRING";
  EXPECT_FLOAT_EQ(GlobalFloat("ratio"), 0.5f);
}

// A call suspended in a nested function, saved, loaded into a freshly built instance and
// resumed there, goes on after the host call with the same values.
TEST_F(SavedState, SuspendedCallContinuesInAFreshInstance) {
  ScriptWord args[2] = {0, 4};
  ASSERT_EQ(ScriptCallFunction(m_pEngine, m_pInstance, "f", false, 5, args, ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_ULONG)), SCRIPT_SUSPEND);
  const std::vector<u8> globals = Save(ScriptSaveGlobals);
  const std::vector<u8> frames = Save(ScriptSaveFrames);

  ScriptInstanceDestroy(m_pEngine, m_pInstance);
  m_pInstance = ScriptInstanceCreate(m_pEngine, nullptr);
  HostProbe wait;
  wait.answer = SCRIPT_DONE;
  ASSERT_EQ(wait.Register(m_pEngine, m_pInstance, "wait", 0), 0);
  Load(kSavedProgram);
  ASSERT_EQ(ScriptLoadGlobals(m_pEngine, m_pInstance, globals.data(), static_cast<u32>(globals.size())), 0);
  ASSERT_EQ(ScriptLoadFrames(m_pEngine, m_pInstance, frames.data(), static_cast<u32>(frames.size())), 0);
  EXPECT_TRUE(ScriptIsFunctionRunning(m_pEngine, m_pInstance, "f"));
  ScriptWord resumed[2] = {0, 4};
  ASSERT_EQ(ScriptCallFunction(m_pEngine, m_pInstance, "f", true, 5, resumed, 0), 0) << Error();
  EXPECT_EQ(wait.calls, 0u) << "the suspended host call is not made again";
  EXPECT_EQ(GlobalString("name"), "startx!");
  EXPECT_EQ(GlobalLong("count"), 3u);
}

TEST_F(SavedState, ReleasedFramesAreSavedWithoutTables) {
  m_wait.answer = SCRIPT_DONE;
  ScriptWord args[2] = {0, 3};
  ASSERT_EQ(ScriptCallFunction(m_pEngine, m_pInstance, "f", false, 0, args, ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_ULONG)), 0);
  const std::vector<u8> frames = Save(ScriptSaveFrames);
  ASSERT_GE(frames.size(), 4u);
  EXPECT_EQ(frames[0], m_pInstance->frames.count);
  ASSERT_EQ(ScriptLoadFrames(m_pEngine, m_pInstance, frames.data(), static_cast<u32>(frames.size())), 0);
  EXPECT_FALSE(ScriptIsFunctionRunning(m_pEngine, m_pInstance, "f"));
  EXPECT_EQ(ScriptCallFunction(m_pEngine, m_pInstance, "f", false, 0, args, ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_ULONG)), 0);
}

// Frames left spare by finished calls keep nothing of those calls in a save: the same state
// reached by calls with other call records saves the same bytes.
TEST_F(SavedState, SpareFramesSaveTheSameWhateverCallRanInThem) {
  m_wait.answer = SCRIPT_DONE;
  ScriptWord args[2] = {0, 3};
  const u32 types = ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_ULONG);
  ASSERT_EQ(ScriptCallFunction(m_pEngine, m_pInstance, "f", false, 7, args, types), 0);
  const std::vector<u8> afterRecord7 = Save(ScriptSaveFrames);
  ASSERT_EQ(ScriptCallFunction(m_pEngine, m_pInstance, "f", false, 3, args, types), 0);
  EXPECT_EQ(Save(ScriptSaveFrames), afterRecord7);
}

// Truncated or damaged buffers are refused (or read safely) and a refusal changes nothing.
TEST_F(SavedState, DamagedBuffersNeverCrash) {
  ScriptWord args[2] = {0, 4};
  ASSERT_EQ(ScriptCallFunction(m_pEngine, m_pInstance, "f", false, 0, args, ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_ULONG)), SCRIPT_SUSPEND);
  const std::vector<u8> globals = Save(ScriptSaveGlobals);
  const std::vector<u8> frames = Save(ScriptSaveFrames);
  m_pEngine->runBudget = 1000;
  for (const std::vector<u8>* buffer : {&globals, &frames}) {
    for (size_t cut = 0; cut < buffer->size(); ++cut) {
      const bool isFrames = buffer == &frames;
      const i32 status = isFrames ? ScriptLoadFrames(m_pEngine, m_pInstance, buffer->data(), static_cast<u32>(cut))
                                  : ScriptLoadGlobals(m_pEngine, m_pInstance, buffer->data(), static_cast<u32>(cut));
      EXPECT_EQ(status, ERR_FAILED) << cut;
    }
    EXPECT_TRUE(ScriptIsFunctionRunning(m_pEngine, m_pInstance, "f")) << "refusals changed nothing";
    for (size_t at = 0; at < buffer->size(); ++at) {
      for (u8 value : {u8{0x00}, u8{0x01}, u8{0xFF}}) {
        std::vector<u8> damaged = *buffer;
        damaged[at] = value;
        const bool isFrames = buffer == &frames;
        const i32 status = isFrames
                               ? ScriptLoadFrames(m_pEngine, m_pInstance, damaged.data(), static_cast<u32>(damaged.size()))
                               : ScriptLoadGlobals(m_pEngine, m_pInstance, damaged.data(), static_cast<u32>(damaged.size()));
        if (status >= 0) ScriptCallFunction(m_pEngine, m_pInstance, "f", true, 0, nullptr, 0);
        ScriptLoadGlobals(m_pEngine, m_pInstance, globals.data(), static_cast<u32>(globals.size()));
        ScriptLoadFrames(m_pEngine, m_pInstance, frames.data(), static_cast<u32>(frames.size()));
      }
    }
  }
}

// A saved string is read back only when it keeps the length limit of every script string.
TEST_F(SavedState, ASavedStringLongerThanTheLimitIsRefused) {
  const std::vector<u8> globals = Save(ScriptSaveGlobals);
  const u8 record[] = {6, 0, 0, 0, 's', 't', 'a', 'r', 't', 0};  // "name": its length with the NUL, then the text
  const auto at = std::search(globals.begin(), globals.end(), std::begin(record), std::end(record));
  ASSERT_NE(at, globals.end());
  for (const u32 length : {SCRIPT_STRING_MAX, SCRIPT_STRING_MAX + 1}) {
    std::vector<u8> bytes(globals.begin(), at);
    const u32 withNul = length + 1;
    for (u32 i = 0; i < 4; ++i) bytes.push_back(static_cast<u8>(withNul >> (8 * i)));
    bytes.insert(bytes.end(), length, 'y');
    bytes.push_back(0);
    bytes.insert(bytes.end(), at + sizeof(record), globals.end());
    const i32 status = ScriptLoadGlobals(m_pEngine, m_pInstance, bytes.data(), static_cast<u32>(bytes.size()));
    EXPECT_EQ(status, length <= SCRIPT_STRING_MAX ? 0 : ERR_FAILED) << length;
    EXPECT_EQ(GlobalString("name").size(), length <= SCRIPT_STRING_MAX ? length : SCRIPT_STRING_MAX);
  }
}

// A saved string is its text up to its first NUL: a join on it after a load goes on from there
// (the length a string keeps is that text's, never the record's).
TEST_F(SavedState, ASavedStringEndsAtItsFirstNul) {
  Load("export var name = \"start\";\n"
       "function h() { name = name + \"op\"; if (name == \"stop\") return 1; return 0; }\n");
  const std::vector<u8> globals = Save(ScriptSaveGlobals);
  const u8 record[] = {6, 0, 0, 0, 's', 't', 'a', 'r', 't', 0};  // "name"
  const auto at = std::search(globals.begin(), globals.end(), std::begin(record), std::end(record));
  ASSERT_NE(at, globals.end());
  std::vector<u8> bytes(globals.begin(), at);
  const u8 cut[] = {6, 0, 0, 0, 's', 't', 0, 'r', 't', 0};
  bytes.insert(bytes.end(), std::begin(cut), std::end(cut));
  bytes.insert(bytes.end(), at + sizeof(record), globals.end());
  ASSERT_EQ(ScriptLoadGlobals(m_pEngine, m_pInstance, bytes.data(), static_cast<u32>(bytes.size())), 0);
  EXPECT_EQ(GlobalString("name"), "st");
  u32 result = 0;
  ASSERT_EQ(CallLong("h", &result), 0) << Error();
  EXPECT_EQ(GlobalString("name"), "stop");
  EXPECT_EQ(result, 1u);
}

// ---- Frame order -------------------------------------------------------------------------------

// An engine with one instance running a script whose host function "wait" always suspends.
struct Twin {
  ScriptEngine* engine = nullptr;
  ScriptInstance* instance = nullptr;
  HostProbe wait;

  explicit Twin(const std::string& source) {
    engine = ScriptEngineCreate();
    instance = ScriptInstanceCreate(engine, nullptr);
    wait.answer = SCRIPT_SUSPEND;
    EXPECT_EQ(wait.Register(engine, instance, "wait", 0), 0);
    EXPECT_EQ(ScriptCompileBuffer(engine, instance, reinterpret_cast<const u8*>(source.data()),
                                  static_cast<u32>(source.size())),
              0);
    EXPECT_EQ(ScriptCallFunction(engine, instance, nullptr, false, 0, nullptr, 0), 0);
  }
  ~Twin() { ScriptEngineDestroy(engine); }
  Twin(const Twin&) = delete;
  Twin& operator=(const Twin&) = delete;

  i32 Call(const char* name, bool resume) { return ScriptCallFunction(engine, instance, name, resume, 0, nullptr, 0); }
  u32 Log() {
    u32 value = 0;
    EXPECT_EQ(ScriptGetGlobalLong(engine, instance, "log", &value), 0);
    return value;
  }
  std::vector<u8> Take(u8* (*saver)(ScriptEngine*, ScriptInstance*, u32*)) {
    u32 size = 0;
    u8* data = saver(engine, instance, &size);
    EXPECT_NE(data, nullptr);
    std::vector<u8> bytes(data, data + size);
    UTILS_FREE(data);
    return bytes;
  }
};

// Saves the twin's globals and frames and loads them into a twin built afresh from the source.
std::unique_ptr<Twin> SaveAndReload(Twin& saved, const std::string& source) {
  const std::vector<u8> globals = saved.Take(ScriptSaveGlobals);
  const std::vector<u8> frames = saved.Take(ScriptSaveFrames);
  auto fresh = std::make_unique<Twin>(source);
  EXPECT_EQ(ScriptLoadGlobals(fresh->engine, fresh->instance, globals.data(), static_cast<u32>(globals.size())), 0);
  EXPECT_EQ(ScriptLoadFrames(fresh->engine, fresh->instance, frames.data(), static_cast<u32>(frames.size())), 0);
  return fresh;
}

// Released frames are reused last-in first-out, so a block can get a lower id than the body
// frame whose slots it shares. Here C's body takes B's freed block id 3 and C's block A's freed
// block id 1. The saved buffer still loads, and C goes on where it waited.
TEST(SavedFrames, ABlockWithALowerIdThanItsOwnerLoads) {
  const std::string source =
      "export var log = 0;\n"
      "function A() { if (1) { wait(); log = log + 1; } wait(); log = log + 10; return 1; }\n"
      "function B() { if (1) { wait(); log = log + 100; } wait(); log = log + 1000; return 1; }\n"
      "function C() { var c = 5; if (c == 5) { wait(); c = c * 10000; log = log + c; } return 1; }\n";
  Twin twin(source);
  for (const auto& [name, resume] : {std::pair{"A", false}, {"B", false}, {"A", true}, {"B", true}, {"C", false}}) {
    ASSERT_EQ(twin.Call(name, resume), SCRIPT_SUSPEND) << name;
  }
  ScriptFrame* const* frames = twin.instance->frames.items;
  ASSERT_EQ(frames[1]->table, &frames[3]->ownTable) << "the case this test is about";
  std::unique_ptr<Twin> loaded = SaveAndReload(twin, source);
  EXPECT_EQ(loaded->Call("C", true), 0);
  EXPECT_EQ(loaded->Call("A", true), 0);
  EXPECT_EQ(loaded->Call("B", true), 0);
  EXPECT_EQ(loaded->wait.calls, 0u) << "nothing started over";
  EXPECT_EQ(loaded->Log(), 51111u);
}

// Three functions wait inside an if block; B calls E, which waits inside its own block. After
// A ends and B waits in E, the state loads into a fresh instance and B goes on in E.
TEST(SavedFrames, ACallWaitingInANestedBlockGoesOnAfterALoad) {
  const std::string source =
      "export var log = 0;\n"
      "function A() { if (1) { wait(); log = log + 1; } return 1; }\n"
      "function B() { if (1) { wait(); log = log + 10; E(); log = log + 100; } return 1; }\n"
      "function C() { if (1) { wait(); log = log + 1000; } return 1; }\n"
      "function E() { var e = 3; if (e == 3) { wait(); log = log + 10000; } return 1; }\n";
  Twin twin(source);
  ASSERT_EQ(twin.Call("A", false), SCRIPT_SUSPEND);
  ASSERT_EQ(twin.Call("B", false), SCRIPT_SUSPEND);
  ASSERT_EQ(twin.Call("A", true), 0);
  ASSERT_EQ(twin.Call("B", true), SCRIPT_SUSPEND);
  std::unique_ptr<Twin> loaded = SaveAndReload(twin, source);
  EXPECT_TRUE(ScriptIsFunctionRunning(loaded->engine, loaded->instance, "B"));
  EXPECT_EQ(loaded->Call("B", true), 0);
  EXPECT_EQ(loaded->wait.calls, 0u) << "B did not start over";
  EXPECT_EQ(loaded->Log(), 10111u);
}

// Random calls, restarts and resumes of functions that wait inside blocks, loops and calls;
// after every step one twin is saved and loaded into a fresh instance, the other never is.
// Both give the same statuses, the same results and the same runs waiting.
TEST(SavedFrames, SavingAfterEveryStepChangesNothing) {
  const std::string source =
      "export var log = 0;\n"
      "function step(k) { log = log * 31 + k; return 1; }\n"
      "function A() { step(1); if (log > 0) { wait(); step(2); } wait(); step(3); return 1; }\n"
      "function B() { var i = 0; while (i < 3) { i++; if (i == 2) { wait(); step(10 + i); } else { step(20 + i); } }"
      " wait(); return i; }\n"
      "function C() { if (1) { step(5); E(); step(6); } step(7); return 1; }\n"
      "function E() { var e = 40; if (e == 40) { wait(); step(e); } wait(); step(9); return 1; }\n"
      "function D() { var s = 0; for (var j = 0; j < 2; j++) { if (j == 1) { wait(); } else { step(50); }"
      " s = s + E(); } step(s); return s; }\n";
  const char* const names[] = {"A", "B", "C", "D", "E"};
  for (u32 seed : {1u, 7u, 42u, 1234u}) {
    Twin kept(source);
    std::unique_ptr<Twin> saved = std::make_unique<Twin>(source);
    u32 state = seed;
    for (u32 step = 0; step < 150; ++step) {
      state = state * 1103515245u + 12345u;
      const char* name = names[(state >> 16) % 5];
      const bool resume = ((state >> 8) & 7) != 0;  // mostly resumes, sometimes a restart
      const i32 expected = kept.Call(name, resume);
      ASSERT_EQ(saved->Call(name, resume), expected) << "seed " << seed << " step " << step << " " << name;
      ASSERT_EQ(saved->Log(), kept.Log()) << "seed " << seed << " step " << step;
      saved = SaveAndReload(*saved, source);
      ASSERT_FALSE(::testing::Test::HasFailure()) << "seed " << seed << " step " << step;
      for (const char* n : names) {
        ASSERT_EQ(ScriptIsFunctionRunning(saved->engine, saved->instance, n),
                  ScriptIsFunctionRunning(kept.engine, kept.instance, n))
            << "seed " << seed << " step " << step << " " << n;
      }
    }
  }
}

// Buffers written before owners were put first (a block listed before the frame whose slots it
// shares) still load.
TEST(SavedFrames, ABlockListedBeforeItsOwnerLoads) {
  const std::string source = "export var log = 0;\nfunction C() { var c = 2; if (c == 2) { wait(); log = c; } return 1; }\n";
  Twin twin(source);
  ASSERT_EQ(twin.Call("C", false), SCRIPT_SUSPEND);
  std::vector<u8> frames = twin.Take(ScriptSaveFrames);
  // Swap the two frame records (body 0, block 1) and renumber every frame id in them.
  ASSERT_EQ(twin.instance->frames.count, 2u);
  // Record layout: the body's record ends where the block's id (1) starts, found after the
  // body's table; ids and links are rewritten by position.
  auto u32At = [&](size_t at) { return UtilsReadU32(frames.data() + at); };
  auto put = [&](std::vector<u8>& b, size_t at, u32 v) {
    for (u32 i = 0; i < 4; ++i) b[at + i] = static_cast<u8>(v >> (8 * i));
  };
  // The block's record is the tail: u32 id 1, call record, pc, instance, ancestors {2, -1, f},
  // has-block, block, shares, owner instance -1, owner frame 0, parent 0, child -1: 50 bytes.
  const size_t blockSize = 4 * 3 + 4 + 4 * 3 + 1 + 4 + 1 + 4 + 4 + 4 + 4;
  const size_t blockAt = frames.size() - blockSize;
  ASSERT_EQ(u32At(blockAt), 1u);
  std::vector<u8> body(frames.begin() + 4, frames.begin() + static_cast<long>(blockAt));
  std::vector<u8> block(frames.begin() + static_cast<long>(blockAt), frames.end());
  put(block, 0, 0);                    // the block becomes frame 0
  put(block, blockSize - 12, 1);       // its owner is frame 1
  put(block, blockSize - 8, 1);        // its parent is frame 1
  put(body, 0, 1);                     // the body becomes frame 1
  put(body, body.size() - 4, 0);       // its child is frame 0
  std::vector<u8> swapped(frames.begin(), frames.begin() + 4);
  swapped.insert(swapped.end(), block.begin(), block.end());
  swapped.insert(swapped.end(), body.begin(), body.end());
  Twin fresh(source);
  ASSERT_EQ(ScriptLoadFrames(fresh.engine, fresh.instance, swapped.data(), static_cast<u32>(swapped.size())), 0);
  EXPECT_EQ(fresh.Call("C", true), 0);
  EXPECT_EQ(fresh.Log(), 2u);
}

}  // namespace
