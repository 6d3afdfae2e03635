// The score monitor: records per scene, the two script functions, the limits and their
// callback, the text of each kind (with saturated numbers), the monitor item key and the saved
// state with its checks.
#include <cfloat>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Interfaces/ObjectsInterfaceMonitor.h"
#include "Kest/ScriptHost.h"
#include "Kest/ScriptRecords.h"
#include "Kest/ScriptStatus.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "Seekwell/ObjectsFixture.h"
#include "Seekwell/Objects/ExtraDimTextFixture.h"
#include "World/SharedInfosEx.h"
#include "World/SeekwellWorld.h"
#include "Seekwell/ChunkFile.h"

namespace {

// A scene whose script functions are noted ("function monitor event") and answer `answer`.
class NotingScene : public TestObject {
 public:
  using TestObject::TestObject;
  i32 CallScriptFunction(const char* name, u32 context, u8 resume, ScriptWord* args, u32 typeWord) override {
    EXPECT_EQ(context, 0x0FFFFFDFu);
    EXPECT_EQ(resume, 1);
    EXPECT_EQ(typeWord, 0x30000441u);
    EXPECT_EQ(args[0], ScriptWord{0});
    calls.push_back(std::string(name) + " " + ScriptWordString(args[1]) + " " + ScriptWordString(args[2]));
    if (inside) inside();
    return answer;
  }
  std::vector<std::string> calls;
  i32 answer = 0;
  std::function<void()> inside;  // what the callback does
};

// The word a script passes for a float argument: its bits.
ScriptWord ScriptFloatWord(f32 value) {
  u32 bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return ScriptWord{bits};
}

std::string MonitorNarrow(const wchar* text) {
  std::string out;
  for (; *text; ++text) out += static_cast<char>(*text);
  return out;
}

// Object 0 is the monitor "score" (items item0..item2), objects 1 and 2 are scenes.
class MonitorTest : public ObjectsFixtureOf<CSeekwellWorld> {
 protected:
  void SetUp() override {
    ObjectsFixtureOf<CSeekwellWorld>::SetUp();
    std::vector<PackerEntry> files;
    const char* names[] = {"score", "hall", "desk"};
    for (u32 i = 0; i < 3; ++i) {
      for (PackerEntry& file : ObjectFiles(i, SimpleObject(3, names[i]))) files.push_back(std::move(file));
    }
    UsePacker(std::move(files));
    manager.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(3, sizeof(CObjectsBase*)));
    ASSERT_NE(manager.m_ppObjects, nullptr);
    manager.m_nObjectCount = 3;
    monitor = MakeMonitor();
    manager.m_ppObjects[0] = monitor;
    for (u32 i = 1; i < 3; ++i) {
      objects.push_back(std::make_unique<NotingScene>(s, i, kTestLevelType));
      scenes[i] = static_cast<NotingScene*>(objects.back().get());
      ASSERT_EQ(scenes[i]->Load(), 0);
      ASSERT_EQ(ReadElementFile(scenes[i], i), 0);
      manager.m_ppObjects[i] = scenes[i];
    }
    ASSERT_EQ(manager.BuildNameIndex(), 0);
    world.m_pObjectsManager = &manager;
  }
  void TearDown() override {
    for (u32 i = 0; i < manager.m_nObjectCount; ++i) manager.m_ppObjects[i] = nullptr;  // the fixture's own
    manager.Release();
    world.m_pObjectsManager = nullptr;
    world.m_pFont = nullptr;  // a test's own
    ObjectsFixtureOf<CSeekwellWorld>::TearDown();
  }
  CObjectsInterfaceMonitor* MakeMonitor() {
    objects.push_back(std::make_unique<CObjectsInterfaceMonitor>(s, 0, 0));
    auto* made = static_cast<CObjectsInterfaceMonitor*>(objects.back().get());
    EXPECT_EQ(made->m_nType, 261u);
    EXPECT_EQ(made->Load(), 0);
    EXPECT_EQ(ReadElementFile(made, 0), 0);
    made->m_bModelLoaded = 1;
    return made;
  }
  // A script call of `function` by `caller` with text arguments (a float third for the update).
  i32 Call(u32 caller, bool update, const char* command, const char* value, f32 number = 0.0f) {
    ScriptWord words[SCRIPT_HOST_ARGS_MAX] = {ScriptWordFromString("score"), ScriptWordFromString(command),
                                              update ? ScriptFloatWord(number) : ScriptWordFromString(value)};
    ScriptHostCall call{};
    call.args = words;
    call.argCount = 3;
    return update ? scenes[caller]->onMonitorUpdate(&call) : scenes[caller]->setMonitorParameters(&call);
  }
  i32 Set(u32 caller, const char* command, const char* value) { return Call(caller, false, command, value); }
  i32 Update(u32 caller, const char* command, f32 value) { return Call(caller, true, command, nullptr, value); }
  std::string Text(u32 caller) {
    MonitorRecord* record = monitor->GetRecord(caller);
    return record ? MonitorNarrow(record->m_szText) : "(none)";
  }
  static std::vector<u8> Save(CObjectsBase* object) {
    return SavedObjectFile(object);
  }
  static i32 Load(CObjectsBase* object, const std::vector<u8>& file) {
    return LoadObjectFile(object, file);
  }

