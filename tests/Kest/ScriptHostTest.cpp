#include <pthread.h>

#include <functional>

#include "Kest/ScriptSavedState.h"
#include "ScriptFixture.h"

namespace {

using Host = ScriptFixture;

TEST_F(Host, TypeWordCountsNibblesUpToTheFirstGap) {
  const u32 cases[][2] = {{0x11, 0x20000011}, {0x101, 0x10000101}, {0x4, 0x10000004}, {0x1144, 0x40001144},
                          {0, 0}, {0x1111111, 0x71111111}, {0x51000022, 0x21000022}};
  for (const auto& c : cases) EXPECT_EQ(ScriptTypeWordWithCount(c[0]), c[1]) << std::hex << c[0];
}

TEST_F(Host, RegisteringAgainReplacesInPlace) {
  HostProbe first, second;
  ASSERT_EQ(first.Register(m_pEngine, m_pInstance, "a", ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_ULONG)), 0);
  ASSERT_EQ(first.Register(m_pEngine, m_pInstance, "randomLong", ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_ULONG)), 0);
  ASSERT_EQ(second.Register(m_pEngine, m_pInstance, "randomLong", ScriptTypes(SCRIPT_TYPE_STRING)), 0);
  ASSERT_EQ(m_pInstance->hosts.count, 2u);
  const ScriptHostFunction* host = m_pInstance->hosts[1];
  EXPECT_EQ(host->context, &second);
  EXPECT_EQ(host->typeWord, 0x10000004u);
}

// Registered again, every name is replaced in place, whether it is found through the name table
// (one by one, past several of its sizes) or through the filter of an instance that only took
// tables, with few or with many names, or is a shared table's record.
TEST_F(Host, EveryNameIsReplacedInPlaceAfterManyRegistrations) {
  enum Way { kOneByOne, kTable, kStaticTable };
  const struct {
    Way way;
    u32 count;
  } cases[] = {{kOneByOne, 300}, {kTable, 200}, {kTable, 300}, {kStaticTable, 300}};
  for (const auto& c : cases) {
    HostProbe first, second;
    std::vector<std::string> names;
    for (u32 i = 0; i < c.count; ++i) names.push_back("h" + std::to_string(i));
    std::vector<ScriptHostRow> rows;
    for (const std::string& name : names) {
      rows.emplace_back(name.c_str(), HostProbe::Member, ScriptTypes(SCRIPT_TYPE_FLOAT));
    }
    ScriptInstance* instance = ScriptInstanceCreate(m_pEngine, nullptr);
    ASSERT_NE(instance, nullptr);
    for (HostProbe* probe : {&first, &second}) {
      if (c.way != kOneByOne) {
        const auto registerTable = c.way == kTable ? ScriptRegisterHostTable : ScriptRegisterStaticHostTable;
        ASSERT_EQ(registerTable(m_pEngine, instance, rows.data(), c.count, ScriptCallObjectFunction, probe, 0), 0);
        continue;
      }
      for (const std::string& name : names) {
        ASSERT_EQ(probe->Register(m_pEngine, instance, name.c_str(), ScriptTypes(SCRIPT_TYPE_FLOAT)), 0);
      }
    }
    ASSERT_EQ(instance->hosts.count, c.count) << c.way;
    for (u32 i = 0; i < c.count; ++i) {
      const ScriptHostFunction* host = instance->hosts[i];
      EXPECT_EQ(host->name, names[i]);
      EXPECT_EQ(ScriptHostContext(instance, host), &second) << names[i] << " " << c.way;
      EXPECT_EQ(host->typeWord, 0x10000002u) << names[i];
    }
    ScriptInstanceDestroy(m_pEngine, instance);
  }
}

