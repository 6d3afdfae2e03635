#include "ScriptFixture.h"

#include <thread>
#include <utility>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KEST_TEST_POISON 1
#include <sanitizer/asan_interface.h>
#endif
#endif

namespace {

using Engine = ScriptFixture;

TEST_F(Engine, DestroyedInstancePositionIsReused) {
  ScriptInstance* second = ScriptInstanceCreate(m_pEngine, nullptr);
  ScriptInstance* third = ScriptInstanceCreate(m_pEngine, nullptr);
  ASSERT_TRUE(second && third);
  EXPECT_EQ(ScriptInstanceDestroy(m_pEngine, second), 0);
  EXPECT_EQ(ScriptInstanceDestroy(m_pEngine, second), ERR_FAILED);
  ScriptInstance* again = ScriptInstanceCreate(m_pEngine, nullptr);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->index, 1u);
  EXPECT_EQ(m_pEngine->instances.count, 3u);
}

TEST_F(Engine, ResetKeepsOrDropsHostFunctions) {
  HostProbe probe;
  ASSERT_EQ(probe.Register(m_pEngine, m_pInstance, "h", 0), 0);
  Load("var x = 1; function f() { return h(); }");
  ScriptInstanceReset(m_pEngine, m_pInstance, false);
  EXPECT_EQ(m_pInstance->state, 0u);
  EXPECT_EQ(m_pInstance->hosts.count, 1u);
  EXPECT_EQ(m_pInstance->root.functions.count, 0u);
  EXPECT_EQ(m_pInstance->globals.slots.count, 0u);
  ScriptInstanceReset(m_pEngine, m_pInstance, true);
  EXPECT_EQ(m_pInstance->hosts.count, 0u);
}

TEST_F(Engine, LastErrorNeedsRoomForTheWholeText) {
  EXPECT_EQ(Compile("}"), SCRIPT_ERR_SYNTAX);
  wchar small[8] = u"garbage";
  EXPECT_EQ(ScriptGetLastError(m_pEngine, small, 8), SCRIPT_ERR_SYNTAX);
  EXPECT_EQ(small[0], 0);
  EXPECT_EQ(Error(), "ERROR LINE 01: The '}' command are too many");
}

TEST_F(Engine, GlobalsOfTheHostFollowExportAndType) {
  Load("export var n = 3; export var f = 1.5; export var s = \"a\"; var hidden = 1;");
  EXPECT_EQ(ScriptSetGlobalFloat(m_pEngine, m_pInstance, "n", 2.0f), SCRIPT_ERR_TYPE);
  EXPECT_EQ(GlobalLong("n"), 3u);
  u32 value;
  EXPECT_EQ(ScriptGetGlobalLong(m_pEngine, m_pInstance, "hidden", &value), SCRIPT_ERR_NO_VARIABLE);
  EXPECT_EQ(ScriptSetGlobalLong(m_pEngine, m_pInstance, "n", 9), 0);
  EXPECT_EQ(ScriptSetGlobalString(m_pEngine, m_pInstance, "s", "changed"), 0);
  EXPECT_EQ(ScriptSetGlobalFloat(m_pEngine, m_pInstance, "f", 4.25f), 0);
  EXPECT_EQ(GlobalLong("n"), 9u);
  EXPECT_EQ(GlobalString("s"), "changed");
  EXPECT_FLOAT_EQ(GlobalFloat("f"), 4.25f);
}

// A child instance sees what its parent exports: variables and functions.
TEST_F(Engine, ChildSeesTheParentsExports) {
  Load("export var score = 10; export function bonus(n) { score = score + n; return score; }");
  ScriptInstance* child = ScriptInstanceCreate(m_pEngine, m_pInstance);
  ASSERT_NE(child, nullptr);
  Load("var mine = 0; function f() { mine = bonus(5) + score; score = score + 1; return mine; }", child);
  ASSERT_EQ(ScriptLink(m_pEngine, child), 0) << Error();
  u32 result;
  ASSERT_EQ(CallLong("f", &result, child), 0) << Error();
  EXPECT_EQ(result, 30u);
  EXPECT_EQ(GlobalLong("score"), 16u);
  u32 through = 0;
  EXPECT_EQ(ScriptGetGlobalLong(m_pEngine, child, "score", &through), 0);
  EXPECT_EQ(through, 16u);
}

// A child's calls of a parent's function, made over and over in a loop, reach the function
// the parent holds now: compiling the parent again replaces it (its records freed), whatever
// the shape of either body.
TEST_F(Engine, ChildCallsFollowTheParentsNewCode) {
  struct Case {
    const char* before;
    const char* after;
    u32 expected;
  };
  const Case cases[] = {
      {"return n + 1;", "return n + 2;", 100},
      {"if (n > 1000) return 0; return n + 1;", "var t = n; while (t > 3) { t = t - 3; } return n + 2;", 100},
      {"var t = n; for (var k = 0; k < 2; k++) { t = t + 1; } return t - 1;", "if (n > 1000) return 0; return n + 3;",
       150},
  };
  const std::string run = "function run() { var s = 0; for (var i = 0; i < 50; i++) { s = step(s); } return s; }";
  for (const Case& c : cases) {
    Load(std::string("export function step(n) { ") + c.before + " }");
    ScriptInstance* child = ScriptInstanceCreate(m_pEngine, m_pInstance);
    ASSERT_NE(child, nullptr);
    Load(run, child);
    ASSERT_EQ(ScriptLink(m_pEngine, child), 0) << Error();
    u32 result = 0;
    for (u32 i = 0; i < 2; ++i) {
      ASSERT_EQ(CallLong("run", &result, child), 0) << Error();
      EXPECT_EQ(result, 50u) << c.before;
    }
    Load(std::string("export function step(n) { ") + c.after + " }");
    ASSERT_EQ(CallLong("run", &result, child), 0) << Error();
    EXPECT_EQ(result, c.expected) << c.after;
    ScriptInstanceDestroy(m_pEngine, child);
  }
}