  CObjectsManager manager{world.m_pSharedInfos};
  CObjectsInterfaceMonitor* monitor = nullptr;
  NotingScene* scenes[3] = {};
};

// The counting example: 3/10, 6/10, 9/10, then 12 is clamped to 10 and the scene hears of it;
// the callback fires again while the score stays at the limit.
TEST_F(MonitorTest, ScoreCountReachesItsLimit) {
  ASSERT_EQ(Set(1, "monitor_type", "score_count"), SCRIPT_DONE);
  ASSERT_EQ(Set(1, "set_score_to_win", "10"), SCRIPT_DONE);
  ASSERT_EQ(Set(1, "callback_events", "onScore"), SCRIPT_DONE);
  for (const char* expected : {"3/10", "6/10", "9/10"}) {
    EXPECT_EQ(Update(1, "add_score", 3.0f), SCRIPT_DONE);
    EXPECT_EQ(Text(1), expected);
  }
  EXPECT_TRUE(scenes[1]->calls.empty());
  EXPECT_EQ(Update(1, "add_score", 3.0f), SCRIPT_DONE);
  EXPECT_EQ(monitor->GetRecord(1)->m_fScore, 10.0f);
  EXPECT_EQ(Text(1), "10/10");
  EXPECT_EQ(Update(1, "add_score", 1.0f), SCRIPT_DONE);
  EXPECT_EQ(scenes[1]->calls, (std::vector<std::string>{"onScore score on_max_score_reached",
                                                        "onScore score on_max_score_reached"}));
}