// A table registers as its rows would one by one: a name already there, or met again in the
// rows, is replaced in place; a host registered without a name is "" and is found by "" later.
// On an instance with a name table (made by single registrations), on one that only took
// tables, and on one that took them as static tables (the second's names are there already).
TEST_F(Host, ATableRegistersAsItsRowsOneByOne) {
  HostProbe before, rows;
  rows.answer = SCRIPT_DONE;
  rows.setResult = true;
  rows.result = 41;
  static constexpr ScriptHostRow earlier[] = {{"a", HostProbe::Member, 0}, {"", HostProbe::Member, 0}};
  static constexpr ScriptHostRow table[] = {{"c", HostProbe::Member, ScriptTypes(SCRIPT_TYPE_ULONG)},
                                 {"a", HostProbe::Member, ScriptTypes(SCRIPT_TYPE_STRING)},
                                 {"c", HostProbe::Member, ScriptTypes(SCRIPT_TYPE_FLOAT)},
                                 {"", HostProbe::Member, 0},
                                 {"d", HostProbe::Member, 0}};
  ScriptInstance* single = ScriptInstanceCreate(m_pEngine, nullptr);
  ScriptInstance* indexed = ScriptInstanceCreate(m_pEngine, nullptr);
  ScriptInstance* tablesOnly = m_pInstance;
  ScriptInstance* shared = ScriptInstanceCreate(m_pEngine, nullptr);
  ASSERT_NE(single, nullptr);
  ASSERT_NE(indexed, nullptr);
  ASSERT_NE(shared, nullptr);
  for (ScriptInstance* instance : {single, indexed}) {
    ASSERT_EQ(before.Register(m_pEngine, instance, "a", 0), 0);
    ASSERT_EQ(before.Register(m_pEngine, instance, nullptr, 0), 0);
    ASSERT_EQ(before.Register(m_pEngine, instance, nullptr, 0), 0);
  }
  ASSERT_EQ(ScriptRegisterHostTable(m_pEngine, tablesOnly, earlier, 2, ScriptCallObjectFunction, &before, 0), 0);
  ASSERT_EQ(ScriptRegisterStaticHostTable(m_pEngine, shared, earlier, 2, ScriptCallObjectFunction, &before, 0), 0);
  for (ScriptInstance* instance : {indexed, tablesOnly}) {
    ASSERT_EQ(ScriptRegisterHostTable(m_pEngine, instance, table, 5, ScriptCallObjectFunction, &rows, 0), 0);
  }
  ASSERT_EQ(ScriptRegisterStaticHostTable(m_pEngine, shared, table, 5, ScriptCallObjectFunction, &rows, 0), 0);
  for (const ScriptHostRow& row : table) {
    ASSERT_EQ(ScriptRegisterHostFunction(m_pEngine, single, row.name, ScriptCallObjectFunction, row.typeWord, &rows,
                                         row.member, 0),
              0);
  }
  struct Expected {
    const char* name;
    u32 typeWord;
    const void* context;
  };
  const std::vector<Expected> withTwoEmpty = {{"a", 0x10000004u, &rows},
                                              {"", 0, &rows},
                                              {"", 0, &before},
                                              {"c", 0x10000002u, &rows},
                                              {"d", 0, &rows}};
  const std::vector<Expected> withOneEmpty = {
      {"a", 0x10000004u, &rows}, {"", 0, &rows}, {"c", 0x10000002u, &rows}, {"d", 0, &rows}};
  const std::pair<ScriptInstance*, const std::vector<Expected>*> instances[] = {
      {single, &withTwoEmpty}, {indexed, &withTwoEmpty}, {tablesOnly, &withOneEmpty}, {shared, &withOneEmpty}};
  for (const auto& [instance, expected] : instances) {
    ASSERT_EQ(instance->hosts.count, expected->size()) << instance->index;
    for (u32 i = 0; i < expected->size(); ++i) {
      const ScriptHostFunction* host = instance->hosts[i];
      EXPECT_STREQ(host->name, (*expected)[i].name) << instance->index << " " << i;
      EXPECT_EQ(host->typeWord, (*expected)[i].typeWord) << instance->index << " " << i;
      EXPECT_EQ(ScriptHostContext(instance, host), (*expected)[i].context) << instance->index << " " << i;
    }
  }
  Load("export var r = d();");
  EXPECT_EQ(GlobalLong("r"), 41u);
  EXPECT_EQ(rows.calls, 1u);
}

