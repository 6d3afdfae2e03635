#include "Kest/ScriptSavedState.h"

#include "ScriptFixture.h"

namespace {

const char kProgram[] =
    "export var count = 0; export var name = \"start\"; export var empty = \"\"; export var ratio = 0.5;\n"
    "function g(tag) { var local = tag + \"!\"; wait(); name = name + local; return 3; }\n"
    "function f(n) { var i = 0; while (i < n) { i++; if (i == 2) { count = count + g(\"x\"); } } return i; }\n";

class SavedState : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    m_wait.answer = SCRIPT_SUSPEND;
    ASSERT_EQ(m_wait.Register(m_pEngine, m_pInstance, "wait", 0), 0);
    Load(kProgram);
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
  ASSERT_EQ(ScriptCallFunction(m_pEngine, m_pInstance, "f", false, 5, args, 0x20000011), SCRIPT_SUSPEND);
  const std::vector<u8> globals = Save(ScriptSaveGlobals);
  const std::vector<u8> frames = Save(ScriptSaveFrames);

  ScriptInstanceDestroy(m_pEngine, m_pInstance);
  m_pInstance = ScriptInstanceCreate(m_pEngine, nullptr);
  HostProbe wait;
  wait.answer = SCRIPT_DONE;
  ASSERT_EQ(wait.Register(m_pEngine, m_pInstance, "wait", 0), 0);
  Load(kProgram);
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
  ASSERT_EQ(ScriptCallFunction(m_pEngine, m_pInstance, "f", false, 0, args, 0x20000011), 0);
  const std::vector<u8> frames = Save(ScriptSaveFrames);
  ASSERT_GE(frames.size(), 4u);
  EXPECT_EQ(frames[0], m_pInstance->frames.count);
  ASSERT_EQ(ScriptLoadFrames(m_pEngine, m_pInstance, frames.data(), static_cast<u32>(frames.size())), 0);
  EXPECT_FALSE(ScriptIsFunctionRunning(m_pEngine, m_pInstance, "f"));
  EXPECT_EQ(ScriptCallFunction(m_pEngine, m_pInstance, "f", false, 0, args, 0x20000011), 0);
}

// Truncated or damaged buffers are refused (or read safely) and a refusal changes nothing.
TEST_F(SavedState, DamagedBuffersNeverCrash) {
  ScriptWord args[2] = {0, 4};
  ASSERT_EQ(ScriptCallFunction(m_pEngine, m_pInstance, "f", false, 0, args, 0x20000011), SCRIPT_SUSPEND);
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

}  // namespace