// Each kind's text; the numbers saturate (the default score to win shows as the largest int
// instead of an undefined conversion); the lower limit clamps to the smallest normal float.
TEST_F(MonitorTest, TextsByKind) {
  const struct {
    const char* type;
    const char* toWin;  // null: the default
    const char* command;
    f32 value;
    const char* text;
    const char* event;  // null: no callback
  } cases[] = {
      {"score", nullptr, "set_score", 7.9f, "7", nullptr},
      {"score_multiply", nullptr, "set_score", 3.0f, "3x", nullptr},
      {"score_countdown", "10", "set_score", 4.0f, "6/10", nullptr},
      {"score_count", nullptr, "set_score", 5.0f, "5/2147483647", nullptr},
      {"score", nullptr, "set_score", 0.0f, "0", "on_min_score_reached"},
      {"score", nullptr, "set_score", -5.0f, "0", "on_min_score_reached"},
      {"score", nullptr, "set_score", 1e30f, "2147483647", nullptr},
      {"score_countdown", nullptr, "set_score", 2.0f, "2147483645/2147483647", nullptr},
      {"score_count", "1e300", "set_score", 5.0f, "5/2147483647", nullptr},
      {"score_count", "-1e300", "set_score", 5.0f, "-2147483648/-2147483648", "on_max_score_reached"},
      {"score_countdown", "-1e300", "add_score", -1e30f, "0/-2147483648", "on_max_score_reached"},
      {"score_count", "nan", "set_score", 5.0f, "5/0", nullptr},
      {"score", nullptr, "set_score", std::numeric_limits<f32>::quiet_NaN(), "0", nullptr},
      {"timer_count", nullptr, "set_score", 4.0f, "", nullptr},
      {"timer_countdown", nullptr, "set_score", -4.0f, "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.value));
    monitor->m_records.clear();
    scenes[2]->calls.clear();
    ASSERT_EQ(Set(2, "monitor_type", c.type), SCRIPT_DONE);
    ASSERT_EQ(Set(2, "callback_events", "cb"), SCRIPT_DONE);
    if (c.toWin) ASSERT_EQ(Set(2, "set_score_to_win", c.toWin), SCRIPT_DONE);
    EXPECT_EQ(Update(2, c.command, c.value), SCRIPT_DONE);
    EXPECT_EQ(Text(2), c.text);
    EXPECT_EQ(scenes[2]->calls,
              c.event ? std::vector<std::string>{std::string("cb score ") + c.event} : std::vector<std::string>{});
  }
  // "add_score" -5 from 2 reaches the lower limit too.
  ASSERT_EQ(Set(2, "monitor_type", "score"), SCRIPT_DONE);
  ASSERT_EQ(Update(2, "set_score", 2.0f), SCRIPT_DONE);
  ASSERT_EQ(Update(2, "add_score", -5.0f), SCRIPT_DONE);
  EXPECT_EQ(monitor->GetRecord(2)->m_fScore, FLT_MIN);
  EXPECT_EQ(Text(2), "0");
}

// Records are per scene; the refusals: unknown monitor, unknown type (kept), an update before
// any record, a failing callback (after the clamp), while timer and unknown commands pass.
TEST_F(MonitorTest, RecordsAndRefusals) {
  EXPECT_EQ(Update(1, "set_score", 1.0f), ERR_FAILED);  // no table yet
  EXPECT_EQ(Update(1, "start_timer", 1.0f), ERR_FAILED);
  ASSERT_EQ(Set(1, "monitor_type", "score"), SCRIPT_DONE);
  EXPECT_EQ(Set(1, "monitor_type", "scores"), ERR_FAILED);
  EXPECT_EQ(monitor->GetRecord(1)->m_nMonitorType, u32{MONITOR_TYPE_SCORE});
  EXPECT_EQ(Set(1, "whatever", "1"), SCRIPT_DONE);
  EXPECT_EQ(Update(2, "set_score", 1.0f), ERR_FAILED);  // the other scene has no record
  for (const char* command : {"set_timer", "start_timer", "stop_timer", "pause_timer", "other"}) {
    EXPECT_EQ(Update(2, command, 1.0f), SCRIPT_DONE) << command;
  }
  EXPECT_EQ(monitor->GetRecord(2), nullptr);
  EXPECT_EQ(Update(1, "set_score", 4.0f), SCRIPT_DONE);
  EXPECT_EQ(Text(1), "4");

  ScriptWord words[SCRIPT_HOST_ARGS_MAX] = {ScriptWordFromString("hall"), ScriptWordFromString("monitor_type"),
                                            ScriptWordFromString("score")};
  ScriptHostCall call{};
  call.args = words;
  call.argCount = 3;
  EXPECT_EQ(scenes[1]->setMonitorParameters(&call), ERR_FAILED);  // "hall" is no monitor
  monitor->m_bModelLoaded = 0;
  EXPECT_EQ(Set(1, "monitor_type", "score"), ERR_FAILED);
  monitor->m_bModelLoaded = 1;

  ASSERT_EQ(Set(1, "callback_events", "cb"), SCRIPT_DONE);
  ASSERT_EQ(Set(1, "set_score_to_win", "5"), SCRIPT_DONE);
  scenes[1]->answer = ERR_FAILED;
  EXPECT_EQ(Update(1, "add_score", 3.0f), ERR_FAILED);
  EXPECT_EQ(Text(1), "5");
  scenes[1]->answer = SCRIPT_SUSPEND;
  EXPECT_EQ(Update(1, "add_score", 3.0f), SCRIPT_DONE);
}

// "monitor_item_name" names an element; an unknown one is refused; other keys are ignored;
// the extra render is not handled.
TEST_F(MonitorTest, MonitorItemKey) {
  auto setParameter = [&](const char* key, const char* value) {
    return CallHostFunction(monitor, &CObjectsBase::setObjectParameters, {key, value});
  };
  EXPECT_EQ(monitor->CheckParameters(), ERR_FAILED);
  EXPECT_EQ(setParameter("monitor_item_name", "item2"), SCRIPT_DONE);
  EXPECT_EQ(monitor->m_nMonitorItem, 2);
  EXPECT_EQ(monitor->CheckParameters(), 0);
  EXPECT_EQ(setParameter("monitor_item_name", "lid"), ERR_FAILED);
  EXPECT_EQ(monitor->m_nMonitorItem, 2);
  EXPECT_EQ(setParameter("font", "x"), SCRIPT_DONE);
  // The monitor has no render switch of its own.
  ScriptWord words[SCRIPT_HOST_ARGS_MAX] = {ScriptWordFromString("shadow"), 1};
  ScriptHostCall call{};
  call.args = words;
  call.argCount = 2;
  EXPECT_EQ(monitor->setObjectExtraRender(&call), SCRIPT_DONE_NOVALUE);
}

// The records come back with the state; a damaged state is refused and the monitor keeps what
// it had: an item it lacks, a table larger than the objects manager's, an unknown type.
TEST_F(MonitorTest, SavedState) {
  ASSERT_EQ(Set(2, "monitor_type", "score_count"), SCRIPT_DONE);
  ASSERT_EQ(Set(2, "set_score_to_win", "10"), SCRIPT_DONE);
  ASSERT_EQ(Set(2, "callback_events", "cb"), SCRIPT_DONE);
  ASSERT_EQ(Update(2, "set_score", 6.0f), SCRIPT_DONE);
  monitor->m_nMonitorItem = 1;
  const std::vector<u8> file = Save(monitor);

  CObjectsInterfaceMonitor* restored = MakeMonitor();
  ASSERT_EQ(Load(restored, file), 0);
  EXPECT_EQ(restored->m_nMonitorItem, 1);
  ASSERT_EQ(restored->m_records.size(), 3u);
  EXPECT_EQ(restored->GetRecord(1), nullptr);
  MonitorRecord* record = restored->GetRecord(2);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->m_fScore, 6.0f);
  EXPECT_EQ(record->m_fScoreToWin, 10.0f);
  EXPECT_EQ(record->m_fScoreToLose, FLT_MIN);
  EXPECT_EQ(record->m_strCallback, "cb");
  EXPECT_EQ(record->m_nMonitorType, u32{MONITOR_TYPE_SCORE_COUNT});
  EXPECT_EQ(MonitorNarrow(record->m_szText), "6/10");
  EXPECT_EQ(Save(restored), file);

  // The fields after the base state: item, size, then slot 0 (absent), 1 (absent), 2.
  u32 dataLength = 0;
  std::memcpy(&dataLength, file.data() + 16, 4);
  const size_t end = UTILS_CHUNK_HEADER_SIZE + dataLength;
  const size_t typeAt = end - 2 * MONITOR_TEXT_UNITS - 4;
  // Record 2: 3 floats, the callback record (length word and "cb"), type, text.
  const size_t itemAt = typeAt - 4 - 2 - 4 - 12 - 1 - 1 - 1 - 4 - 4;
  const struct {
    const char* name;
    size_t at;
    u32 word;
  } damaged[] = {
      {"item past the elements", itemAt, 3},
      {"item below -1", itemAt, 0xFFFFFFFE},
      {"table larger than the objects", itemAt + 4, 4},
      {"huge table", itemAt + 4, 0xFFFFFFFF},
      {"unknown type", typeAt, 7},
  };
  for (const auto& c : damaged) {
    SCOPED_TRACE(c.name);
    std::vector<u8> bad = file;
    std::memcpy(bad.data() + c.at, &c.word, 4);
    EXPECT_EQ(Load(restored, bad), ERR_FAILED);
    EXPECT_EQ(restored->m_nMonitorItem, 1);
    EXPECT_EQ(MonitorNarrow(restored->GetRecord(2)->m_szText), "6/10");
  }
  // An unterminated text is cut at its last unit.
  std::vector<u8> full = file;
  for (u32 i = 0; i < MONITOR_TEXT_UNITS; ++i) full[end - 2 * MONITOR_TEXT_UNITS + 2 * i] = '7';
  ASSERT_EQ(Load(restored, full), 0);
  EXPECT_EQ(MonitorNarrow(restored->GetRecord(2)->m_szText), std::string(MONITOR_TEXT_UNITS - 1, '7'));
  // A short state.
  std::vector<u8> shortFile = file;
  const u32 shorter = dataLength - 2;
  std::memcpy(shortFile.data() + 16, &shorter, 4);
  shortFile.resize(shortFile.size() - 2);
  EXPECT_EQ(Load(restored, shortFile), ERR_FAILED);
}