// Instances that took the same static table share its records, each calling with its own
// context; a name registered again on one of them changes that one only. The table's records
// are made as its rows would register one by one ("c" keeps its place, with its last row).
TEST_F(Host, AStaticTableIsSharedWithEachInstanceContext) {
  HostProbe first, second, replacing;
  for (HostProbe* probe : {&first, &second, &replacing}) probe->answer = SCRIPT_DONE;
  first.setResult = second.setResult = replacing.setResult = true;
  first.result = 1;
  second.result = 2;
  replacing.result = 3;
  static constexpr ScriptHostRow table[] = {{"c", HostProbe::Member, ScriptTypes(SCRIPT_TYPE_ULONG)},
                                            {"a", HostProbe::Member, 0},
                                            {"c", HostProbe::Member, 0}};
  ScriptInstance* other = ScriptInstanceCreate(m_pEngine, nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(ScriptRegisterStaticHostTable(m_pEngine, m_pInstance, table, 3, ScriptCallObjectFunction, &first, 0), 0);
  ASSERT_EQ(ScriptRegisterStaticHostTable(m_pEngine, other, table, 3, ScriptCallObjectFunction, &second, 0), 0);
  ASSERT_EQ(m_pInstance->hosts.count, 2u);
  ASSERT_EQ(other->hosts.count, 2u);
  EXPECT_STREQ(m_pInstance->hosts[0]->name, "c");
  EXPECT_EQ(m_pInstance->hosts[0]->typeWord, 0u);
  for (u32 i = 0; i < 2; ++i) EXPECT_EQ(m_pInstance->hosts[i], other->hosts[i]) << i;
  ASSERT_EQ(replacing.Register(m_pEngine, other, "a", 0), 0);
  EXPECT_EQ(m_pInstance->hosts[0], other->hosts[0]);
  EXPECT_NE(m_pInstance->hosts[1], other->hosts[1]);
  EXPECT_EQ(ScriptHostContext(other, other->hosts[1]), &replacing);
  EXPECT_EQ(ScriptHostContext(m_pInstance, m_pInstance->hosts[1]), &first);

  const char source[] = "export var r = c() * 10 + a();";
  ASSERT_EQ(ScriptCompileBuffer(m_pEngine, other, reinterpret_cast<const u8*>(source), sizeof(source) - 1), 0)
      << Error();
  ASSERT_EQ(ScriptCallFunction(m_pEngine, other, nullptr, false, 0, nullptr, 0), 0) << Error();
  u32 r = 0;
  ASSERT_EQ(ScriptGetGlobalLong(m_pEngine, other, "r", &r), 0);
  EXPECT_EQ(r, 23u);
  Load(source);
  EXPECT_EQ(GlobalLong("r"), 11u);
  EXPECT_EQ(first.calls, 2u);
  EXPECT_EQ(second.calls, 1u);
  ScriptInstanceDestroy(m_pEngine, other);
}

TEST_F(Host, ResultsAndArguments) {
  HostProbe done, novalue, value, take;
  done.answer = SCRIPT_DONE;
  value.answer = SCRIPT_DONE;
  value.setResult = true;
  value.result = 77;
  take.textArg = 2;
  ASSERT_EQ(done.Register(m_pEngine, m_pInstance, "done", 0), 0);
  ASSERT_EQ(novalue.Register(m_pEngine, m_pInstance, "novalue", 0), 0);
  ASSERT_EQ(value.Register(m_pEngine, m_pInstance, "value", 0), 0);
  ASSERT_EQ(take.Register(m_pEngine, m_pInstance, "take", ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_FLOAT, SCRIPT_TYPE_STRING, SCRIPT_TYPE_ULONG)), 0);
  Load("export var a = done(); export var b = novalue(); export var c = value();\n"
       "export var d = take(5, 2.5, \"text\", 1.5);");
  EXPECT_EQ(GlobalLong("a"), 1u);
  EXPECT_EQ(GlobalLong("b"), 0u);
  EXPECT_EQ(GlobalLong("c"), 77u);
  ASSERT_EQ(take.lastArgs.size(), 4u);
  EXPECT_EQ(take.lastArgs[0], 5u);
  EXPECT_EQ(take.lastArgs[1], ScriptFloatToULong(2.5f));
  EXPECT_EQ(take.text, "text");
  EXPECT_EQ(take.lastArgs[3], 0u) << "a FLOAT where a ULONG is expected arrives as 0";
}

// A host function registered again with another count of arguments once the plans of its calls
// are built: each call hands it what its new type word takes, found among the call's slots as
// before (none past the call's own), and its result still lands in the call's result slot.
TEST_F(Host, ArgumentsFollowARegistrationMadeAfterThePlans) {
  HostProbe pair;
  pair.answer = SCRIPT_DONE;
  pair.setResult = true;
  pair.result = 7;
  const u32 u = SCRIPT_TYPE_ULONG;
  ASSERT_EQ(pair.Register(m_pEngine, m_pInstance, "pair", ScriptTypes(u, u)), 0);
  Load("export var total = 0;\n"
       "function inner(k) { var s = 0; for (var i = 0; i < 3; i++) { s = s + pair(k + i, 10); } return s; }\n"
       "function outer() { total = total + inner(4); return 0; }");
  const struct {
    u32 typeWord;
    std::vector<ScriptWord> last;
  } cases[] = {{ScriptTypes(u, u), {6, 10}}, {ScriptTypes(u), {6}}, {ScriptTypes(u, u, u), {6, 10, 0}},
               {ScriptTypes(u, u), {6, 10}}};
  u32 total = 0;
  for (const auto& c : cases) {
    ASSERT_EQ(pair.Register(m_pEngine, m_pInstance, "pair", c.typeWord), 0);
    ASSERT_EQ(Call("outer"), 0) << Error();
    total += 21;
    EXPECT_EQ(pair.lastArgs, c.last) << std::hex << c.typeWord;
    EXPECT_EQ(GlobalLong("total"), total) << std::hex << c.typeWord;
  }
}

