/*
 * Tests the script compiler through the tree it leaves in the instance and the errors it reports.
 * Sources go through the fixture's Compile; the tests then compare status and message, list the
 * emitted instructions as text, or call the functions and check their results. Each compile
 * replaces the tree of the one before, so records and listings must be used or copied before the
 * next. Scripts with globals need a run of their top-level code, Call(nullptr), before their
 * functions are called.
 */
#include "ScriptFixture.h"
#include "ScriptLister.h"

namespace {

using Compiler = ScriptFixture;

// One failing source with the exact status and the whole message text expected for it, line number
// included.
struct Diagnostic {
  const char* source;
  i32 status;
  const char* message;
};

const Diagnostic kDiagnostics[] = {
    {"function f() {\n export var a = 1; }", SCRIPT_ERR_SYNTAX,
     "ERROR LINE 02: The 'export' command cannot be used in a function"},
    {"var a b;", SCRIPT_ERR_SYNTAX, "ERROR LINE 01: Left operand must be l-value"},
    {"var a = 1 {", SCRIPT_ERR_SYNTAX, "ERROR LINE 01: The specified line must end with ';'"},
    {"var a;\n\nvar a;", SCRIPT_ERR_TWICE, "ERROR LINE 03: The specified variable was initialized more than once: \"a\""},
    {"function f() { return 1; }\nfunction f() {", SCRIPT_ERR_BODY,
     "ERROR LINE 02: The specified function already has a body: \"f\""},
    {"function 9f() {", SCRIPT_ERR_SYNTAX, "ERROR LINE 01: The specified function have a bad suffix number: \"9f\""},
    {"var 1a;", SCRIPT_ERR_SYNTAX, "ERROR LINE 01: The specified variable have a bad suffix number: \"1a\""},
    {"var a]b;", SCRIPT_ERR_SYNTAX, "ERROR LINE 01: Left operand must be l-value"},
    {"function f(a.b) {", SCRIPT_ERR_SYNTAX,
     "ERROR LINE 01: The specified variable must be declared in alphanumeric: \"a.b\""},
    {"function f() { if 1 { } }", SCRIPT_ERR_SYNTAX, "ERROR LINE 01: Missing '(' after 'if' command"},
    {"function f() { if (1) { } else if 1 { } }", SCRIPT_ERR_SYNTAX,
     "ERROR LINE 01: Missing '(' after 'else if' command"},
    {"function f() { while 1 { } }", SCRIPT_ERR_SYNTAX, "ERROR LINE 01: Missing '(' after 'while' command"},
    {"function f() { for 1 { } }", SCRIPT_ERR_SYNTAX, "ERROR LINE 01: Missing '(' after 'if' command"},
    {"function f() { var i; for (i = 0) { } }", SCRIPT_ERR_SYNTAX, "ERROR LINE 01: Missing ';' before ')'"},
    {"function f() {\n break;\n }", SCRIPT_ERR_SYNTAX,
     "ERROR LINE 02: Illegal 'break' command outside 'while' or 'for' blocks"},
    {"function f() { if (1) { continue; } }", SCRIPT_ERR_SYNTAX,
     "ERROR LINE 01: Illegal 'continue' command outside 'while' or 'for' blocks"},
    {"}", SCRIPT_ERR_SYNTAX, "ERROR LINE 01: The '}' command are too many"},
    {"var x = y;", SCRIPT_ERR_NO_VARIABLE, "ERROR LINE 01: The specified variable is missing: \"y\""},
    {"var x = 1 ! 2;", SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 01: Unsupported operator \"!\""},
    {"var x = 1 & 2;", SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 01: Unsupported operator \"&\""},
    {"var x = 1 | 2;", SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 01: Unsupported operator \"|\""},
    {"var x = 1 ^ 2;", SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 01: Unsupported operator \"^\""},
    {"var x = 0; ++x;", SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 01: Unsupported operator \"++var\", use \"var++\" instead"},
    {"var x = 0; --x;", SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 01: Unsupported operator \"--var\", use \"var--\" instead"},
    {"function f() { return f(); }", SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 01: Unsupported recursive operation on \"f\""},
    {"function g() { }\nvar x = g();", SCRIPT_ERR_SYNTAX,
     "ERROR LINE 02: The specified function must have a return variable: \"g\""},
    {"function f() { { var y = 1; } y = 2; return 1; }", SCRIPT_ERR_INTERNAL,
     "ERROR LINE 01: Internal error \"index_ret < _variable_index\""},
    {"var x = 1; x = (2 + 3, 4);", SCRIPT_ERR_SYNTAX, "ERROR LINE 01: Missing ')'"},
    {"var x = 1; x = (2 + 3;", SCRIPT_ERR_SYNTAX, "ERROR LINE 01: The specified line must end with ';'"},
    {"function g(a) { return a; } function f() { var x = 0; return g(x++; }", SCRIPT_ERR_SYNTAX, "ERROR LINE 01: Missing ')'"},
    {"var x = 1;\nx = 2", SCRIPT_ERR_SYNTAX, "ERROR LINE 02: The specified line must end with ';'"},
    {"var s = \"open;", SCRIPT_ERR_SYNTAX, "ERROR LINE 01: The specified line must end with ';'"},
    {"var x = ((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((1)))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))));",
     SCRIPT_ERR_SYNTAX, "ERROR LINE 01: Nesting deeper than 64 levels"},
    {"var x = 1; 5++;", SCRIPT_ERR_SYNTAX, "ERROR LINE 01: Left operand must be l-value"},
};

// Joins the fixture with a table row as parameter, so that each row is compiled in a fixture
// object of its own and no error state carries over from the row before.
class Diagnostics : public ScriptFixture, public ::testing::WithParamInterface<Diagnostic> {};

TEST_P(Diagnostics, GiveTheStatusAndTheLine) {
  const Diagnostic& d = GetParam();
  EXPECT_EQ(Compile(d.source), d.status) << d.source;
  EXPECT_EQ(Error(), d.message) << d.source;
  // The engine keeps the status as well as returning it, and both must agree; the cast brings it
  // to the signed type of the table.
  EXPECT_EQ(static_cast<i32>(m_pEngine->lastStatus), d.status);
}

// Rows are numbered by their position in the table, and the number ends the test's name. A row put
// in the middle therefore renames the tests after it.
INSTANTIATE_TEST_SUITE_P(Compiler, Diagnostics, ::testing::ValuesIn(kDiagnostics));

// Statements that compile the same way whatever their spelling.
TEST_F(Compiler, OneStatementBodiesGetTheirBraces) {
  // Each pair holds two spellings of one function. Line breaks and comments differ too, so equal
  // listings also show that the emitted code does not depend on the line a statement stands on.
  const char* variants[][2] = {
      {"function f(a) { var x = 0; if (a) x = 1; return x; }", "function f(a) { var x = 0; if (a) { x = 1; } return x; }"},
      {"function f(a) { var x = 0; if (a) x = 1; else\r\n x = 2; return x; }",
       "function f(a) { var x = 0; if (a) { x = 1; } else { x = 2; } return x; }"},
      {"function f(a) { var x = 0; if (a) x = 1; else x = 2; return x; }",
       "function f(a) { var x = 0; if (a) { x = 1; } else { x = 2; } return x; }"},
      {"function f(a) { var x = 0; while (x < a) x++; return x; }",
       "function f(a) { var x = 0; while (x < a) { x++; } return x; }"},
      {"function f(var a, var b) { return a; }", "function f(a, b) { return a; }"},
      {"function f(a) { var x = 0; /* one\ntwo */ x = a; // three\n return x; }",
       "function f(a) { var x = 0; x = a;\n\n return x; }"},
  };
  for (const auto& v : variants) {
    ASSERT_EQ(Compile(v[0]), 0) << v[0] << ": " << Error();
    // Kept as a copy, because compiling the second spelling replaces the record it was listed
    // from.
    const std::string first = ListFunction(*m_pInstance->root.functions[0]);
    ASSERT_EQ(Compile(v[1]), 0) << v[1] << ": " << Error();
    EXPECT_EQ(first, ListFunction(*m_pInstance->root.functions[0])) << v[0];
  }
}

TEST_F(Compiler, EmittedCodeOfAFunction) {
  ASSERT_EQ(Compile("function add(a, b) { return a + b; }"), 0) << Error();
  // Slot 0 is the result, slots 1 and 2 are a and b. The sum is built in slot 3: ASSIGN 3 1 copies
  // a and ADD 3 2 adds b. No copy back to slot 0 follows before RETURN, since REF 3 0 has already
  // tied slot 3 to it.
  EXPECT_EQ(ListFunction(*m_pInstance->root.functions[0]),
            "DECLARE 0 0\nBIND 0 0\nDECLARE 1 1\nBIND 1 1\nDECLARE 2 2\nBIND 2 2\n"
            "DECLARE 3 3\nREF 3 0\nDECLARE 1 1\nASSIGN 3 1\nDECLARE 2 2\nADD 3 2\nRETURN\n");
}

TEST_F(Compiler, EmittedCodeOfLoops) {
  ASSERT_EQ(Compile("function f() { var s = 0; for (var i = 0; i < 2; i++) { s += i; } while (s) { break; } return s; }"), 0)
      << Error();
  const ScriptFunctionRecord& f = *m_pInstance->root.functions[0];
  // In order: the for loop, its body, its step and the while loop. The while has no separate body
  // block, which is why there are four and not five.
  ASSERT_EQ(f.blocks.count, 4u);
  EXPECT_EQ(f.blocks[0]->kind, SCRIPT_BLOCK_FOR);
  EXPECT_EQ(f.blocks[0]->stepBlock, 2u);
  // The for loop takes slots 2 and 3 above s in slot 1. They are free again after it: the while
  // condition below is declared in slot 2.
  EXPECT_EQ(f.blocks[0]->popCount, 2u);
  EXPECT_EQ(f.blocks[3]->kind, SCRIPT_BLOCK_WHILE);
  // The loop block: condition, leave, pop, body, then the step at its end.
  EXPECT_EQ(ListBlock(*f.blocks[0]),
            "DECLARE 9 4\nDECLARE 5 2\nASSIGN 4 2\nDECLARE 10 5\nLT 4 5\nPOP 1\nLEAVEZERO 4\nPOP 1\nENTER 0 1\nENTER 0 2\n");
  // The while block holds its own body.
  EXPECT_EQ(ListBlock(*f.blocks[3]), "DECLARE 15 2\nDECLARE 1 1\nASSIGN 2 1\nLEAVEZERO 2\nPOP 1\nBREAK\n");
}

TEST_F(Compiler, LiteralsAndTheirTypes) {
  ASSERT_EQ(Compile("var a = 1.5; var b = 15; var c = 1.; var d = \"x y\"; var e = 4294967299;"), 0) << Error();
  struct Expect {
    u8 type;
    u32 value;
  };
  std::vector<Expect> constants;
  for (u32 i = 0; i < m_pInstance->root.variables.count; ++i) {
    const ScriptVariable* v = m_pInstance->root.variables[i];
    // Variables without a constant type are passed over, which leaves the five literals in the
    // order of the source.
    if (v->constType) constants.push_back({v->constType, v->constValue});
  }
  ASSERT_EQ(constants.size(), 5u);
  EXPECT_EQ(constants[0].type, SCRIPT_FLOAT);
  EXPECT_EQ(constants[0].value, ScriptFloatToULong(1.5f));
  EXPECT_EQ(constants[1].type, SCRIPT_ULONG);
  EXPECT_EQ(constants[1].value, 15u);
  // A literal ending in its point, "1.", is still a float.
  EXPECT_EQ(constants[2].value, ScriptFloatToULong(1.0f));
  EXPECT_EQ(constants[3].type, SCRIPT_STRING);
  // 4294967299 is 2^32 + 3. A literal too large for 32 bits stops at the highest value instead of
  // wrapping round to 3.
  EXPECT_EQ(constants[4].value, 0xFFFFFFFFu);
}

TEST_F(Compiler, HostFunctionsComeFirstInTheTopLevelList) {
  HostProbe a, b;
  a.Register(m_pEngine, m_pInstance, "first", 0);
  b.Register(m_pEngine, m_pInstance, "second", ScriptTypes(SCRIPT_TYPE_ULONG));
  ASSERT_EQ(Compile("function f() { return second(1); }"), 0) << Error();
  const ScriptFunctionRecord& root = m_pInstance->root;
  ASSERT_EQ(root.functions.count, 3u);
  // Host functions are numbered in the order of registration, so "second" has host index 1, and
  // the script's own f follows at index 2 of the list.
  EXPECT_EQ(root.functions[1]->hostIndex, 1u);
  // Exported but not declared: the missing SCRIPT_FN_DECLARED is what tells a host function from
  // one written in the script.
  EXPECT_EQ(root.functions[1]->flags, SCRIPT_FN_EXPORTED);
  EXPECT_EQ(root.functions[2]->index, 2u);
  EXPECT_NE(ListBlock(root.functions[2]->body).find("CALLHOST 1 1\n"), std::string::npos);
}

TEST_F(Compiler, ForwardCallsResolveByName) {
  ASSERT_EQ(Compile("function f() { return g(); } function g() { return 1; } function h() { return g(); }"), 0);
  const ScriptFunctionRecord& f = *m_pInstance->root.functions[0];
  // f is compiled before g has a body, so it keeps a record of its own for the call. Compile has
  // already marked that record as resolved by the time ScriptLink is called.
  ASSERT_EQ(f.functions.count, 1u);
  EXPECT_EQ(f.functions[0]->flags, SCRIPT_FN_RESOLVED);
  EXPECT_EQ(ScriptLink(m_pEngine, m_pInstance), 0);
}

// A global read in an argument has its own slot above the call's slots; the call takes it away
// with them. Left there, it stood above the result of a call of the same function around it,
// whose slots are found from the top: the outer call's result was lost.
TEST_F(Compiler, ACallTakesAwayTheSlotsItsArgumentsLeft) {
  struct Case {
    const char* expression;
    u32 expected;
  };
  // Each expected value starts with the 1 that s holds before the statement. For the first case,
  // sum(g, n) is 5 + 3 = 8, the outer call adds 1, and s ends as 1 + 8 + 1 = 10.
  const Case cases[] = {
      {"sum(sum(g, n), 1)", 1 + 8 + 1},        {"twice(twice(g))", 1 + 20},
      {"sum(sum(g, n), twice(h))", 1 + 8 + 14}, {"sum(g, n) + sum(h, n)", 1 + 8 + 10},
      {"sum(sum(n, g), sum(h, g))", 1 + 8 + 12}, {"sum(g, g) + g", 1 + 10 + 5},
  };
  for (const Case& c : cases) {
    const std::string source = std::string("var g = 5; var h = 7; function sum(a, b) { return a + b; }"
                                           " function twice(a) { return a * 2; }"
                                           " function f() { var n = 3; var s = 1; s = s + ") +
                               c.expression + "; return s; }";
    ASSERT_EQ(Compile(source), 0) << c.expression << ": " << Error();
    // Runs the top-level code first, which gives g and h the values 5 and 7 that f reads.
    ASSERT_EQ(Call(nullptr), 0) << Error();
    u32 result = 0;
    ASSERT_EQ(CallLong("f", &result), 0) << c.expression << ": " << Error();
    EXPECT_EQ(result, c.expected) << c.expression;
  }
  // Straight code no longer keeps a slot for each such call: the statement leaves the table as
  // it found it.
  ASSERT_EQ(Compile("var g = 5; function one(a) { return a; } function f() { var s = 0; s = s + one(g);"
                    " s = s + one(g); return s; }"),
            0)
      << Error();
  // f is declared last, so it is the last record however many functions stand before it.
  const std::string code = ListBlock(m_pInstance->root.functions[m_pInstance->root.functions.count - 1]->body);
  // Both statements alike: the call's slot and the global's, at 5 and 6, taken after the call.
  const std::string statement = "CALLSCRIPT 0\nPOP 2\nADD 3 4\nPOP 1\nASSIGN 1 3\nPOP 2\n";
  const size_t first = code.find(statement);
  ASSERT_NE(first, std::string::npos) << code;
  // Finding the same slot numbers a second time proves that the second statement began at the same
  // height as the first.
  EXPECT_NE(code.find(statement, first + 1), std::string::npos) << code;
}

}  // namespace

// The functions compiled before a failing statement stay in the tree, but none of it runs: a loop
// whose body failed has no step, and would never end.
TEST_F(Compiler, AFailedCompileRunsNothing) {
  // The second "var s" is the error. It comes when done is complete and the loop of f is only half
  // built.
  ASSERT_LT(Compile("function done() { return 1; }\n"
                    "function f() { var s = 0; for (var i = 0; i < 10; i++) { s = s + 1; var s = 3; } return s; }"),
            0);
  // done has a whole body, yet it is reported as absent: a failed compile disables the script as a
  // whole, not just the function with the error.
  EXPECT_EQ(ScriptHasFunction(m_pEngine, m_pInstance, "done"), 0);
  // (A budget, so that a run of the broken loop would end in its error rather than never.)
  m_pEngine->runBudget = 100000;
  u32 result = 0;
  EXPECT_LT(CallLong("done", &result), 0);
  EXPECT_LT(CallLong("f", &result), 0);
  EXPECT_LT(Call(nullptr), 0);
  // A compile that succeeds runs again.
  ASSERT_EQ(Compile("function done() { return 1; }"), 0) << Error();
  EXPECT_EQ(CallLong("done", &result), 0) << Error();
  EXPECT_EQ(result, 1u);
}