// The text's place in a box from (10, 20) to (110, 70) for a text 40 x 10, by alignment code.
TEST(MonitorPlacement, ByAlignmentCode) {
  const f32 box[4] = {10.0f, 20.0f, 110.0f, 70.0f};
  const struct {
    u32 align;
    f32 x, y;
  } cases[] = {{0, 10, 20}, {1, 40, 20}, {2, 40, 20}, {3, 40, 40}, {4, 40, 40}, {5, 70, 20}, {6, 10, 20}, {99, 10, 20}};
  for (const auto& c : cases) {
    f32 x = -1.0f, y = -1.0f;
    PlaceMonitorText(c.align, box, 40.0f, 10.0f, &x, &y);
    EXPECT_EQ(x, c.x) << c.align;
    EXPECT_EQ(y, c.y) << c.align;
  }
}

// Only the monitor item gets a text, only that of the current level's record, and only once
// the record has one; it is drawn at the monitor size times the text scale, in the item's own
// text colour under its alpha.
TEST_F(MonitorTest, DrawsTheCurrentLevelsText) {
  MonoFont font(s);
  world.m_pFont = &font;
  ex->m_fonts.monitorSize = {10.0f, 20.0f};
  ex->m_fTextScale = 2.0f;
  ex->m_fScaleX = ex->m_fScaleY = 1.0f;
  monitor->m_nMonitorItem = 1;
  ElementInfo* e = monitor->GetElement(1);
  e->m_nTextColor = 0x12345678;
  e->m_nDrawnAlpha = 0x80;
  e->m_nTextAlign = 0;

  EXPECT_EQ(monitor->DrawElement(1), ERR_FAILED);  // no table yet
  monitor->DrawMonitorText(1);
  ASSERT_EQ(Set(1, "monitor_type", "score"), SCRIPT_DONE);
  ASSERT_EQ(Set(2, "monitor_type", "score"), SCRIPT_DONE);
  manager.m_pCurrentLevel = scenes[1];
  monitor->DrawMonitorText(1);  // the record's text is still empty
  ASSERT_EQ(Update(2, "set_score", 9.0f), SCRIPT_DONE);
  monitor->DrawMonitorText(1);  // another scene's record
  EXPECT_TRUE(font.drawn.empty());
  ASSERT_EQ(Update(1, "set_score", 4.0f), SCRIPT_DONE);
  monitor->DrawMonitorText(0);  // not the monitor item
  EXPECT_TRUE(font.drawn.empty());
  monitor->DrawMonitorText(1);
  ASSERT_EQ(font.drawn.size(), 1u);
  f32 box[4];
  monitor->MonitorBox(1, box);
  EXPECT_EQ(font.drawn[0].text, u"4");
  EXPECT_EQ(font.drawn[0].x, box[0]);
  EXPECT_EQ(font.drawn[0].y, box[1]);
  EXPECT_EQ(font.drawn[0].flags, 0u);
  EXPECT_EQ(font.drawn[0].colour, 0x80345678u);
  EXPECT_EQ(font.drawn[0].size, 20.0f);
  EXPECT_EQ(font.drawn[0].lineHeight, 40.0f);
  manager.m_pCurrentLevel = nullptr;
  world.m_pFont = nullptr;
}