// A host call in a loop hands its member each argument by the type word, whatever the argument
// is (a slot's number, a literal, an expression, a string or a FLOAT where a ULONG is taken, which
// arrive as 0), with the statement's temporaries pushed around it, and its result lands where the
// statement puts it.
TEST_F(Host, LoopCallsHandOverEachKindOfArgument) {
  HostProbe f;
  f.answer = SCRIPT_DONE;
  f.setResult = true;
  f.result = 5;
  const u32 u = SCRIPT_TYPE_ULONG, fl = SCRIPT_TYPE_FLOAT;
  const struct {
    const char* args;
    u32 typeWord;
    std::vector<ScriptWord> last;
  } cases[] = {{"i, k", ScriptTypes(u, u), {3, 3}},
               {"i + 1, k * 2", ScriptTypes(u, u), {4, 6}},
               {"(i * 2) + k, i - 1", ScriptTypes(u, u), {9, 2}},
               {"s, i", ScriptTypes(u, u), {0, 3}},
               {"i, s", ScriptTypes(u, u), {3, 0}},
               {"x, i", ScriptTypes(fl, u), {ScriptFloatToULong(1.5f), 3}},
               {"x, i", ScriptTypes(u, u), {0, 3}},
               {"7, 2.5", ScriptTypes(u, fl), {7, ScriptFloatToULong(2.5f)}},
               {"g, i", ScriptTypes(u, u), {9, 3}}};
  for (const auto& c : cases) {
    ASSERT_EQ(f.Register(m_pEngine, m_pInstance, "f", c.typeWord), 0);
    Load(std::string("export var total = 0; var g = 9;\n"
                     "function run() { var k = 3; var s = \"txt\"; var x = 1.5; var t = 0;\n"
                     "  for (var i = 0; i < 4; i++) { var r = f(") + c.args + "); t = t + r; }\n"
                     "  total = t; return 0; }");
    f.calls = 0;
    ASSERT_EQ(Call("run"), 0) << Error();
    EXPECT_EQ(f.calls, 4u) << c.args;
    EXPECT_EQ(f.lastArgs, c.last) << c.args;
    EXPECT_EQ(GlobalLong("total"), 20u) << c.args;
  }
}

// The statement after a host call takes its number (an assignment, an operator, a test, a loop's
// condition, a part of a condition, a dropped result, a FLOAT target, a FLOAT answer, and no
// answer, which the script sees as 1) as it takes the same script function's result, in a loop
// of the function called from outside and of one that a loop calls.
TEST_F(Host, EachStatementTakesAHostsNumberAsAScriptCallsResult) {
  struct Answers {
    // a modulo 3; nothing when a is 5 modulo 7.
    static i32 Cell(void*, ScriptHostCall* call) {
      const u32 a = ScriptArgLong(call, 0);
      if (a % 7 != 5) ScriptSetResultLong(call, a % 3);
      return SCRIPT_DONE;
    }
    static i32 Half(void*, ScriptHostCall* call) {
      ScriptSetResultFloat(call, static_cast<f32>(ScriptArgLong(call, 0)) * 0.5f);
      return SCRIPT_DONE;
    }
  };
  const u32 u = ScriptTypes(SCRIPT_TYPE_ULONG);
  ASSERT_EQ(ScriptRegisterHostFunction(m_pEngine, m_pInstance, "cell", ScriptCallObjectFunction, u, nullptr,
                                       Answers::Cell, 0), 0);
  ASSERT_EQ(ScriptRegisterHostFunction(m_pEngine, m_pInstance, "half", ScriptCallManagerFunction, u, nullptr,
                                       Answers::Half, 0), 0);
  const char* const kStatements[] = {"var r = C(i); t = t + r;",
                                     "t = t + C(i);",
                                     "t = (t * 3) - C(i + 2);",
                                     "if (C(i) == 2) { t = t + 5; }",
                                     "if (C(i) != 1) { t = t + 5; } else { t = t + 1; }",
                                     "var j = i; while (C(j) != 0) { j++; } t = t + j;",
                                     "if ((C(i) == 1) && (C(i + 1) == 2)) { t = t + 7; }",
                                     "C(i); t = t + 1;",
                                     "x = C(i); if (x > 0.5) { t = t + 1; }",
                                     "x = H(i); if (x > 3.0) { t = t + 1; }"};
  // (A budget, so that a condition taken wrongly fails instead of looping for ever.)
  m_pEngine->runBudget = 1000000;
  for (const char* statement : kStatements) {
    u32 totals[2][2] = {};
    for (u32 script = 0; script < 2; ++script) {
      // (C and H name the host functions, or the script's, which answer alike.)
      std::string body;
      for (const char* c = statement; *c; ++c) {
        if ((*c == 'C' || *c == 'H') && c[1] == '(') {
          body += std::string(script ? "s" : "") + (*c == 'C' ? "cell" : "half");
        } else {
          body += *c;
        }
      }
      Load("export var total = 0;\n"
           "function scell(a) { if ((a - ((a / 7) * 7)) == 5) { return 1; } return a - ((a / 3) * 3); }\n"
           "function shalf(a) { return (a + 0.0) * 0.5; }\n"
           "function inner() { var t = 0; var x = 0.5;\n"
           "  for (var i = 0; i < 40; i++) { " + body + " }\n"
           "  total = t; return 0; }\n"
           "function outer() { var n = 0; for (var k = 0; k < 2; k++) { n = n + inner(); } return n; }");
      for (u32 entry = 0; entry < 2; ++entry) {
        ASSERT_EQ(Call(entry ? "outer" : "inner"), 0) << body << ": " << Error();
        totals[script][entry] = GlobalLong("total");
      }
    }
    EXPECT_EQ(totals[0][0], totals[1][0]) << statement;
    EXPECT_EQ(totals[0][1], totals[1][1]) << statement;
  }
  m_pEngine->runBudget = 0;
}

