// The script functions of game objects: the registration table (its order is part of the
// compiled-script format), the forwarding through the virtual table, the rows that only accept
// their call or always fail, and the rows still waiting for their family.
#include <cstring>
#include <string>
#include <vector>

#include "Kest/ScriptEngine.h"
#include "Kest/ScriptHost.h"
#include "Kest/ScriptStatus.h"
#include "Objects/ObjectScriptFunctions.h"
#include "Interfaces/ObjectsInterface.h"
#include "Interfaces/ObjectsInterfaceMonitor.h"
#include "MiniGames/MiniGameLevels.h"
#include "Seekwell/ObjectsFixture.h"
#include "Script/ScriptBaseKest.h"
#include "SeekData/ScriptWriter.h"

namespace {

// The registration order, frozen: a compiled object script stays valid only while it holds.
const char* const kRegistrationOrder[104] = {
    "setItemsFade", "_setItemsFade", "setItemsShow", "_setItemsShow", "setItemsHide", "_setItemsHide",
    "setItemsInvert", "_setItemsInvert", "setItemsClickable", "_waitItemClicked", "setItemsClickableAndLoad",
    "setItemsDraggable", "setItemDraggable", "setItemDroppable", "_setItemDroppable", "setItemsRotable",
    "_waitItemTurned", "setItemsConsumed", "setItemsLocked", "setItemsUnlocked", "setItemsPosition",
    "_setItemsPosition", "_waitItemPosition", "isItemsPosition", "setItemsRotation", "_setItemsRotation",
    "_waitItemRotation", "setItemsScale", "_setItemsScale", "_waitItemScale", "setItemsAnimation",
    "_setItemsAnimation", "_waitItemAnimation", "setItemsAnimationRandom", "_waitForEvent", "onItemsClickFunction",
    "onItemsClickNull", "getItemsCount", "setItemGroup", "setItemsText", "setItemTextScore", "_setItemTextScore",
    "setItemsTextColor", "setItemsHintable", "setHintPopup", "pushTuto", "_pushTuto", "popTuto", "setGlobalInfos",
    "_onChapterLoad", "_onGameOver", "onObjectLoad", "_onObjectLoad", "setObjectsShow", "setObjectsHide",
    "setObjectsUnlock", "setObjectsLock", "setObjectsHideAndLock", "setObjectsShowAndUnlock", "setObjectsPosition",
    "_setObjectsPosition", "setObjectDependencies", "setScriptDependencies", "setObjectParameters",
    "getObjectParameters", "setObjectExtraRender", "setObjectLong", "setObjectFloat", "setObjectString",
    "getObjectLong", "getObjectFloat", "getObjectString", "setMusic", "setNullClickSound", "setDefaultClickSound",
    "setNegativeClickSound", "setItemsClickSound", "setSurroundSound", "playSound", "setCursor", "setMouseConfig",
    "onTimerFunction", "startObjective", "stopObjective", "putObjectiveToTop", "startSubObjective",
    "stopSubObjective", "putSubObjectiveToTop", "_showCurrentObjective", "_waitForVideo", "_waitForImage",
    "onItemsClickParticules", "addParticulesOnItems", "setMonitorParameters", "onMonitorUpdate", "_onToolbarList",
    "onAddInventoryItems", "_onAddInventoryItems", "onRemoveInventoryItems", "_onRemoveInventoryItems",
    "_waitForPopupText", "_waitForPopupMessage", "_waitForToolbox", "_waitSeconds"};

// The type word a declaration gives: one nibble per parameter, first lowest.
u32 WordOfSignature(const std::string& signature) {
  // Expects the form "int name(string a, float b)": the type is the text up to the first space, so
  // each parameter needs a name. That example gives 4 for the string and 2 shifted by four bits
  // for the float, together 0x24. A u32 has room for eight parameters.
  const size_t open = signature.find('(');
  u32 word = 0, shift = 0;
  // An empty parameter list stops at the closing bracket at once and gives the word 0.
  for (size_t at = open + 1; at < signature.size() && signature[at] != ')';) {
    const size_t end = signature.find_first_of(",)", at);
    const std::string type = signature.substr(at, signature.find(' ', at) - at);
    // int and bool share the nibble 1. A type outside the four known ones gives 0xF, so it shows
    // up as a mismatch in the comparison with the row.
    word |= (type == "int" || type == "bool" ? 1u : type == "float" ? 2u : type == "string" ? 4u : 0xFu) << shift;
    shift += 4;
    // Skips the comma and the one space after it; at the closing bracket it stays there, which
    // ends the loop.
    at = signature[end] == ',' ? end + 2 : end;
  }
  return word;
}

// Each row is checked three ways: its name against the frozen order, its signature against the
// name and result type, and its type word against the one worked out from the signature.
TEST(ObjectScriptFunctionTable, RowsKeepTheirOrderNamesAndTypeWords) {
  for (u32 i = 0; i < OBJECT_SCRIPT_FUNCTION_COUNT; ++i) {
    const ObjectScriptFunctionRow& row = kObjectScriptFunctions[i];
    EXPECT_STREQ(row.name, kRegistrationOrder[i]) << "row " << i + 1;
    const std::string signature = row.signature;
    // Two getters return something other than int. The trailing space belongs to the prefix
    // compared below.
    const std::string result = std::strcmp(row.name, "getObjectFloat") == 0    ? "float "
                               : std::strcmp(row.name, "getObjectString") == 0 ? "string "
                                                                               : "int ";
    // Searching backwards from position 0 can match at the very start and nowhere else, which
    // makes this a prefix test.
    EXPECT_EQ(signature.rfind(result + row.name + "(", 0), 0u) << signature;
    EXPECT_EQ(WordOfSignature(signature), row.typeWord) << signature;
  }
  // A few words as written down for the data makers.
  const std::pair<u32, u32> words[] = {{0, 0x44},        {11, 0x244},   {13, 0x44444}, {43, 0x14}, {45, 0x4442444},
                                       {49, 0x1},        {50, 0x0},     {66, 0x144},   {77, 0x22144}, {103, 0x2}};
  // These literals do not depend on the signatures, so a signature and its word changed together
  // are still noticed. Row 43, setItemsHintable, is 0x14: a string first, then an int.
  for (const auto& w : words) EXPECT_EQ(kObjectScriptFunctions[w.first].typeWord, w.second) << w.first;
}

// The base object as it is.
class PlainObject : public CObjectsBase {
 public:
  // Load builds its object from the shared infos and an index alone, so a class used with it needs
  // this two-argument constructor; RecordingObject inherits it.
  PlainObject(CSharedInfos* shared, u32 index) : CObjectsBase(shared, index, 0) { m_nType = kTestLevelType; }
};

// An object that reports which of its script functions ran, with what.
class RecordingObject : public PlainObject {
 public:
  using PlainObject::PlainObject;
  // Each override notes its name and the arguments it read, so the test can compare both the order
  // of the calls and the values that arrived.
  i32 setItemsFade(ScriptHostCall* call) override {
    calls.push_back(std::string("setItemsFade ") + ScriptArgString(call, 0) + " " + ScriptArgString(call, 1));
    return SCRIPT_DONE_NOVALUE;
  }
  i32 setObjectExtraRender(ScriptHostCall* call) override {
    calls.push_back(std::string("setObjectExtraRender ") + ScriptArgString(call, 0) + " " + ScriptArgString(call, 1));
    return SCRIPT_DONE_NOVALUE;
  }
  // Notes the second and third arguments and leaves out the object's name, so "room", "count", 41
  // is recorded as "setObjectLong count 41".
  i32 setObjectLong(ScriptHostCall* call) override {
    calls.push_back(std::string("setObjectLong ") + ScriptArgString(call, 1) + " " +
                    std::to_string(ScriptArgLong(call, 2)));
    // 7 differs from the 41 passed in, so finding 7 in the script's variable shows that the stored
    // result came back, not an argument.
    ScriptSetResultLong(call, 7);
    return SCRIPT_DONE;
  }
  i32 _waitSeconds(ScriptHostCall* call) override {
    // std::to_string writes a float with six decimals, so 1.5 is recorded as "_waitSeconds
    // 1.500000".
    calls.push_back("_waitSeconds " + std::to_string(ScriptArgFloat(call, 0)));
    return SCRIPT_DONE_NOVALUE;
  }
  std::vector<std::string> calls;
};

// Load gives an object the script below as source or compiled, a test calls one of the script's
// functions by name, and Global reads back what the script left in its exported variables.
class ObjectScriptFunctions : public ObjectsFixture {
 protected:
  // The variables are exported so that Global can find them by name. calls() exercises the
  // overrides of RecordingObject, answers() counts which calls read as true on the base object,
  // and fails() makes a call that is refused.
  static constexpr const char* kScript =
      "export var r = 0; export var yes = 0; export var no = 0;\n"
      "function calls() {\n"
      "  setItemsFade(\"a,b\", \"fade_show\");\n"
      "  setObjectExtraRender(\"abuse\", \"on\");\n"
      "  r = setObjectLong(\"room\", \"count\", 41);\n"
      "  _waitSeconds(1.5);\n"
      "  return 1;\n"
      "}\n"
      // A done answer without a stored value reads as 1; no value at all reads as 0.
      "function answers() {\n"
      "  if (setGlobalInfos(\"a\", \"b\")) yes = yes + 1;\n"
      "  if (setCursor(\"arrow\")) yes = yes + 1;\n"
      "  if (_waitItemPosition(\"item0\", \"default\")) yes = yes + 1;\n"
      "  if (_waitItemAnimation(\"item0\", \"idle\")) yes = yes + 1;\n"
      "  if (_setItemTextScore(\"item0\", \"add_score\", 1.0, 2.0)) yes = yes + 1;\n"
      "  if (onItemsClickParticules(\"item0\", \"a\", \"b\")) yes = yes + 1;\n"
      "  if (setObjectExtraRender(\"abuse\", \"on\")) no = no + 1;\n"
      "  return 1;\n"
      "}\n"
      "function fails() { setItemsRotation(\"item0\", \"default\", \"linear\", 1.0); return 1; }\n";