// The box is the hit rectangle when the item has one, else its rectangle where it is; both less
// the pivot and brought to the screen through the plate's view (the interface's scale), not
// through the screen's scale of each axis, which differ on a screen of another shape.
TEST_F(MonitorTest, MonitorItemBox) {
  const f32 uiScale[2] = {ex->m_mUiScale[0], ex->m_mUiScale[5]};
  ex->m_mUiScale[0] = ex->m_mUiScale[5] = 1.0f;
  ElementInfo* e = monitor->GetElement(1);
  e->m_vPivot[0] = e->m_vPivot[1] = 0.0f;
  e->m_nHitRect = -1;
  f32 plain[4];
  monitor->MonitorBox(1, plain);
  ex->m_mUiScale[0] = 2.0f, ex->m_mUiScale[5] = 3.0f;
  ex->m_fScaleX = ex->m_fScaleY = 0.5f;
  e->m_vPivot[0] = 5.0f, e->m_vPivot[1] = 7.0f;
  f32 box[4];
  monitor->MonitorBox(1, box);
  EXPECT_EQ(box[0], (plain[0] - 5.0f) * 2.0f);
  EXPECT_EQ(box[1], (plain[1] - 7.0f) * 3.0f);
  EXPECT_EQ(box[2], (plain[2] - 5.0f) * 2.0f);
  EXPECT_EQ(box[3], (plain[3] - 7.0f) * 3.0f);

  monitor->m_pRects = static_cast<HitRect*>(UTILS_CALLOC(1, sizeof(HitRect)));
  ASSERT_NE(monitor->m_pRects, nullptr);
  monitor->m_nRectCount = 1;
  monitor->m_pRects[0].m_fLeft = 10.0f, monitor->m_pRects[0].m_fTop = 20.0f;
  monitor->m_pRects[0].m_fRight = 110.0f, monitor->m_pRects[0].m_fBottom = 70.0f;
  e->m_nHitRect = 0;
  monitor->MonitorBox(1, box);
  EXPECT_EQ(box[0], 10.0f);
  EXPECT_EQ(box[1], 39.0f);
  EXPECT_EQ(box[2], 210.0f);
  EXPECT_EQ(box[3], 189.0f);
  ex->m_mUiScale[0] = uiScale[0], ex->m_mUiScale[5] = uiScale[1];
}