// A host function registered again while a loop calls it (by another host function the loop
// calls, at the outermost run and in a called function): the loop's later calls reach what the
// new registration names, with the arguments its type word takes.
TEST_F(Host, ALoopFollowsARegistrationMadeWhileItRuns) {
  struct Swap {
    ScriptTrampoline trampoline;
    u32 typeWord;
    HostProbe* probe;
    static i32 Member(void* context, ScriptHostCall* call) {
      const auto* swap = static_cast<const Swap*>(context);
      return ScriptRegisterHostFunction(call->engine, call->instance, "f", swap->trampoline, swap->typeWord,
                                        swap->probe, HostProbe::Member, 0);
    }
    // A trampoline of the game's own, which the interpreter calls instead of reading the arguments.
    static i32 Own(ScriptEngine* engine, ScriptInstance* instance, ScriptFunctionRecord* function, ScriptFrame* frame,
                   u32 callRecord, u32 typeWord, void* context, ScriptHostMember member, u32 extra,
                   ScriptValue* result) {
      return ScriptCallObjectFunction(engine, instance, function, frame, callRecord, typeWord, context, member, extra,
                                      result);
    }
  };
  HostProbe before, after;
  for (HostProbe* probe : {&before, &after}) {
    probe->answer = SCRIPT_DONE;
    probe->setResult = true;
  }
  before.result = 1;
  after.result = 100;
  const u32 u = SCRIPT_TYPE_ULONG, fl = SCRIPT_TYPE_FLOAT;
  const struct {
    Swap swap;
    u32 total;
    std::vector<ScriptWord> last;
  } cases[] = {{{ScriptCallObjectFunction, ScriptTypes(u, u), &after}, 202, {3, 2}},
               {{ScriptCallObjectFunction, ScriptTypes(u, u), &before}, 4, {3, 2}},
               {{ScriptCallManagerFunction, ScriptTypes(fl, u), &after}, 202, {0, 2}},
               {{ScriptCallObjectFunction, ScriptTypes(u), &after}, 202, {3}},
               {{Swap::Own, ScriptTypes(u, u), &after}, 202, {3, 2}}};
  for (const char* entry : {"inner", "outer"}) {
    for (const auto& c : cases) {
      ASSERT_EQ(before.Register(m_pEngine, m_pInstance, "f", ScriptTypes(u, u)), 0);
      ASSERT_EQ(ScriptRegisterHostFunction(m_pEngine, m_pInstance, "swap", ScriptCallManagerFunction, 0,
                                           const_cast<Swap*>(&c.swap), Swap::Member, 0), 0);
      Load("export var total = 0;\n"
           "function inner() { var t = 0;\n"
           "  for (var i = 0; i < 4; i++) { t = t + f(i, 2); if (i == 1) { swap(); } }\n"
           "  total = t; return 0; }\n"
           "function outer() { var n = 0; for (var j = 0; j < 1; j++) { n = n + inner(); } return n; }");
      after.lastArgs.clear();
      before.lastArgs.clear();
      ASSERT_EQ(Call(entry), 0) << Error();
      EXPECT_EQ(GlobalLong("total"), c.total) << entry << " " << std::hex << c.swap.typeWord;
      EXPECT_EQ(c.swap.probe->lastArgs, c.last) << entry << " " << std::hex << c.swap.typeWord;
    }
  }
}

TEST_F(Host, MissingStringArgumentFailsBeforeTheMember) {
  HostProbe probe;
  ASSERT_EQ(probe.Register(m_pEngine, m_pInstance, "say", ScriptTypes(SCRIPT_TYPE_STRING)), 0);
  ASSERT_EQ(Compile("var x = say(3);"), 0) << Error();
  EXPECT_EQ(Call(nullptr), ERR_FAILED);
  EXPECT_EQ(probe.calls, 0u);
}