  // A loaded object of class T with kScript, compiled by the data tool when compiled is set.
  template <class T>
  T* Load(bool compiled) {
    std::string script = kScript;
    // The compiled bytes replace the source under the same file name, so both forms are loaded
    // through the same path and must behave alike.
    if (compiled) {
      Bytes bytes;
      ScriptSummary summary;
      std::string diagnostic;
      EXPECT_TRUE(CompileScript(kScript, "function main() { }\n", ScriptHolderKind::Object, true, &bytes, &summary,
                                &diagnostic))
          << diagnostic;
      // The string is just a byte container here; assigning from a range keeps zero bytes that a C
      // string would end at.
      script.assign(bytes.begin(), bytes.end());
    }
    // The files have to be in the packer before the object loads, since both loads below read from
    // it.
    UsePacker(ObjectFiles(0, SimpleObject(2), nullptr, {script}));
    objects.push_back(std::make_unique<T>(s, 0));
    // The list owns the object; the returned pointer is good until the list is cleared or the test
    // ends.
    T* object = static_cast<T*>(objects.back().get());
    // The object is loaded before its script: its script holder, with the functions registered on
    // it, has to exist before LoadScript can be called on it.
    EXPECT_EQ(object->Load(), 0);
    EXPECT_EQ(object->m_pScript->LoadScript(u"_raw.full.Win32/_object_0.0.script"), 0);
    return object;
  }
  static u32 Global(CObjectsBase* object, const char* name) {
    // Starts from a value no test expects, so a read that stores nothing cannot pass for the 0
    // that "no" should hold.
    u32 value = 0xDEAD;
    EXPECT_EQ(object->m_pScript->GetGlobalLong(name, &value), 0);
    return value;
  }
};

// Takes three different classes of object to show that the registration does not depend on the
// class: the six manager functions come first, then the whole table.
TEST_F(ObjectScriptFunctions, EveryHolderHasTheManagerFunctionsThenTheTableInOrder) {
  UsePacker(ObjectFiles(0, SimpleObject(1)));
  objects.push_back(std::make_unique<CObjectsLevelExploration>(s, 0, 0));
  objects.push_back(std::make_unique<CObjectsInterfaceMonitor>(s, 1, 0));
  objects.push_back(std::make_unique<TestObject>(s, 2, kTestLevelType));
  for (auto& object : objects) {
    ASSERT_EQ(object->Load(), 0);
    const ScriptInstance* instance = object->m_pScript->GetInstance();
    ASSERT_EQ(instance->hosts.count, 6u + OBJECT_SCRIPT_FUNCTION_COUNT) << object->m_nType;
    for (u32 i = 0; i < 6; ++i) EXPECT_STREQ(instance->hosts[i]->name, kScriptManagerHostFunctions[i].name);
    for (u32 i = 0; i < OBJECT_SCRIPT_FUNCTION_COUNT; ++i) {
      // Table rows sit behind the six manager functions: row 0, setItemsFade, is host 6 and row
      // 103, _waitSeconds, is host 109.
      const ScriptHostFunction* host = instance->hosts[6 + i];
      EXPECT_STREQ(host->name, kRegistrationOrder[i]);
      // The registered word is the table's word passed through ScriptTypeWordWithCount, so the two
      // are not compared directly.
      EXPECT_EQ(host->typeWord, ScriptTypeWordWithCount(kObjectScriptFunctions[i].typeWord)) << host->name;
      // The context is the object that owns the script. It is what lets one shared table serve
      // many objects, each call reaching its own.
      EXPECT_EQ(ScriptHostContext(instance, host), object.get());
    }
  }
  // The main holder keeps the manager's functions only.
  EXPECT_EQ(scripts.GetMainScript()->GetInstance()->hosts.count, 6u);
  // Nothing to register on: refused.
  PlainObject bare(s, 3);
  // This object was never loaded, which is what leaves it without a script holder.
  EXPECT_EQ(bare.RegisterScriptFunctions(), ERR_FAILED);
}

// Runs the same function from source and from compiled bytes with a fresh object each time, so the
// recorded calls of the first pass cannot help the second.
TEST_F(ObjectScriptFunctions, CallsReachTheClassMethodsWithTheirArgumentsFromSourceAndCompiledScripts) {
  for (const bool compiled : {false, true}) {
    RecordingObject* object = Load<RecordingObject>(compiled);
    ASSERT_EQ(object->CallScriptFunction("calls", 0x0FFFFFDF, 0, nullptr, 0), 0) << compiled;
    EXPECT_EQ(object->calls, (std::vector<std::string>{"setItemsFade a,b fade_show", "setObjectExtraRender abuse on",
                                                       "setObjectLong count 41", "_waitSeconds 1.500000"}))
        << compiled;
    EXPECT_EQ(Global(object, "r"), 7u);
    // Release comes before the list deletes the object, and the pointer must not be used
    // afterwards. Clearing the list also makes the next pass's object its sole entry.
    object->Release();
    objects.clear();
  }
}

// A refused call ends the script, so reaching the end of answers() already shows that none of its
// calls failed; the counters then tell a done answer from one without a value.
TEST_F(ObjectScriptFunctions, AcceptedRowsGiveOneAndAlwaysFailingRowsStopTheScript) {
  PlainObject* base = Load<PlainObject>(false);
  ASSERT_EQ(base->CallScriptFunction("answers", 0x0FFFFFDF, 0, nullptr, 0), 0);
  // One for each of the six accepted calls, from setGlobalInfos to onItemsClickParticules.
  EXPECT_EQ(Global(base, "yes"), 6u);
  EXPECT_EQ(Global(base, "no"), 0u) << "the base object's render switch answers no value";
  // setItemsRotation answers with a failure, which comes out as the result of the whole call
  // instead of the 1 that the function would return.
  EXPECT_TRUE(ScriptFailed(base->CallScriptFunction("fails", 0x0FFFFFDF, 0, nullptr, 0)));
}

// Rows answered by the object itself, called directly: the class hooks and the rows whose
// answer is already final, then the families still to come (each family's owner takes its
// rows out of the last table as it builds them).
TEST_F(ObjectScriptFunctions, DirectAnswersOfTheBaseObject) {
  // Calls the methods without a script, so the exact status can be compared; from inside a script
  // one sees just a value or a stop.
  UsePacker(ObjectFiles(0, SimpleObject(1)));
  CObjectsBase* object = MakeObject(0);
  ScriptWord words[SCRIPT_HOST_ARGS_MAX] = {};
  // Each argument becomes an empty string, so a method that reads text gets a valid one at
  // whichever index it asks for, up to SCRIPT_HOST_ARGS_MAX.
  for (ScriptWord& w : words) w = ScriptWordFromString("");
  ScriptHostCall call{};
  call.args = words;
  using Method = i32 (CObjectsBase::*)(ScriptHostCall*);
  // Pairs of a method and the status it must return. The word "final" is an ordinary variable name
  // here, since C++ gives it a special meaning just in class and virtual function declarations.
  const std::pair<Method, i32> final[] = {
      {&CObjectsBase::setItemsRotation, ERR_FAILED},
      {&CObjectsBase::_setItemsRotation, ERR_FAILED},
      {&CObjectsBase::_waitItemRotation, ERR_FAILED},
      {&CObjectsBase::_waitItemScale, ERR_FAILED},
      {&CObjectsBase::setObjectParameters, ERR_FAILED},
      {&CObjectsBase::getObjectParameters, ERR_FAILED},
      {&CObjectsBase::setObjectExtraRender, SCRIPT_DONE_NOVALUE},
      {&CObjectsBase::setGlobalInfos, SCRIPT_DONE},
      {&CObjectsBase::_waitItemPosition, SCRIPT_DONE},
      {&CObjectsBase::_waitItemAnimation, SCRIPT_DONE},
      {&CObjectsBase::_setItemTextScore, SCRIPT_DONE},
      {&CObjectsBase::setCursor, SCRIPT_DONE},
      {&CObjectsBase::onItemsClickParticules, SCRIPT_DONE},
      {&CObjectsBase::addParticulesOnItems, SCRIPT_DONE},  // an unknown effect does nothing
      {&CObjectsBase::_waitForVideo, ERR_FAILED},          // a world without splash screens
      {&CObjectsBase::_waitForImage, ERR_FAILED},
  };
  // A call through a pointer to a virtual method still picks the override of the object's own
  // class, so this goes the same way as a direct call on the object.
  for (const auto& row : final) EXPECT_EQ((object->*row.first)(&call), row.second);

  // The game over of a world without profiles is refused, so a script relying on it stops there.
  EXPECT_EQ(object->_onGameOver(&call), ERR_FAILED);
}

}  // namespace