TEST_F(Engine, LinkReportsWhatNoParentOffers) {
  ScriptInstance* child = ScriptInstanceCreate(m_pEngine, m_pInstance);
  Load("export var a = 1;");
  ASSERT_EQ(Compile("function f() {\n return nowhere(); }", child), 0) << Error();
  EXPECT_EQ(ScriptLink(m_pEngine, child), SCRIPT_ERR_NO_FUNCTION);
  EXPECT_EQ(Error(), "ERROR LINE 02: The specified function is missing: \"nowhere\"");
}

// Resetting a parent releases the child's frames that run the parent's functions.
TEST_F(Engine, ResetOfAParentReleasesForeignFrames) {
  HostProbe wait;
  wait.answer = SCRIPT_SUSPEND;
  ASSERT_EQ(wait.Register(m_pEngine, m_pInstance, "wait", 0), 0);
  Load("export function pause() { wait(); return 1; }");
  ScriptInstance* child = ScriptInstanceCreate(m_pEngine, m_pInstance);
  Load("function f() { pause(); return 1; }", child);
  EXPECT_EQ(Call("f", false, child), SCRIPT_SUSPEND);
  ASSERT_EQ(Compile("var other = 1;"), 0);
  EXPECT_FALSE(ScriptIsFunctionRunning(m_pEngine, child, "f"));
  EXPECT_EQ(Call("f", true, child), ERR_FAILED) << "the parent no longer exports pause";
  ScriptInstanceDestroy(m_pEngine, m_pInstance);
  m_pInstance = ScriptInstanceCreate(m_pEngine, nullptr);
  EXPECT_EQ(child->parent, nullptr);
}

}  // namespace

// The call-slot test that reads a variable's name once answers as the full name test does.
TEST(SlotNames, CallSlotAgreesWithTheNameTest) {
  const char* const names[] = {"_f_0_", "_f_1_", "_f_10_", "_f_01_", "__0_", "_0_", "_12_", "_f2_3_", "_a_1_2_",
                               "_f_4294967295_", "_f_4294967296_", "_f_00000000001_", "_f_", "f_0_", "_f_0", ""};
  const char* const functions[] = {"f", "", "f2", "a_1", "a", "g"};
  const u32 numbers[] = {0, 1, 2, 3, 10, 4294967295u};
  for (const char* name : names) {
    ScriptVariable variable{};
    variable.name = const_cast<char*>(name);
    variable.nameHash = ScriptHashName(name);
    for (const char* function : functions) {
      for (u32 number : numbers) {
        EXPECT_EQ(ScriptIsCallSlot(&variable, function, number), ScriptIsSlotName(name, variable.nameHash, function, number))
            << name << " " << function << " " << number;
      }
    }
  }
}

// Freed string blocks handed out again take only the texts they have room for (a longer one
// written in a short block would overrun it), and the blocks a thread keeps are released when
// it ends (the leak check sees any that are not). A kept block reads as freed to the address
// checker until it is handed out again.
TEST(StringBlocks, FreedBlocksServeOnlyTextsThatFit) {
  const std::string text(2 * SCRIPT_STRING_ROOM_MIN + 1, 'k');
  const u32 lengths[] = {0, 1, SCRIPT_STRING_ROOM_MIN - 1, SCRIPT_STRING_ROOM_MIN, 2 * SCRIPT_STRING_ROOM_MIN};
  auto churn = [&] {
    std::vector<std::pair<char*, u32>> live;
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < 40; ++i) {
        for (u32 length : lengths) live.emplace_back(ScriptNewString(text.c_str(), length), length);
      }
      for (auto& [block, length] : live) {
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(std::string(block), text.substr(0, length));
        // The whole block the length promises is the slot's to write.
        std::memset(block, 'w', ScriptStringRoom(length));
        ScriptFreeString(block, length);
      }
      live.clear();
    }
    ScriptFreeString(nullptr, 0);
  };
  churn();
  std::thread other(churn);
  other.join();
#ifdef KEST_TEST_POISON
  char* kept = ScriptNewString("a", 1);
  ScriptFreeString(kept, 1);
  EXPECT_TRUE(__asan_address_is_poisoned(kept));
  char* again = ScriptNewString("b", 1);
  EXPECT_EQ(again, kept);
  EXPECT_FALSE(__asan_address_is_poisoned(again + SCRIPT_STRING_ROOM_MIN - 1));
  ScriptFreeString(again, 1);
#endif
}