TEST_F(Host, StringResultIsCopiedIntoTheScript) {
  struct Namer {
    static i32 Member(void*, ScriptHostCall* call) {
      ScriptSetResultString(call, "named");
      return SCRIPT_DONE;
    }
  };
  ASSERT_EQ(ScriptRegisterHostFunction(m_pEngine, m_pInstance, "name", ScriptCallManagerFunction, 0, nullptr,
                                       Namer::Member, 0), 0);
  Load("export var n = \"\"; n = name() + \"!\";");
  EXPECT_EQ(GlobalString("n"), "named!");
}

// A host function that suspends: the call waits, and the resumed call runs the rest exactly once.
TEST_F(Host, SuspendAndResumeRunTheRestOnce) {
  HostProbe wait;
  wait.answer = SCRIPT_SUSPEND;
  ASSERT_EQ(wait.Register(m_pEngine, m_pInstance, "wait", 0), 0);
  Load("export var before = 0; export var after = 0; export var seen = 9;\n"
       "function f() { var i = 0; while (i < 2) { before++; seen = wait(); after++; i++; } return 1; }");
  ASSERT_EQ(ScriptCallFunction(m_pEngine, m_pInstance, "f", true, 3, nullptr, 0), SCRIPT_SUSPEND);
  EXPECT_EQ(wait.lastCallRecord, 3u);
  EXPECT_EQ(GlobalLong("before"), 1u);
  EXPECT_EQ(GlobalLong("after"), 0u);
  ASSERT_EQ(ScriptCallFunction(m_pEngine, m_pInstance, "f", true, 3, nullptr, 0), SCRIPT_SUSPEND);
  EXPECT_EQ(GlobalLong("before"), 2u);
  EXPECT_EQ(GlobalLong("after"), 1u);
  EXPECT_EQ(GlobalLong("seen"), 0u) << "the suspended call's result keeps its ULONG 0";
  wait.answer = SCRIPT_DONE_NOVALUE;
  ASSERT_EQ(ScriptCallFunction(m_pEngine, m_pInstance, "f", true, 3, nullptr, 0), 0) << Error();
  EXPECT_EQ(GlobalLong("before"), 2u);
  EXPECT_EQ(GlobalLong("after"), 2u);
  EXPECT_FALSE(ScriptIsFunctionRunning(m_pEngine, m_pInstance, "f"));
}

TEST_F(Host, CallWithoutResumeStartsOver) {
  HostProbe wait;
  wait.answer = SCRIPT_SUSPEND;
  ASSERT_EQ(wait.Register(m_pEngine, m_pInstance, "wait", 0), 0);
  Load("export var runs = 0; function f() { runs++; wait(); runs = runs + 100; return 1; }");
  EXPECT_EQ(Call("f"), SCRIPT_SUSPEND);
  EXPECT_EQ(Call("f"), SCRIPT_SUSPEND);
  EXPECT_EQ(GlobalLong("runs"), 2u);
  EXPECT_EQ(m_pInstance->frames.count, 1u) << "the earlier run's frames are reused";
}

TEST_F(Host, SuspendInsideACalledFunction) {
  HostProbe wait;
  wait.answer = SCRIPT_SUSPEND;
  ASSERT_EQ(wait.Register(m_pEngine, m_pInstance, "wait", 0), 0);
  Load("export var log = \"\"; function g(x) { log = log + x; wait(); log = log + \"g\"; return 2; }\n"
       "function f() { var r = g(\"a\"); log = log + r; return 1; }");
  EXPECT_EQ(Call("f"), SCRIPT_SUSPEND);
  wait.answer = SCRIPT_DONE;
  EXPECT_EQ(Call("f", true), 0) << Error();
  EXPECT_EQ(GlobalString("log"), "ag2");
}

}  // namespace

// A host function that compiles into, resets or destroys the instance running it is refused:
// the run's frames and functions stay, and the run goes on to its end.
TEST_F(Host, RebuildingTheRunningInstanceFromInsideARunIsRefused) {
  struct Rebuilder {
    static i32 Member(void*, ScriptHostCall* call) {
      const char text[] = "function g() { return 2; }";
      EXPECT_EQ(ScriptCompileBuffer(call->engine, call->instance, reinterpret_cast<const u8*>(text), sizeof(text) - 1),
                ERR_FAILED);
      EXPECT_EQ(ScriptInstanceReset(call->engine, call->instance, true), ERR_FAILED);
      EXPECT_EQ(ScriptInstanceDestroy(call->engine, call->instance), ERR_FAILED);
      return SCRIPT_DONE;
    }
  };
  ASSERT_EQ(ScriptRegisterHostFunction(m_pEngine, m_pInstance, "rebuild", ScriptCallManagerFunction, 0, nullptr,
                                       Rebuilder::Member, 0), 0);
  Load("export var after = 0;\nfunction f() { var i = 3; if (i > 1) { rebuild(); } after = i + 1; return 1; }");
  EXPECT_EQ(Call("f"), 0);
  EXPECT_EQ(GlobalLong("after"), 4u);
  EXPECT_EQ(ScriptInstanceReset(m_pEngine, m_pInstance, false), 0);
}