// A release forgets the item and every record; so does a reload of the items, with which a new
// game or chapter starts the scenes afresh: the score of the game before is not shown, and a
// scene updates its score only once it has set it up again.
TEST_F(MonitorTest, ReleaseAndReload) {
  ASSERT_EQ(Set(1, "monitor_type", "score_count"), SCRIPT_DONE);
  ASSERT_EQ(Set(1, "set_score_to_win", "70"), SCRIPT_DONE);
  ASSERT_EQ(Update(1, "set_score", 70.0f), SCRIPT_DONE);
  ASSERT_EQ(Text(1), "70/70");
  monitor->m_nMonitorItem = 2;
  monitor->ReloadElementInfos();
  monitor->m_bModelLoaded = 1;  // loaded again with the level
  EXPECT_EQ(monitor->m_nMonitorItem, -1);
  EXPECT_EQ(monitor->GetRecord(1), nullptr);
  EXPECT_EQ(Update(1, "add_score", 10.0f), ERR_FAILED);
  ASSERT_EQ(Set(1, "monitor_type", "score"), SCRIPT_DONE);
  monitor->m_nMonitorItem = 2;
  monitor->Release();
  EXPECT_EQ(monitor->m_nMonitorItem, -1);
  EXPECT_TRUE(monitor->m_records.empty());
}

// A callback that sets the score at the limit again from inside itself is not called again
// (it would recurse without end); the next change from outside calls it again.
TEST_F(MonitorTest, CallbackDoesNotRecurse) {
  ASSERT_EQ(Set(1, "monitor_type", "score"), SCRIPT_DONE);
  ASSERT_EQ(Set(1, "set_score_to_win", "3"), SCRIPT_DONE);
  ASSERT_EQ(Set(1, "callback_events", "cb"), SCRIPT_DONE);
  u32 nested = 0;
  scenes[1]->inside = [&] {
    ++nested;
    EXPECT_EQ(Update(1, "add_score", 1.0f), SCRIPT_DONE);
  };
  EXPECT_EQ(Update(1, "set_score", 5.0f), SCRIPT_DONE);
  EXPECT_EQ(nested, 1u);
  EXPECT_EQ(Text(1), "3");
  scenes[1]->inside = nullptr;
  EXPECT_EQ(Update(1, "add_score", 1.0f), SCRIPT_DONE);
  EXPECT_EQ(scenes[1]->calls.size(), 2u);
}

}  // namespace