namespace {

// A host function that saves the frames, counts those made (with a table) into the vector its
// context points to, and answers its argument plus one.
i32 SaveFramesCountingLive(void* context, ScriptHostCall* call) {
  u32 size = 0;
  UTILS_FREE(ScriptSaveFrames(call->engine, call->instance, &size));
  u32 live = 0;
  for (u32 i = 0; i < call->instance->frames.count; ++i) live += call->instance->frames[i]->table ? 1 : 0;
  static_cast<std::vector<u32>*>(context)->push_back(live);
  ScriptSetResultLong(call, ScriptArgLong(call, 0) + 1);
  return SCRIPT_DONE;
}

}  // namespace

// A host call in a loop of a function (run without its blocks' frames) whose host function
// saves the frames sees them made, as they stand at the call: the body's, the loop's, its
// body's and the if block's; the run then goes on to its end. The second call runs from the
// plans the first built.
TEST_F(Host, AHostFunctionThatSavesTheFramesSeesThemMade) {
  std::vector<u32> live;
  ASSERT_EQ(ScriptRegisterHostFunction(m_pEngine, m_pInstance, "save", ScriptCallManagerFunction,
                                       ScriptTypes(SCRIPT_TYPE_ULONG), &live, SaveFramesCountingLive, 0), 0);
  Load("function f(n) { var s = 0; for (var i = 0; i < n; i++) { s = s + i; if (i == 2) { s = save(s); } }"
       " return s; }");
  for (u32 run = 0; run < 2; ++run) {
    ScriptWord args[2] = {0, 5};
    EXPECT_EQ(ScriptCallFunction(m_pEngine, m_pInstance, "f", false, 0, args,
                                 ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_ULONG)), 0) << Error();
    EXPECT_EQ(args[0], 11u);
  }
  EXPECT_EQ(live, (std::vector<u32>{4, 4}));
}

// The same from a loop of a function the fast run called: each save sees the caller's frames
// (its body, loop and loop body) and the called function's (body, loop, loop body, if block)
// made as they stand at the call, and the runs of both go on to their ends.
TEST_F(Host, ASaveFromACalledFunctionsLoopSeesEveryFrameMade) {
  std::vector<u32> live;
  ASSERT_EQ(ScriptRegisterHostFunction(m_pEngine, m_pInstance, "save", ScriptCallManagerFunction,
                                       ScriptTypes(SCRIPT_TYPE_ULONG), &live, SaveFramesCountingLive, 0), 0);
  Load("function g(n) { var s = 0; for (var i = 0; i < n; i++) { s = s + 1; if (i == 1) { s = save(s); } }"
       " return s; }\n"
       "function f(n) { var t = 0; for (var k = 0; k < n; k++) { t = t + g(3); } return t; }");
  for (u32 run = 0; run < 2; ++run) {
    ScriptWord args[2] = {0, 2};
    EXPECT_EQ(ScriptCallFunction(m_pEngine, m_pInstance, "f", false, 0, args,
                                 ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_ULONG)), 0) << Error();
    EXPECT_EQ(args[0], 8u);
  }
  EXPECT_EQ(live, (std::vector<u32>{7, 7, 7, 7}));
}

// A host function that stops every run of its own instance: the run in progress keeps its frames
// (freeing them would leave the interpreter on freed memory) and goes on to its end.
TEST_F(Host, StoppingEverythingFromInsideARunKeepsThatRun) {
  struct Stopper {
    static i32 Member(void*, ScriptHostCall* call) {
      EXPECT_EQ(ScriptStopFunction(call->engine, call->instance, ""), ERR_FAILED);
      return SCRIPT_DONE;
    }
  };
  ASSERT_EQ(ScriptRegisterHostFunction(m_pEngine, m_pInstance, "stopAll", ScriptCallManagerFunction, 0, nullptr,
                                       Stopper::Member, 0), 0);
  Load("export var after = 0;\nfunction f() { var i = 3; stopAll(); after = i + 1; return 1; }");
  EXPECT_EQ(Call("f"), 0);
  EXPECT_EQ(GlobalLong("after"), 4u);
  EXPECT_EQ(ScriptStopFunction(m_pEngine, m_pInstance, ""), 0);
}

// A call refused before it runs (no function of that name, or its run executing now) fails with
// no message of its own, never with the text of an earlier, unrelated failure.
TEST_F(Host, RefusedCallsLeaveNoMessage) {
  struct Again {
    static i32 Member(void*, ScriptHostCall* call) {
      ScriptSetError(call->engine, u"ERROR LINE %02d: Unsupported operation division by zero", 1);
      EXPECT_EQ(ScriptCallFunction(call->engine, call->instance, "f", false, 0, nullptr, 0), ERR_FAILED);
      wchar buffer[260];
      EXPECT_EQ(ScriptGetLastError(call->engine, buffer, 260), ERR_FAILED);
      EXPECT_EQ(UtilsUtf16ToUtf8(buffer), "") << "a run executing now";
      return SCRIPT_DONE;
    }
  };
  ASSERT_EQ(ScriptRegisterHostFunction(m_pEngine, m_pInstance, "again", ScriptCallManagerFunction, 0, nullptr,
                                       Again::Member, 0), 0);
  Load("function z() { var x = 1; x = x / 0; return x; }\nfunction f() { again(); return 1; }");
  wchar buffer[260];
  EXPECT_EQ(Call("z"), SCRIPT_ERR_UNSUPPORTED);
  EXPECT_EQ(Call("missing"), ERR_FAILED);
  EXPECT_EQ(ScriptGetLastError(m_pEngine, buffer, 260), ERR_FAILED);
  EXPECT_EQ(UtilsUtf16ToUtf8(buffer), "") << "no function of that name";
  EXPECT_EQ(Call("f"), 0);
}

// Calls into the engine nest through host functions no deeper than SCRIPT_CALLS_NESTED_MAX: the
// call past it is refused as a run executing now is, and every call below it runs to its end.
// (On a thread of its own whose stack holds them in a build with checks, where each run's
// records take many times the stack they take in a release build.)
TEST_F(Host, NestedCallsStopAtTheirLimit) {
  struct Nest {
    u32 refusedAt = 0;
    static i32 Member(void* context, ScriptHostCall* call) {
      auto* nest = static_cast<Nest*>(context);
      const u32 k = ScriptArgLong(call, 0);
      const std::string next = "f" + std::to_string(k + 1);
      if (ScriptCallFunction(call->engine, call->instance, next.c_str(), false, 0, nullptr, 0) == ERR_FAILED &&
          nest->refusedAt == 0) {
        nest->refusedAt = k + 1;
      }
      ScriptSetResultLong(call, k);
      return SCRIPT_DONE;
    }
  } nest;
  ASSERT_EQ(ScriptRegisterHostFunction(m_pEngine, m_pInstance, "inner", ScriptCallObjectFunction,
                                       ScriptTypes(SCRIPT_TYPE_ULONG), &nest, Nest::Member, 0), 0);
  std::string source = "export var ended = 0;\n";
  for (u32 k = 0; k <= SCRIPT_CALLS_NESTED_MAX + 1; ++k) {
    const std::string n = std::to_string(k);
    source += "function f" + n + "() { var v = inner(" + n + "); ended = ended + 1; return v; }\n";
  }
  Load(source);
  i32 first = 1, second = 1;
  std::function<void()> calls = [&] {
    first = Call("f0");
    second = Call("f1");
  };
  auto run = [](void* body) -> void* {
    (*static_cast<std::function<void()>*>(body))();
    return nullptr;
  };
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, size_t{512} << 20), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, run, &calls), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(nest.refusedAt, SCRIPT_CALLS_NESTED_MAX);
  EXPECT_EQ(second, 0) << "the count of nested calls goes back down";
  EXPECT_EQ(GlobalLong("ended"), 2 * SCRIPT_CALLS_NESTED_MAX);
}

// A failing host call is recorded: the engine's last status is the failure and its text names
// the function and why (a text left by an earlier failure never stands for it).
TEST_F(Host, FailuresAreTheLastStatusWithTheirReason) {
  HostProbe failing, text;
  failing.answer = ERR_FAILED;
  ASSERT_EQ(failing.Register(m_pEngine, m_pInstance, "open", ScriptTypes(SCRIPT_TYPE_ULONG)), 0);
  ASSERT_EQ(text.Register(m_pEngine, m_pInstance, "say", ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_STRING)), 0);
  Load("function f() { var x = 0;\n x = open(1); return 1; }\n"
       "function g() { var x = 0;\n\n x = say(1, 2); return 1; }\n");
  const struct {
    const char* function;
    const char* error;
  } cases[] = {{"f", "ERROR LINE 02: The function \"open\" failed (0x80000001)"},
               {"g", "ERROR LINE 05: The function \"say\" has no string for argument 2"},
               {"f", "ERROR LINE 02: The function \"open\" failed (0x80000001)"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Call(c.function), ERR_FAILED) << c.function;
    wchar buffer[260];
    EXPECT_EQ(ScriptGetLastError(m_pEngine, buffer, 260), ERR_FAILED) << c.function;
    EXPECT_EQ(UtilsUtf16ToUtf8(buffer), c.error);
  }
  EXPECT_EQ(text.calls, 0u) << "the member does not run without its string";
  EXPECT_EQ(failing.calls, 2u);
}
