// The interpreter compared with the copy of it kept in reference/ (the interpreter as it stood
// before its call path was reworked). Random programs and the script corpus run on both: after
// every call the status, the result word, the last status and error text, the host calls made
// and the saved globals and frames of both instances must be the same, byte for byte. A run that
// suspends is saved at each suspension and, most times, loaded into fresh engines and resumed
// there; otherwise it is resumed where it is.
//
// KEST_DIFF_PROGRAMS=N runs N random programs (300 by default) and KEST_DIFF_SEED=S starts at
// seed S (1 by default). A difference is reported with its seed, both sources and the calls that
// led to it; KEST_DIFF_SEED=S KEST_DIFF_PROGRAMS=1 runs that program alone.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../../fuzz/FuzzScript.h"
#include "Kest/ScriptCompiler.h"
#include "Kest/ScriptEngine.h"
#include "Kest/ScriptHost.h"
#include "Kest/ScriptInterpreter.h"
#include "Kest/ScriptSavedState.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "ScriptCorpusPrograms.h"
#include "reference/ScriptInterpreter.h"

namespace {

static_assert(kest_reference::SCRIPT_STEP_INSTRUCTIONS == SCRIPT_STEP_INSTRUCTIONS &&
                  kest_reference::SCRIPT_STEP_BYTES == SCRIPT_STEP_BYTES &&
                  kest_reference::SCRIPT_HOST_STEP_BYTES == SCRIPT_HOST_STEP_BYTES,
              "both interpreters price work alike");

// Suspensions of one call followed before the next call is made.
constexpr u32 kSuspensionsMax = 8;

// splitmix64: a seed gives the same program on every machine.
class Random {
 public:
  explicit Random(u64 seed) : m_state(seed) {}
  u32 Next() {
    u64 z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<u32>((z ^ (z >> 31)) >> 32);
  }
  u32 Below(u32 n) { return Next() % n; }
  bool Percent(u32 percent) { return Below(100) < percent; }
  template <class T>
  const T& Pick(const std::vector<T>& items) {
    return items[Below(static_cast<u32>(items.size()))];
  }

 private:
  u64 m_state;
};

std::string Hex(u32 value) {
  char text[16];
  UtilsSprintfA(text, "0x%08X", value);
  return text;
}

// ---- Cases ------------------------------------------------------------------------------------

// Texts of string literals and string arguments (static, so that both sides get the same words),
// of lengths on both sides of the word sizes short texts are read in.
const char* const kTexts[] = {"", "a", "bc", "x y", "q1", "door", "oil lamp", "an old red lamp", "a name past sixteen"};

// A call by name from the host.
struct EntryCall {
  std::string name;
  bool onParent = false;  // a function of the parent instance
  bool resume = false;
  u32 typeWord = 0;       // 0: no values
  std::vector<ScriptWord> args;
};

struct Case {
  std::string label;
  std::string parent;
  std::string child;
  u32 budget = 0;
  bool stopFlag = false;  // the engine has a stop flag (which hStop raises)
  std::vector<EntryCall> calls;
  bool callEveryFunction = false;  // instead of calls: each function of the child, as the corpus test does
  u64 seed = 0;                    // the choices made between calls (reload or resume in place)
  std::string replay;              // how to run the case alone
};

// ---- Random programs --------------------------------------------------------------------------

enum class Type : u8 { kULong, kFloat, kString };

struct Variable {
  std::string name;
  Type type;
  bool assignable;  // loop counters and recursion depths are only read
};

struct Function {
  std::string name;
  std::vector<Type> params;
  Type result;
  bool recursive;  // its first parameter is a depth that every call inside the group lowers
};

u32 TypeNibble(Type type) {
  return type == Type::kULong ? SCRIPT_TYPE_ULONG : type == Type::kFloat ? SCRIPT_TYPE_FLOAT : SCRIPT_TYPE_STRING;
}

// Writes a parent script (exported globals and functions) and a child script that uses them:
// globals of the three types, functions of 0 to 5 parameters calling each other (forward and
// back, as arguments, in expressions and conditions), a group of mutually recursive functions
// bounded by a depth parameter, loops with break, continue and early returns, and host calls
// that answer values, fail or suspend. The values are typed so that most statements run; a few
// operations are given a wrong type or a zero divisor on purpose.
class ProgramWriter {
 public:
  explicit ProgramWriter(u64 seed) : m_random(seed) {}

  Case Write() {
    Case c;
    c.seed = m_random.Next() | u64{m_random.Next()} << 32;
    const u32 budgets[] = {40, 150, 600, 1500, 4000, 4000};
    c.budget = budgets[m_random.Below(std::size(budgets))];
    c.stopFlag = m_random.Percent(50);
    c.parent = WriteParent();
    c.child = WriteChild();
    const u32 calls = 2 + m_random.Below(3);
    for (u32 i = 0; i < calls; ++i) c.calls.push_back(WriteCall());
    return c;
  }

 private:
  // Where the code being written stands.
  struct Context {
    bool parent = false;    // in the parent's script
    int function = -1;      // index of the function written, -1 at the top level
    std::string depth;      // the recursion depth parameter's name, or empty
    bool guarded = false;   // inside "if (depth > 0)": calls into the group may lower the depth
    u32 loops = 0;
    u32 blocks = 0;
    bool stringVariables = true;  // string variables may be read (not while assigning a string)
  };

  // ---- Writing lines ----

  void Line(const std::string& text) {
    m_out.append(2 * m_context.blocks + 2 * (m_context.function >= 0), ' ');
    m_out += text + "\n";
  }
  // Names are unique in their function, and at the top level in the script: a name declared
  // twice is refused.
  std::string NewName(const char* prefix) {
    const std::string owner = m_context.parent ? "x" : "";
    if (m_context.function < 0) return owner + prefix + "tv" + std::to_string(m_topNames++);
    return owner + prefix + std::to_string(m_context.function) + "v" + std::to_string(m_names++);
  }
  void Declare(const Variable& variable) { m_scopes.back().push_back(variable); }

  // ---- Values ----

  std::string Literal(Type type) {
    static const std::vector<std::string> floats = {"0.5", "1.5", "2.25", "3.0", "10.", "0.125", "0.0"};
    switch (type) {
      case Type::kULong:
        return m_random.Percent(5) ? "4000000000" : std::to_string(m_random.Below(10));
      case Type::kFloat:
        return m_random.Pick(floats);
      default:
        return std::string("\"") + kTexts[m_random.Below(std::size(kTexts))] + "\"";
    }
  }

  std::vector<const Variable*> Variables(Type type, bool assignable) const {
    std::vector<const Variable*> found;
    for (const auto& scope : m_scopes) {
      for (const Variable& v : scope) {
        if (v.type == type && (v.assignable || !assignable)) found.push_back(&v);
      }
    }
    return found;
  }

  // The functions the code being written may call: the parent's exported functions (later ones
  // only, from the parent), the child's functions declared after the caller, every function of
  // the recursive group from outside it, and the group's other functions from inside the guard.
  std::vector<const Function*> Callees() const {
    std::vector<const Function*> list;
    for (u32 j = 0; j < m_parentFunctions.size(); ++j) {
      if (!m_context.parent || static_cast<int>(j) > m_context.function) list.push_back(&m_parentFunctions[j]);
    }
    if (m_context.parent) return list;
    for (u32 j = 0; j < m_functions.size(); ++j) {
      const Function& f = m_functions[j];
      const int i = m_context.function;
      if (i < 0 || (m_functions[i].recursive ? f.recursive && m_context.guarded && static_cast<int>(j) != i
                                             : f.recursive || static_cast<int>(j) > i)) {
        list.push_back(&f);
      }
    }
    return list;
  }

  std::string Call(const Function& f, u32 depth) {
    std::string text = f.name + "(";
    u32 count = static_cast<u32>(f.params.size());
    if (m_random.Percent(2)) count = count ? count - 1 : count + 1;  // a missing or extra argument
    for (u32 k = 0; k < count; ++k) {
      if (k) text += ", ";
      if (k >= f.params.size()) {
        text += Literal(Type::kULong);
      } else if (k == 0 && f.recursive) {
        text += !m_context.depth.empty() ? m_context.depth + " - 1"
                                         : m_random.Percent(3) ? "150" : std::to_string(m_random.Below(4));
      } else if (f.params[k] == Type::kString && HasStringParameter() && m_random.Percent(30)) {
        // A string parameter passed on as it is, so that strings go down chains of calls.
        text += StringParameter();
      } else if (m_random.Percent(15)) {
        text += GlobalArgument(f.params[k], depth + 1);
      } else {
        text += Expression(f.params[k], depth + 1);
      }
    }
    return text + ")";
  }

  // The string parameters of the function being written (its scope follows the globals').
  bool HasStringParameter() const {
    if (m_context.function < 0 || !m_context.stringVariables || m_scopes.size() < 2) return false;
    for (const Variable& v : m_scopes[1]) {
      if (v.type == Type::kString) return true;
    }
    return false;
  }
  std::string StringParameter() {
    std::vector<const Variable*> strings;
    for (const Variable& v : m_scopes[1]) {
      if (v.type == Type::kString) strings.push_back(&v);
    }
    return m_random.Pick(strings)->name;
  }

  // An argument that reads a global (whose slot then lies among the call's slots): the global
  // alone or an operand of a sum, on either side.
  std::string GlobalArgument(Type type, u32 depth) {
    const std::vector<const Variable*> globals = Globals(type);
    if (globals.empty()) return Expression(type, depth);
    const std::string name = m_random.Pick(globals)->name;
    switch (m_random.Below(3)) {
      case 0: return name;
      case 1: return name + " + " + Atom(type, depth);
      default: return Atom(type, depth) + " + " + name;
    }
  }

  // A host call that answers a value of the type (randomFloat answers a ULONG, as the game's does).
  std::string HostCall(Type type, u32 depth) {
    switch (type) {
      case Type::kULong:
        switch (m_random.Below(m_context.parent ? 9 : 10)) {
          case 0: return "randomLong(1, 6)";
          case 1: return "randomFloat(1.0, 2.0)";
          case 2: return "hSum(" + Expression(Type::kULong, depth + 1) + ", " + Literal(Type::kULong) + ", 1)";
          case 3: return "hCheck(" + Expression(Type::kULong, depth + 1) + ")";
          case 4: return "hNone(" + Literal(Type::kULong) + ")";
          case 5: return "eTRACE(\"t\" + " + Atom(Type::kULong, depth + 1) + ")";
          case 6: return "hWait(" + Literal(Type::kULong) + ", \"w\")";
          case 7:
            // (A save of the frames while the host function runs sees them as the run stands.)
            if (m_random.Percent(50)) return "hSave(" + Literal(Type::kULong) + ")";
            return "sendObjectMessage(\"o\", \"m\", 1, 2)";
          case 8: return "hStop(" + Expression(Type::kULong, depth + 1) + ")";
          default: return CallBack();
        }
      case Type::kFloat:
        return "hHalf(" + Expression(Type::kFloat, depth + 1) + ")";
      default:
        return "hName(" + Expression(Type::kString, depth + 1) + ", " + Literal(Type::kULong) + ")";
    }
  }

  // A call of a function by name from a host function, while the caller runs: of another
  // function, of one whose run may be executing (refused), or of no function (refused).
  // The host passes no values: functions without parameters are the ones that run through.
  std::string CallBack() {
    std::vector<std::string> names;
    for (const Function& f : m_functions) {
      if (f.params.empty() || m_random.Percent(20)) names.push_back(f.name);
    }
    const std::string name = names.empty() || m_random.Percent(10) ? "kz" : m_random.Pick(names);
    return "hCall(\"" + name + "\", " + std::to_string(m_random.Below(2)) + ")";
  }

  std::string Atom(Type type, u32 depth) {
    if (m_random.Percent(1)) type = static_cast<Type>((static_cast<u32>(type) + 1 + m_random.Below(2)) % 3);
    const u32 r = m_random.Below(100);
    if (depth < 2 && r < 12) {
      std::vector<const Function*> callees;
      for (const Function* f : Callees()) {
        if (f->result == type) callees.push_back(f);
      }
      if (!callees.empty()) return Call(*m_random.Pick(callees), depth);
    }
    if (depth < 2 && r < 18) return HostCall(type, depth);
    if (depth < 2 && r < 22 && type != Type::kString) return Remainder(type);
    if (depth < 2 && r < 25) {
      // A number in parentheses may start with a minus (0 minus what follows).
      const bool minus = type != Type::kString && m_random.Percent(20);
      return (minus ? "(-" : "(") + Expression(type, depth + 1) + ")";
    }
    if (r < 70 && (type != Type::kString || m_context.stringVariables)) {
      const std::vector<const Variable*> variables = Variables(type, false);
      if (!variables.empty()) return m_random.Pick(variables)->name;
    }
    return Literal(type);
  }

  // "x - ((x / k) * k)", a remainder as scripts write it: x an operand or an expression in
  // parentheses (written twice), k a literal (zero now and then, a large ULONG, a FLOAT) or a
  // variable; now and then the second x or k differs, or a float value takes ULONG operands.
  std::string Remainder(Type type) {
    auto operand = [&](Type t) {
      const std::vector<const Variable*> variables = Variables(t, false);
      return variables.empty() || m_random.Percent(10) ? Literal(t) : m_random.Pick(variables)->name;
    };
    if (type == Type::kFloat && m_random.Percent(30)) type = Type::kULong;
    static const char* const kOperators[] = {" + ", " - ", " * ", " / "};
    auto group = [&]() {
      std::string text = operand(type) + kOperators[m_random.Below(4)] + operand(type);
      if (m_random.Percent(30)) text = "(" + text + ")" + kOperators[m_random.Below(4)] + operand(type);
      if (m_random.Percent(20)) text = operand(type) + kOperators[m_random.Below(4)] + "(" + text + ")";
      return "(" + text + ")";
    };
    const std::string x = m_random.Percent(40) ? group() : operand(type);
    std::string k = std::to_string(1 + m_random.Below(70));
    const u32 r = m_random.Below(10);
    if (r == 0) k = m_random.Percent(50) ? "0" : "4294967295";
    if (r == 1 || r == 2) k = operand(r == 1 ? type : Type::kFloat);
    if (r == 3) k = Literal(Type::kFloat);
    const std::string x2 = m_random.Percent(5) ? operand(type) : x;
    const std::string k2 = m_random.Percent(5) ? std::to_string(1 + m_random.Below(9)) : k;
    return "(" + x + " - ((" + x2 + " / " + k + ") * " + k2 + "))";
  }

  // Operands combined from left to right (the language has no precedence).
  std::string Expression(Type type, u32 depth) {
    std::string text;
    u32 more = m_random.Below(depth ? 2 : 4);
    if (type == Type::kString) {
      text = Atom(Type::kString, depth);
      while (more--) text += " + " + Atom(static_cast<Type>(m_random.Below(3)), depth);
      return text;
    }
    // (A ULONG value turned to a FLOAT by what follows: "(i - ((i / 4) * 4)) + 0.0".)
    const bool converted = type == Type::kFloat && m_random.Percent(25);
    const std::string first = converted && depth < 2 && m_random.Percent(30) ? Remainder(Type::kULong) : "";
    text = converted ? (first.empty() ? Atom(Type::kULong, depth) : first) + " + " + Atom(Type::kFloat, depth)
                     : Atom(type, depth);
    // A leading minus without parentheses: 0 minus the first operand ("-x", "-v * 0.5").
    if (m_random.Percent(8)) text = "-" + text;
    static const char* const kOperators[] = {" + ", " - ", " * ", " / "};
    while (more--) {
      const u32 op = m_random.Below(4);
      text += kOperators[op];
      const Type operand = type == Type::kFloat && m_random.Percent(50) ? Type::kULong : type;
      if (op == 3 && m_random.Percent(90)) {
        text += std::to_string(1 + m_random.Below(9));  // a zero divisor only now and then
      } else {
        text += Atom(operand, depth);
      }
    }
    return text;
  }

  // Two to five comparisons of numbers joined by "&&" and "||", grouped now and then, as a hit
  // test or a range check is written: each side a variable (a parameter, a global) or a literal,
  // alone or with one operator ("px < (x + w)", a remainder); now and then a value tested alone,
  // an operand of another type or a zero divisor, which a term the value does not need meets too.
  std::string Comparisons() {
    static const char* const kCompare[] = {" < ", " <= ", " > ", " >= ", " == ", " != "};
    static const char* const kOperators[] = {" + ", " - ", " * ", " / "};
    auto operand = [&]() -> std::string {
      if (m_random.Percent(5)) return Atom(static_cast<Type>(1 + m_random.Below(2)), 2);
      const std::vector<const Variable*> variables = Variables(Type::kULong, false);
      return variables.empty() || m_random.Percent(25) ? Literal(Type::kULong) : m_random.Pick(variables)->name;
    };
    auto side = [&]() {
      const std::string x = operand();
      const u32 r = m_random.Below(100);
      if (r < 60) return x;
      if (r < 70) {
        const std::string k = m_random.Percent(75) ? std::to_string(1 + m_random.Below(9)) : operand();
        return "(" + x + " - ((" + x + " / " + k + ") * " + k + "))";
      }
      const u32 op = m_random.Below(4);
      const std::string y = op == 3 && m_random.Percent(75) ? std::to_string(1 + m_random.Below(9)) : operand();
      return "(" + x + kOperators[op] + y + ")";
    };
    auto term = [&]() {
      if (m_random.Percent(8)) return side();
      return "(" + side() + kCompare[m_random.Below(6)] + side() + ")";
    };
    auto join = [&]() { return m_random.Percent(55) ? " && " : " || "; };
    const u32 count = 2 + m_random.Below(4);
    std::string text = term();
    for (u32 i = 1; i < count; ++i) {
      if (i + 1 < count && m_random.Percent(30)) {
        text += join() + ("(" + term() + join() + term() + ")");
        ++i;
      } else {
        text = (i > 1 && m_random.Percent(30) ? "(" + text + ")" : text) + join() + term();
      }
    }
    return text;
  }

  std::string Condition() {
    static const char* const kCompare[] = {" < ", " <= ", " > ", " >= ", " == ", " != "};
    const u32 r = m_random.Below(10);
    if (r == 8) return Comparisons();
    if (r < 4) return Expression(Type::kULong, 1) + kCompare[m_random.Below(6)] + Atom(Type::kULong, 1);
    if (r < 6) return Expression(Type::kFloat, 1) + kCompare[m_random.Below(6)] + Atom(Type::kFloat, 1);
    if (r < 7) {
      const std::vector<const Variable*> strings = Variables(Type::kString, false);
      const char* compare = m_random.Percent(50) ? " == " : " != ";
      if (!strings.empty() && m_random.Percent(50)) {
        // A string variable tested against a literal or another one, as a script tests a name.
        const std::string other = m_random.Percent(60) ? Literal(Type::kString) : m_random.Pick(strings)->name;
        if (m_random.Percent(30)) {
          // Either of two names, or both, as a script accepts one of two words.
          return "(" + m_random.Pick(strings)->name + compare + other + ")" + (m_random.Percent(50) ? " || " : " && ") +
                 "(" + m_random.Pick(strings)->name + (m_random.Percent(50) ? " == " : " != ") +
                 Literal(Type::kString) + ")";
        }
        return m_random.Pick(strings)->name + compare + other;
      }
      return Expression(Type::kString, 1) + compare + Atom(Type::kString, 1);
    }
    if (r < 8) {
      return "(" + Atom(Type::kULong, 1) + kCompare[m_random.Below(6)] + Atom(Type::kULong, 1) + ")" +
             (m_random.Percent(50) ? " && " : " || ") + "(" + Atom(Type::kULong, 1) + kCompare[m_random.Below(6)] +
             Atom(Type::kULong, 1) + ")";
    }
    if (r == 9 && m_random.Percent(50)) {
      // A global tested against a literal or a variable, as a state machine tests its state (a
      // string one by equality only).
      const u32 pick = m_random.Below(10);
      const Type type = pick < 6 ? Type::kULong : pick < 8 ? Type::kFloat : Type::kString;
      std::vector<const Variable*> globals;
      for (const Variable& v : m_scopes.front()) {
        if (v.type == type) globals.push_back(&v);
      }
      const std::vector<const Variable*> variables = Variables(type, false);
      if (!globals.empty() && type != Type::kString && m_random.Percent(30)) {
        // Two globals compared, then a third against a literal, as a loop runs while counters allow
        // (or the two alone, as a queue tests its head against its tail; now and then globals of
        // both number types).
        const std::string pair = m_random.Pick(globals)->name + kCompare[m_random.Below(6)] +
                                 (m_random.Percent(85) ? m_random.Pick(globals)->name : AnyGlobal());
        if (m_random.Percent(40)) return pair;
        return "(" + pair + ")" + (m_random.Percent(50) ? " && " : " || ") + "(" + m_random.Pick(globals)->name +
               kCompare[m_random.Below(6)] + Literal(type) + ")";
      }
      if (!globals.empty()) {
        const char* compare = type == Type::kString ? kCompare[4 + m_random.Below(2)] : kCompare[m_random.Below(6)];
        return m_random.Pick(globals)->name + compare +
               (m_random.Percent(50) || variables.empty() ? Literal(type) : m_random.Pick(variables)->name);
      }
    }
    return Expression(r < 9 ? Type::kULong : Type::kFloat, 1);
  }

  // ---- Statements ----

  // A block's opening line, then its statements see the block's own variables. Braces stand
  // where the program's style puts them: after the head, or on lines of their own.
  void Open(const std::string& head, const std::vector<Variable>& locals = {}) {
    if (m_bracesOnOwnLines) {
      Line(head);
      Line("{");
    } else {
      Line(head + " {");
    }
    ++m_context.blocks;
    m_scopes.push_back(locals);
  }
  // The next block of an if statement ("else if (...)" or "else").
  void Reopen(const std::string& head) {
    m_scopes.pop_back();
    --m_context.blocks;
    if (m_bracesOnOwnLines) {
      Line("}");
      Open(head);
      return;
    }
    Line("} " + head + " {");
    ++m_context.blocks;
    m_scopes.emplace_back();
  }
  void Close() {
    m_scopes.pop_back();
    --m_context.blocks;
    Line("}");
  }
  // A body of one statement without braces, on the head's line or the next.
  void Unbraced(const std::string& head, const std::string& statement) {
    if (m_random.Percent(50)) return Line(head + " " + statement);
    Line(head);
    Line("  " + statement);
  }
  // A statement that declares nothing, as an unbraced body holds it.
  std::string SimpleStatement() {
    const std::vector<const Variable*> targets = Variables(Type::kULong, true);
    const u32 r = m_random.Below(10);
    if (r < 2 && m_context.loops > 0) return m_random.Percent(50) ? "break;" : "continue;";
    if (r < 4 && m_context.function >= 0) {
      const Type result = m_context.parent ? m_parentFunctions[m_context.function].result
                                           : m_functions[m_context.function].result;
      return "return " + Expression(result, 0) + ";";
    }
    if (r < 5 || targets.empty()) return HostCall(Type::kULong, 0) + ";";
    return m_random.Pick(targets)->name + " = " + Expression(Type::kULong, 0) + ";";
  }

  void Statements(u32 count) {
    for (u32 i = 0; i < count; ++i) Statement();
  }

  void Assignment() {
    const Type type = static_cast<Type>(m_random.Below(3));
    const std::vector<const Variable*> targets = Variables(type, true);
    if (targets.empty()) return Line("var " + NewVariable(type) + ";");
    const std::string name = m_random.Pick(targets)->name;
    if (type == Type::kString) {
      // A copy of another string variable (of one size of block or another, in place or not).
      const std::vector<const Variable*> sources = Variables(Type::kString, false);
      if (!sources.empty() && m_random.Percent(25)) return Line(name + " = " + m_random.Pick(sources)->name + ";");
      // No string variable on the right: a string fed back into itself would double each turn.
      m_context.stringVariables = false;
      Line(name + (m_random.Percent(50) ? " += " + Atom(static_cast<Type>(m_random.Below(3)), 1)
                                        : " = " + Expression(Type::kString, 0)) + ";");
      m_context.stringVariables = true;
      return;
    }
    static const char* const kForms[] = {" = ", " = ", " += ", " -= ", " *= "};
    const u32 form = m_random.Below(7);
    if (form == 5) return Line(name + (m_random.Percent(50) ? "++;" : "--;"));
    if (form == 6) return Line(name + " /= " + std::to_string(m_random.Percent(95) ? 1 + m_random.Below(4) : 0) + ";");
    const Type value = type == Type::kFloat && m_random.Percent(30) ? Type::kULong : type;
    Line(name + kForms[form] + Expression(value, 0) + ";");
  }

  // "var name = value;" in the innermost scope; answers the name.
  std::string NewVariable(Type type) {
    const std::string name = NewName("m");
    const std::string value = Expression(type, 0);
    Declare(Variable{name, type, true});
    return name + " = " + value;
  }

  void Loop() {
    const std::string counter = NewName("q");
    std::string start = "0";
    std::string bound = m_random.Percent(85) ? std::to_string(1 + m_random.Below(4))
                        : m_random.Percent(50) ? "30"
                                               : Atom(Type::kULong, 2);
    // A bound in parentheses from where the counter starts: "q = v; q < (v + 3)".
    if (m_random.Percent(15)) {
      start = Atom(Type::kULong, 2);
      bound = "(" + start + " + " + std::to_string(1 + m_random.Below(4)) + ")";
    }
    // Now and then the bound is joined by more comparisons ("(q < 3) && (v != w)"), the counter
    // counts down to where it started from ("q = v + 3; q > v; q--"), stops at a value of three
    // operands ("q < ((v - w) + 2)"), or starts from a value of any type (a FLOAT or a string
    // that its first test or step then meets).
    std::string test = counter + " < " + bound, step = counter + "++";
    const u32 shape = m_random.Below(100);
    if (shape < 10) {
      // The bound and more comparisons, as a loop runs while its counters allow.
      test = "(" + test + ")" + (m_random.Percent(70) ? " && (" : " || (") + Comparisons() + ")";
    } else if (shape < 18) {
      const std::string from = Atom(Type::kULong, 2);
      start = "(" + from + " + " + std::to_string(m_random.Below(4)) + ")";
      test = counter + " > " + (m_random.Percent(50) ? from : "0");
      step = counter + "--";
    } else if (shape < 24) {
      test = counter + " < ((" + Atom(Type::kULong, 2) + " - " + Atom(Type::kULong, 2) + ") + " +
             std::to_string(1 + m_random.Below(3)) + ")";
    } else if (shape < 28) {
      start = Atom(static_cast<Type>(m_random.Below(3)), 2);
    }
    ++m_context.loops;
    if (m_random.Percent(50)) {
      Line("var " + counter + " = " + start + ";");
      Declare(Variable{counter, Type::kULong, false});
      Open("while (" + test + ")");
      Line(step + ";");
    } else {
      const std::string head = "for (var " + counter + " = " + start + "; " + test + "; " + step + ")";
      if (m_random.Percent(20)) {
        m_scopes.push_back({Variable{counter, Type::kULong, false}});
        Unbraced(head, SimpleStatement());
        m_scopes.pop_back();
        --m_context.loops;
        return;
      }
      Open(head, {Variable{counter, Type::kULong, false}});
    }
    Statements(1 + m_random.Below(2));
    Close();
    --m_context.loops;
  }

  // An if statement with else-if blocks and an else block, each braced or (a fifth of them) a
  // single statement without braces.
  void If() {
    std::string head = "if (" + Condition() + ")";
    bool open = false;
    for (u32 part = 0;; ++part) {
      if (m_random.Percent(20)) {
        if (open) Close();
        open = false;
        Unbraced(head, SimpleStatement());
      } else if (open) {
        Reopen(head);
        Statements(1);
      } else {
        Open(head);
        Statements(part == 0 ? 1 + m_random.Below(2) : 1);
        open = true;
      }
      if (head == "else") break;
      if (m_random.Percent(30)) {
        head = "else if (" + Condition() + ")";
      } else if (m_random.Percent(40)) {
        head = "else";
      } else {
        break;
      }
    }
    if (open) Close();
  }

  // Calls into the recursive group, with the depth lowered, under "if (depth > 0)".
  void Recursion() {
    m_context.guarded = true;
    std::vector<const Function*> group;
    for (const Function* f : Callees()) {
      if (f->recursive) group.push_back(f);
    }
    if (!group.empty()) {
      Open("if (" + m_context.depth + " > 0)");
      const Function& callee = *m_random.Pick(group);
      const Type result = m_context.parent ? m_parentFunctions[m_context.function].result
                                           : m_functions[m_context.function].result;
      if (result != Type::kString && callee.result == result && m_random.Percent(20)) {
        // The value of two calls returned at once: "return f(d - 1, ..) op g(d - 1, ..);".
        std::vector<const Function*> alike;
        for (const Function* f : group) {
          if (f->result == result) alike.push_back(f);
        }
        Line("return " + Call(callee, 1) + (m_random.Percent(50) ? " + " : " - ") + Call(*m_random.Pick(alike), 1) +
             ";");
        Close();
        m_context.guarded = false;
        return;
      }
      const std::string name = NewName("m");
      const std::string call = Call(callee, 0);
      Line("var " + name + " = " + call + (m_random.Percent(50) ? " + " + Atom(callee.result, 1) : "") + ";");
      Declare(Variable{name, callee.result, true});
      if (m_random.Percent(50)) Statement();
      Close();
    }
    m_context.guarded = false;
  }

  void Statement() {
    const bool inFunction = m_context.function >= 0;
    const bool nest = m_context.blocks < 3 && !m_context.guarded;
    const u32 r = m_random.Below(100);
    if (r < 14) return Line("var " + NewVariable(static_cast<Type>(m_random.Below(3))) + ";");
    if (r < 40) return Assignment();
    if (r < 52 && nest) return If();
    if (r < 62 && nest) return Loop();
    if (r < 70) {
      const std::vector<const Function*> callees = Callees();
      if (!callees.empty()) return Line(Call(*m_random.Pick(callees), 0) + ";");
      return Line(HostCall(Type::kULong, 0) + ";");
    }
    if (r < 76) {
      switch (m_random.Below(3)) {
        case 0: return Line("eASSERT(" + Literal(Type::kString) + ");");
        case 1: return Line("_command(\"a\", \"b\", " + Expression(Type::kString, 1) + ");");
        default: return Line("hWait(" + Expression(Type::kULong, 1) + ", " + Literal(Type::kString) + ");");
      }
    }
    if (r < 83) return Line(HostCall(static_cast<Type>(m_random.Below(3)), 0) + ";");
    if (r < 90 && m_context.loops > 0) {
      const char* jump = m_random.Percent(50) ? "break;" : "continue;";
      if (m_random.Percent(15)) return Line(jump);
      Open("if (" + Condition() + ")");
      Line(jump);
      return Close();
    }
    if (r < 94 && inFunction) {
      const Type result = m_context.parent ? m_parentFunctions[m_context.function].result
                                           : m_functions[m_context.function].result;
      Open("if (" + Condition() + ")");
      Line("return " + Returned(result) + ";");
      return Close();
    }
    if (r < 97 && inFunction) return GlobalStep();
    if (r < 100 && inFunction) return CallResult();
    Assignment();
  }

  // The globals of a type (the top-level scope's).
  std::vector<const Variable*> Globals(Type type) const {
    std::vector<const Variable*> found;
    for (const Variable& v : m_scopes.front()) {
      if (v.type == type) found.push_back(&v);
    }
    return found;
  }

  // A global of any type (a name of the top-level scope that is one).
  std::string AnyGlobal() {
    const std::vector<const Variable*> globals = Globals(static_cast<Type>(m_random.Below(3)));
    return globals.empty() ? Literal(Type::kULong) : m_random.Pick(globals)->name;
  }

  // A return's value: now and then a global of the type, alone or combined with more operands
  // (as a counter's function answers it); else any expression.
  std::string Returned(Type type) {
    const std::vector<const Variable*> globals = Globals(type);
    if (type == Type::kString || globals.empty() || m_random.Percent(60)) return Expression(type, 0);
    static const char* const kOperators[] = {" + ", " - ", " * ", " / "};
    if (m_random.Percent(30)) {
      // Globals in parentheses on both sides, as a ring of recent values sums them up.
      auto group = [&] {
        return "(" + m_random.Pick(globals)->name + kOperators[m_random.Below(3)] + m_random.Pick(globals)->name + ")";
      };
      return group() + kOperators[m_random.Below(3)] + group();
    }
    std::string text = m_random.Pick(globals)->name;
    for (u32 more = m_random.Below(3); more; --more) {
      const u32 op = m_random.Below(4);
      text += kOperators[op] + (op == 3 && m_random.Percent(80) ? std::to_string(1 + m_random.Below(9)) : Atom(type, 1));
    }
    return text;
  }

  // A global stepped by a called function, as a clock or a counter is: "g = g (op) operand" (or
  // another global on the right), of a global of either number type, now and then the wrong one.
  void GlobalStep() {
    const Type type = m_random.Percent(75) ? Type::kULong : Type::kFloat;
    const std::vector<const Variable*> globals = Globals(type);
    if (globals.empty()) return Assignment();
    const std::string name = m_random.Pick(globals)->name;
    const std::vector<const Variable*> others = Globals(m_random.Percent(90) ? type : Type::kString);
    const std::string source = m_random.Percent(80) || others.empty() ? name : m_random.Pick(others)->name;
    static const char* const kOperators[] = {" + ", " - ", " * ", " / ", " > ", " == "};
    const u32 op = m_random.Below(8);
    if (op == 7) {
      // Globals shifted one into the next ("a = b; b = c; c = v;"), as a ring of values is kept.
      std::string to = name;
      for (u32 more = 1 + m_random.Below(3); more; --more) {
        const std::string from = m_random.Pick(globals)->name;
        Line(to + " = " + from + ";");
        to = from;
      }
      return Line(to + " = " + Atom(type, 1) + ";");
    }
    if (op == 6) {
      // Copied, or given a literal (of its type or, now and then, the other), or stepped by one.
      static const char* const kSteps[] = {" = ", " += ", " -= "};
      const Type literal = m_random.Percent(85) ? type : type == Type::kULong ? Type::kFloat : Type::kULong;
      if (m_random.Percent(50)) return Line(name + " = " + source + ";");
      if (m_random.Percent(20)) return Line(name + (m_random.Percent(50) ? "++;" : "--;"));
      return Line(name + kSteps[m_random.Below(3)] + Literal(literal) + ";");
    }
    const std::string operand = op == 3 && m_random.Percent(90) ? std::to_string(1 + m_random.Below(9))
                                : m_random.Percent(50)            ? Literal(type)
                                                                  : Atom(type, 1);
    Line(name + " = " + source + kOperators[op] + operand + ";");
  }

  // A called function's result assigned, combined into a variable by an operator or tested, as a
  // loop adds up its calls' results; now and then a FLOAT result.
  void CallResult() {
    std::vector<const Function*> callees;
    const bool floats = m_random.Percent(20);
    for (const Function* f : Callees()) {
      if (f->result == Type::kULong || (floats && f->result == Type::kFloat)) callees.push_back(f);
    }
    const std::vector<const Variable*> targets = Variables(Type::kULong, true);
    if (callees.empty() || targets.empty()) return Assignment();
    const std::string call = Call(*m_random.Pick(callees), 1);
    const std::string name = m_random.Pick(targets)->name;
    static const char* const kOperators[] = {" - ", " * ", " / ", " < ", " == ", " && "};
    switch (m_random.Below(5)) {
      case 0: return Line(name + " = " + name + " + " + call + ";");
      case 1: return Line(name + " += " + call + ";");
      case 2: return Line(name + " = " + call + ";");
      case 3: return Line(name + " = " + name + kOperators[m_random.Below(std::size(kOperators))] + call + ";");
      default:
        Open("if (" + call + " > " + Literal(Type::kULong) + ")");
        Line(name + " = " + Atom(Type::kULong, 1) + ";");
        return Close();
    }
  }

  // "function name(params) { ... return value; }"
  void WriteFunction(const Function& f, int index, bool exported) {
    m_context.function = index;
    m_context.depth.clear();
    m_names = 0;
    std::vector<Variable> params;
    std::string list;
    for (u32 k = 0; k < f.params.size(); ++k) {
      const std::string name = NewName("p");
      if (k == 0 && f.recursive) m_context.depth = name;
      params.push_back(Variable{name, f.params[k], !(k == 0 && f.recursive)});
      list += (k ? ", " : "") + name;
    }
    m_out += std::string(exported ? "export " : "") + "function " + f.name + "(" + list + ") {\n";
    m_scopes.push_back(params);
    // Small functions as scripts write them, which calls may run without their frames: a bare
    // "return", or a first statement "if (condition) return value;", alone or before the return.
    // The function's last return, and its end.
    auto close = [&](const std::string& returned) {
      Line("return " + returned + ";");
      m_scopes.pop_back();
      m_out += "}\n";
      m_context.function = -1;
      m_context.depth.clear();
    };
    const u32 shape = m_random.Below(100);
    if (shape < 15 && !f.recursive) return close(Expression(f.result, 0));
    if (shape < 35) {
      const bool braces = m_random.Percent(50);
      const std::string condition = m_random.Percent(40) ? Comparisons() : Condition();
      Line("if (" + condition + ")" + (braces ? " { " : " ") + "return " + Expression(f.result, 0) + ";" +
           (braces ? " }" : ""));
      if (shape < 22 && !f.recursive) return close(Expression(f.result, 0));
    }
    Statements(1 + m_random.Below(m_context.parent ? 2 : 3));
    if (f.recursive) Recursion();
    Statements(m_random.Below(2));
    close(Returned(f.result));
  }

  // Top-level variables; each declared name is visible to the functions written after.
  void WriteGlobals(const char* prefix, u32 count, bool exportSome) {
    static const char* const kLetters[] = {"u", "f", "s"};
    for (u32 i = 0; i < count; ++i) {
      const Type type = static_cast<Type>(i < 3 ? i : m_random.Below(3));
      const std::string name = std::string(prefix) + kLetters[static_cast<u32>(type)] + std::to_string(i);
      const bool exported = exportSome ? m_random.Percent(40) : i < 3;
      m_out += std::string(exported ? "export " : "") + "var " + name + " = " + Literal(type) + ";\n";
      m_globals.push_back(Variable{name, type, true});
      if (exported) m_exports.push_back(m_globals.back());
    }
  }

  void TopLevel(u32 statements) {
    m_scopes.emplace_back();
    Statements(statements);
    m_scopes.pop_back();
  }

  std::string WriteParent() {
    m_context = Context{};
    m_bracesOnOwnLines = m_random.Percent(50);
    m_context.parent = true;
    m_out.clear();
    WriteGlobals("x", 4, false);
    m_scopes = {m_globals};
    const u32 count = 1 + m_random.Below(2);
    for (u32 j = 0; j < count; ++j) {
      Function f{"xk" + std::to_string(j), {}, m_random.Percent(80) ? Type::kULong : Type::kFloat, false};
      for (u32 k = m_random.Below(3); k > 0; --k) f.params.push_back(static_cast<Type>(m_random.Below(3)));
      m_parentFunctions.push_back(f);
    }
    for (u32 j = 0; j < count; ++j) WriteFunction(m_parentFunctions[j], static_cast<int>(j), true);
    TopLevel(m_random.Below(2));
    m_context.parent = false;
    m_globals = m_exports;
    return m_out;
  }

  std::string WriteChild() {
    m_out.clear();
    m_bracesOnOwnLines = m_random.Percent(50);
    m_names = 0;
    WriteGlobals("g", 2 + m_random.Below(4), true);
    m_scopes = {m_globals};
    const u32 count = 2 + m_random.Below(4);
    const u32 group = m_random.Percent(60) ? 2 + m_random.Below(2) : 0;
    for (u32 i = 0; i < count; ++i) {
      Function f{"k" + std::to_string(i), {}, Type::kULong, i < group};
      const u32 r = m_random.Below(100);
      f.result = r < 70 ? Type::kULong : r < 98 ? Type::kFloat : Type::kString;
      if (f.recursive) f.params.push_back(Type::kULong);
      for (u32 k = m_random.Below(f.recursive ? 3 : 6); k > 0; --k) {
        f.params.push_back(static_cast<Type>(m_random.Below(3)));
      }
      m_functions.push_back(f);
    }
    // Top-level code before, between and after the functions; callers come before and after
    // their callees.
    std::vector<u32> order(count);
    for (u32 i = 0; i < count; ++i) order[i] = i;
    for (u32 i = count; i > 1; --i) std::swap(order[i - 1], order[m_random.Below(i)]);
    TopLevel(m_random.Below(3));
    for (u32 i : order) {
      WriteFunction(m_functions[i], static_cast<int>(i), m_random.Percent(20));
      if (m_random.Percent(30)) TopLevel(1 + m_random.Below(2));
    }
    TopLevel(m_random.Below(3));
    if (m_random.Percent(60)) WriteKernel();
    if (m_random.Percent(40)) WriteStringKernel();
    if (m_random.Percent(40)) WriteGetterKernel();
    if (m_random.Percent(40)) WriteNumbersKernel();
    return m_out;
  }

  // Functions of numbers only calling each other, as the numbers tier runs them: a mutual
  // recursion whose bottom divides, now and then by zero, at a depth that may pass the fast
  // run's levels or the frames' limit; a loop in a called function long enough for the budget to
  // run out inside it; now and then a FLOAT handed down the chain, which its comparison refuses;
  // a call's value given to a call, the sum of two calls assigned, and blocks that end together
  // (whose moves the tier joins). "nrun(n)" runs them.
  void WriteNumbersKernel() {
    static const char* const kDepths[] = {"3", "12", "40", "140"};
    static const char* const kLoops[] = {"5", "60", "400"};
    const std::string divisor = m_random.Percent(50) ? std::to_string(1 + m_random.Below(4))
                                                     : "(x - " + std::to_string(m_random.Below(40)) + ")";
    m_out += "function n3(x) {\n  if (x > 100) {\n    if (x > 200) { x = x - 150; }\n  }\n  return x + 1;\n}\n";
    m_out += "function n0(d, x) {\n  if (d == 0) { return x / " + divisor + "; }\n  return n1(d - 1, n3(x)) + 1;\n}\n";
    m_out += "function n1(d, x) {\n  var t = n0(d, x * 2) + n2(d - (d / 4) * 4, x);\n"
             "  if (t > 1000) {\n    t = t - 1000;\n    if (t > 500) { t = t - 3; }\n  }\n  return t;\n}\n";
    m_out += "function n2(k, x) {\n  var s = x;\n  for (var j = 0; j < k; j++) {\n    s = s + (j * 2);\n"
             "    if (s > 5000) { s = s - 5000; }\n  }\n  return s;\n}\n";
    const std::string deep = m_random.Percent(30) ? std::string("    if (i == 3) { s = s + n0(") +
                                                         kDepths[m_random.Below(std::size(kDepths))] + ", " +
                                                         (m_random.Percent(50) ? "i + 0.5" : "i") + "); }\n"
                                                   : "";
    WriteNumbersChain();
    m_out += std::string("function nrun(n) {\n  var s = 0;\n  for (var i = 0; i < n; i++) {\n    s = s + n0(") +
             kDepths[m_random.Below(2)] + ", i) + n2(" + kLoops[m_random.Below(std::size(kLoops))] + ", i);\n" + deep +
             "    s = s + n5(i, " + std::to_string(m_random.Below(5)) + ") + n8(i);\n" +
             (m_random.Percent(50) ? "    s = s + n4(i - ((i / 5) * 5) + 3, 2, 1);\n" : "") + "  }\n  return s;\n}\n";
    m_functions.push_back(Function{"nrun", {Type::kULong}, Type::kULong, false});
  }

  // The numbers kernel's chain of calls as the register code meets it: calls as values of calls
  // (n4 and n9), a call's value taken by an operator through the result ("return f() - b"), a local
  // assigned a call's value, a leaf returning an expression, a FLOAT local assigned a call's
  // ULONG and a call tested in a condition (n8), a callee assigning its parameter (whose slot is
  // its caller's call slot in the register code); operators and literals drawn, now and then a
  // FLOAT or a divisor that reaches zero.
  void WriteNumbersChain() {
    static const char* const kOperators[] = {"+", "-", "*"};
    const auto pick = [this](u32 limit) { return std::to_string(m_random.Below(limit)); };
    const std::string op = kOperators[m_random.Below(std::size(kOperators))];
    for (const char* const pair : {"n4n9", "n9n4"}) {
      const std::string self(pair, 2), other(pair + 2, 2);
      m_out += "function " + self + "(a, b, c) {\n  if (b >= a) { return c; }\n  return " + other + "(" + other +
               "(a - 1, b, c), " + other + "(b - 1, c, a), " + other + "(c - 1, a, b));\n}\n";
    }
    m_out += "function n5(a, b) { return n6(a, b, a " + op + " b) - b; }\n";
    m_out += "function n6(a, b, c) {\n  var u = n7(a, c);\n  if (u > " + pick(60) + ") {\n    u = u - " + pick(40) +
             ";\n  }\n  return u + (b / " + (m_random.Percent(20) ? "(a - " + pick(30) + ")" : std::string("2")) +
             ");\n}\n";
    m_out += "function n7(a, b) { " + (m_random.Percent(50) ? std::string("b = b + 1; ") : "") + "return (a * " +
             (m_random.Percent(15) ? std::string("0.5") : pick(7)) + ") " + op + " b; }\n";
    m_out += "function n8(x) {\n  var f = " + (m_random.Percent(50) ? std::string("0.5") : pick(3)) +
             ";\n  f = n7(x, 1);\n  if (n7(x, 2) > " + pick(40) + ") { f = f + 1; }\n  return f;\n}\n";
  }

  // Strings through calls and globals in a loop, as scene scripts keep a name or a state: a
  // function given a string value tests it and sets a global string, which the loop reads into
  // a local, compares with literals and variables and assigns literals and joins. Now and then
  // the text grows past SCRIPT_STEP_BYTES' worth of bytes, which costs steps of the budget.
  // "srun(n)" runs them.
  void WriteStringKernel() {
    const std::string a = Literal(Type::kString), b = Literal(Type::kString), c = Literal(Type::kString);
    const std::string grow = m_random.Percent(25) ? "    if (i == 4) { var k = 0; while (k < 40) { w = w + \"" +
                                                        std::string(30, 'w') + "\"; k++; } }\n"
                                                  : "";
    m_out += "var sg = " + a + ";\n";
    m_out += "function s0(name, k) {\n  if (name == " + b + ") { sg = " + c + "; return k + 1; }\n" +
             "  else if (name != sg) { sg = name; }\n  return k + 2;\n}\n";
    m_out += "function srun(n) {\n  var hits = 0; var here = " + a + "; var w = " + b + ";\n" +
             "  for (var i = 0; i < n; i++) {\n" +
             "    if ((i - ((i / 3) * 3)) == 1) { w = " + c + "; } else if ((i - ((i / 3) * 3)) == 2) { w = w + " + a +
             "; } else { w = " + b + "; }\n" + grow +
             "    hits = s0(w, hits);\n" +
             "    here = sg;\n" +
             "    if (here == " + a + ") { hits = hits + 3; sg = " + b + "; }\n" +
             "    else if (sg == w) { hits = hits + 5; }\n" +
             "    else if (sg != here) { hits = hits + 7; sg = here + " + c + "; }\n" +
             "  }\n  return hits;\n}\n";
    m_functions.push_back(Function{"srun", {Type::kULong}, Type::kULong, false});
  }

  // Getters of globals called in a loop's condition and in its expressions, as a scene script
  // asks for a stock or a score: a function that returns a global, or a value of globals, its
  // parameters and literals in any order. Now and then a global becomes a FLOAT while the loop
  // runs, or is given a string, refused, or a getter reads a string global. "grun(n)" runs them;
  // the getters are called from outside too.
  void WriteGetterKernel() {
    static const char* const kOperators[] = {" + ", " - ", " * ", " / ", " < ", " == ", " && "};
    const auto value = [this](const std::vector<std::string>& params) {
      std::vector<std::string> operands{"gq", "gr", std::to_string(m_random.Below(5))};
      operands.insert(operands.end(), params.begin(), params.end());
      if (m_random.Percent(20)) operands.push_back("1.5");
      if (m_random.Percent(10)) operands.push_back("gs");
      std::string text = m_random.Percent(60) ? "gq" : m_random.Pick(operands);
      for (u32 more = m_random.Below(4); more; --more) {
        text += kOperators[m_random.Below(std::size(kOperators))] + m_random.Pick(operands);
      }
      return text;
    };
    static const char* const kChanges[] = {"gr = 2.5;", "gs = \"ab\";", "gq = gq + 0.5;", "gq = \"x\";",
                                           "gr = gr + 1;", "gs = gs + 1;"};
    const std::string change = m_random.Percent(60) ? kChanges[m_random.Below(std::size(kChanges))] : "";
    m_out += "var gq = 0;\nvar gr = " + std::to_string(1 + m_random.Below(5)) + ";\nvar gs = \"g\";\n";
    m_out += std::string("function g0() { return ") + (m_random.Percent(10) ? "gs" : "gq") + "; }\n";
    m_out += "function g1(a) { return " + value({"a"}) + "; }\n";
    m_out += "function g2(a, b) { return " + value({"a", "b"}) + "; }\n";
    m_out += "function g3() { return " + value({}) + "; }\n";
    m_out += "function grun(n) {\n  var i = 0; var s = 0; gq = n + 2;\n"
             "  while (g0() > 0) {\n"
             "    gq = gq - 1;\n"
             "    s = s + g1(i);\n"
             "    if (g2(i, s - ((s / 7) * 7)) > 3) { s = s + 1; }\n"
             "    s = s + g3();\n"
             "    if (i == " + std::to_string(m_random.Below(4)) + ") { " + change + " }\n"
             "    i = i + 1;\n  }\n  return s + g0();\n}\n";
    m_functions.push_back(Function{"g0", {}, Type::kULong, false});
    m_functions.push_back(Function{"g1", {Type::kULong}, Type::kULong, false});
    m_functions.push_back(Function{"g2", {Type::kULong, Type::kULong}, Type::kULong, false});
    m_functions.push_back(Function{"g3", {}, Type::kULong, false});
    m_functions.push_back(Function{"grun", {Type::kULong}, Type::kULong, false});
  }

  // Small numeric functions called many times from a loop, as scene scripts call their helpers:
  // a bare "return" of an expression, a first "if (...) return ...;" before recursion, a
  // recursion whose tail is not a single expression (functions do not call themselves: they
  // recurse through a second one), a FLOAT helper, an else-if chain of four parameters and a
  // for loop of five, with braces after the heads, on lines of their own or left out. Some
  // divide by a value that may be zero, some are given a FLOAT where a ULONG is expected, some
  // may wait inside the recursion or the for loop. "qrun(n)" runs them.
  void WriteKernel() {
    static const char* const kOperators[] = {"+", "-", "*", "/", "<", "==", "&&"};
    const auto op = [this]() { return std::string(kOperators[m_random.Below(std::size(kOperators))]); };
    const std::string lit = std::to_string(m_random.Below(4));
    m_out += "function q0(a, b) { return a " + op() + " b " + op() + " " + lit + "; }\n";
    m_out += "function q1(x, y) {\n  if (x < 2) return x " + op() + " y;\n";
    if (m_random.Percent(30)) m_out += "  if (x == 3) { hWait(1, \"w\"); }\n";
    m_out += "  return q1b(x - 1, y) " + op() + " q0(x, y " + op() + " 1);\n}\n";
    m_out += "function q1b(x, y) { if (x < 2) return x + y; return q1(x - 1, y) + 1; }\n";
    m_out += "function q2(x) { if (x < 1) { return " + lit + "; } var t = x - 1; return q2b(t) + 1; }\n";
    m_out += "function q2b(x) { return q2(x); }\n";
    m_out += "function q3(f, g) { return f * 0.5 + g; }\n";
    // Braces after the heads, on lines of their own, or (for one statement) left out.
    const u32 style = m_random.Below(3);
    const auto body = [style](const std::string& head, const std::string& statement, const char* indent) {
      const std::string in = indent;
      if (style == 0) return in + head + " { " + statement + " }\n";
      if (style == 1) return in + head + "\n" + in + "{\n" + in + "  " + statement + "\n" + in + "}\n";
      return in + head + "\n" + in + "  " + statement + "\n";
    };
    m_out += "function q4(a, b, c, d)\n{\n  var r = 0;\n" + body("if (a < b)", "r = a + (c * d);", "  ") +
             body("else if (a == b)", "r = b " + op() + " (c " + op() + " d);", "  ") +
             body("else if ((a - b) > c)", "r = (a - b) / (d " + op() + " 1);", "  ") +
             body("else", "r = d;", "  ") + "  return r;\n}\n";
    const std::string wait = m_random.Percent(20) ? body("if (k == 2)", "hWait(1, \"w\");", "    ") : "";
    m_out += "function q5(a, b, c, d, e)\n{\n  var t = 0;\n  for (var k = 0; k < (e - ((e / 4) * 4)); k++)\n  {\n" +
             wait + "    t = t + q4(a + k, b, c, d);\n" + body("if (t > 100)", "break;", "    ") + "  }\n" +
             body("for (var m = 0; m < 2; m++)", "t = t + (m * c);", "  ") + "  return t;\n}\n";
    // Early returns from blocks nested in blocks, among locals; two ifs before the return of a
    // local; their results used in conditions and as values of other calls.
    m_out += "function q6(x, lo, hi)\n{\n  var d = x - lo;\n  if (x > lo)\n  {\n    if (x > hi)\n    {\n"
             "      return hi;\n    }\n    d = d " + op() + " 2;\n  }\n  var e = d + 1;\n  return e;\n}\n";
    m_out += "function q7(a, b, c)\n{\n  var best = a;\n" + body("if (b > best)", "best = b;", "  ") +
             body("if (c " + op() + " best)", "best = c;", "  ") + "  return best;\n}\n";
    // A string among numbers, and values of FLOAT operations, for a function of four parameters.
    m_out += "function q8(a, t, b, g)\n{\n  var r = a + b;\n" + body("if (g > 2.0)", "r = r + 1;", "  ") +
             "  return r;\n}\n";
    // Recursions whose first statement returns at once, with braces or without, whose values
    // are calls themselves, whose result is assigned to a local, or is given a FLOAT.
    const auto guard = [this](const std::string& head, const std::string& statement) {
      return m_random.Percent(50) ? head + " { " + statement + " }" : head + " " + statement;
    };
    m_out += "function q9(x, y) {\n  " + guard("if (x < 2)", "return y;") +
             "\n  return q9b(x - 1, q9b(x - 2, y + 1));\n}\n";
    m_out += "function q9b(x, y) { " + guard("if (x < 2)", "return y " + op() + " 1;") +
             " return q9(x - 1, y) + q9(x - 2, q9(0, y)); }\n";
    m_out += "function q10(d, acc) {\n  " + guard("if (d == 0)", "return acc + 1;") +
             "\n  var left = q10b(d - 1, acc);\n  return q10b(d - 1, left);\n}\n";
    m_out += "function q10b(d, acc) { " + guard("if (d == 0)", "return acc + 1;") +
             " var left = q10(d - 1, acc); return q10(d - 1, left); }\n";
    // Strings compared with each other by a function that returns at once either way, handed
    // from a local set in an else-if chain and from literals; its numbers from a parameter.
    const std::string same = m_random.Percent(50) ? " == " : " != ";
    m_out += "function q11(a, b, n) { " + guard("if (a" + same + "b)", "return n + 1;") + " return " +
             (m_random.Percent(50) ? "n * 2" : lit) + "; }\n";
    // A string parameter compared with a literal by a first statement that returns at once, as
    // a script answers by a name's kind, handed the local of the else-if chain below.
    const std::string kind =
        std::string(m_random.Percent(70) ? " == " : " != ") + (m_random.Percent(60) ? "\"ab\"" : "\"\"");
    m_out += "function q12(a, n) { " + guard("if (a" + kind + ")", "return n + 1;") + " return " +
             (m_random.Percent(50) ? "n * 3" : lit) + "; }\n";
    const std::string accArg = m_random.Percent(20) ? "f" : "s - ((s / 4) * 4)";
    const std::string floatArg = m_random.Percent(10) ? "i" : "1.5";
    m_out += "function qrun(n) {\n  var i = 0; var s = 0; var f = 0.0; var w = \"ab\";\n"
             "  while (i < n) {\n"
             "    if ((i - ((i / 3) * 3)) == 0) { w = \"ab\"; } else if ((i - ((i / 3) * 3)) == 1) { w = \"abc\"; }\n"
             "    else { w = \"\"; }\n"
             "    s = s + q11(w, \"ab\", i - ((i / 4) * 4)) + q11(\"abc\", w, " + lit + ");\n"
             "    s = s + q0(i, s - i);\n"
             "    s = s + q1(i - (i / 5) * 5, " + lit + ");\n"
             "    if (q2(i) > 2) { s = s + 1; }\n"
             "    f = q3(" + floatArg + ", f);\n"
             "    s = s + q5(i, s - (s / 7) * 7, " + lit + ", q4(i, 2, 1, i), i + " + lit + ");\n"
             "    s = s + q12(w, i - ((i / 4) * 4));\n" +
             body("for (var j = 0; j < 3; j++)", "s = s + q4(j, i, " + lit + ", 1);", "    ") +
             "    s = s + q6(i - ((i / 9) * 9), 2, q7(i, " + lit + ", 4));\n"
             "    if (q7(i - ((i / 3) * 3), s - ((s / 5) * 5), " + lit + ") > q6(i, 1, 3)) { s = s + 3; }\n"
             "    s = s + q8(i, \"t\", i * s, f * 2.0);\n"
             "    f = q3(f + 0.5, f - " + lit + ".25);\n"
             "    s = s + q9(i - ((i / 9) * 9), s - ((s / 5) * 5)) + q10(i - ((i / 6) * 6), " + accArg + ");\n"
             "    i = i + 1;\n  }\n  return s;\n}\n";
    m_functions.push_back(Function{"qrun", {Type::kULong}, Type::kULong, false});
  }

  EntryCall WriteCall() {
    EntryCall call;
    const u32 r = m_random.Below(100);
    const Function* f = nullptr;
    if (r < 5) {
      call.name = "kz";  // no such function: refused
    } else if (r < 12) {
      f = &m_parentFunctions[m_random.Below(static_cast<u32>(m_parentFunctions.size()))];
      call.onParent = true;
    } else {
      f = &m_functions[m_random.Below(static_cast<u32>(m_functions.size()))];
    }
    if (f) call.name = f->name;
    call.resume = m_random.Percent(15);
    if (!f || m_random.Percent(10)) return call;
    const u32 result = m_random.Below(100);
    const Type resultType = result < 85 ? Type::kULong : result < 95 ? Type::kFloat : Type::kString;
    std::vector<Type> types{resultType};
    types.insert(types.end(), f->params.begin(), f->params.end());
    if (m_random.Percent(4)) types.push_back(Type::kULong);  // a value too many
    for (u32 i = 0; i < types.size(); ++i) {
      call.typeWord |= TypeNibble(types[i]) << (4 * i);
      switch (types[i]) {
        case Type::kULong:
          call.args.push_back(
              i == 0 ? 0 : m_random.Below(f->name == "qrun" || f->name == "srun" || f->name == "nrun" ? 40 : 6));
          break;
        case Type::kFloat: {
          const f32 values[] = {0.5f, 1.5f, 2.0f, 3.25f};
          call.args.push_back(ScriptFloatToULong(values[m_random.Below(4)]));
          break;
        }
        default:
          call.args.push_back(ScriptWordFromString(kTexts[m_random.Below(std::size(kTexts))]));
      }
    }
    call.typeWord |= static_cast<u32>(types.size()) << 28;
    return call;
  }

  Random m_random;
  Context m_context;
  bool m_bracesOnOwnLines = false;
  std::string m_out;
  u32 m_names = 0;
  u32 m_topNames = 0;
  std::vector<std::vector<Variable>> m_scopes;
  std::vector<Variable> m_globals;
  std::vector<Variable> m_exports;
  std::vector<Function> m_parentFunctions;
  std::vector<Function> m_functions;
};

// ---- Both interpreters --------------------------------------------------------------------------

using CallFunction = i32 (*)(ScriptEngine*, ScriptInstance*, const char*, bool, u32, ScriptWord*, u32);

bool HasScriptFunction(const ScriptInstance* instance, const char* name) {
  const ScriptFunctionRecord& root = instance->root;
  for (u32 i = 0; i < root.functions.count; ++i) {
    const ScriptFunctionRecord* f = root.functions[i];
    if ((f->flags & SCRIPT_FN_DECLARED) && f->name && std::strcmp(f->name, name) == 0) return true;
  }
  return false;
}

// One interpreter with an engine of its own: the parent and the child instance built from a
// case's sources, and the host functions, whose calls are written to hostCalls.
class Side {
 public:
  Side(CallFunction call, void (*freePlans)(ScriptInstance*)) : m_call(call), m_freePlans(freePlans) {}
  ~Side() { Drop(); }
  Side(const Side&) = delete;
  Side& operator=(const Side&) = delete;

  // A fresh engine with both instances, the parent compiled; its compile status. The child is
  // compiled once the parent's globals are there: its link pass looks for them.
  i32 BuildParent(const Case& c) {
    Drop();
    engine = ScriptEngineCreate();
    parent = ScriptInstanceCreate(engine, nullptr);
    child = ScriptInstanceCreate(engine, parent);
    RegisterHosts(parent);
    RegisterHosts(child);
    engine->runBudget = c.budget;
    engine->stopFlag = c.stopFlag ? &m_stopRaised : nullptr;
    return ScriptCompileBuffer(engine, parent, reinterpret_cast<const u8*>(c.parent.data()),
                               static_cast<u32>(c.parent.size()));
  }
  i32 BuildChild(const Case& c) {
    const i32 status = ScriptCompileBuffer(engine, child, reinterpret_cast<const u8*>(c.child.data()),
                                           static_cast<u32>(c.child.size()));
    if (status >= 0) ScriptLink(engine, child);
    return status;
  }

  // Destroys the engine, after taking back the plans the reference built: the library frees
  // plans of its own type only.
  void Drop() {
    if (!engine) return;
    if (m_freePlans) {
      for (u32 i = 0; i < engine->instances.count; ++i) {
        if (engine->instances[i]) m_freePlans(engine->instances[i]);
      }
    }
    ScriptEngineDestroy(engine);
    engine = nullptr;
    parent = child = nullptr;
    m_hosts.clear();
    m_running.clear();
  }

  // A call by name (null: the top level). A call refused because no function has that name or
  // because its run is executing now answers ERR_FAILED on both sides, but the reworked
  // interpreter clears the error text where the reference keeps the previous one: the text is
  // cleared on both sides, so that only the status counts.
  i32 Call(ScriptInstance* instance, const char* name, bool resume, u32 record, ScriptWord* args, u32 typeWord) {
    // (A stop raised in one call ends that call alone.)
    if (m_calls++ == 0) m_stopRaised = 0;
    bool refused = false;
    if (name) {
      refused = !HasScriptFunction(instance, name);
      for (const auto& run : m_running) refused |= run.first == instance && run.second == name;
      m_running.emplace_back(instance, name);
    }
    const i32 status = m_call(engine, instance, name, resume, record, args, typeWord);
    if (name) m_running.pop_back();
    if (refused) ScriptKeepError(engine, u"");
    --m_calls;
    return status;
  }

  ScriptEngine* engine = nullptr;
  ScriptInstance* parent = nullptr;
  ScriptInstance* child = nullptr;
  std::vector<std::string> hostCalls;

 private:
  // A host function as registered, called through Logged.
  struct LoggedHost {
    Side* side;
    std::string name;
    u32 typeWord;
    ScriptHostMember member;
    void* context;
  };

  static i32 Logged(void* context, ScriptHostCall* call) {
    auto* host = static_cast<LoggedHost*>(context);
    std::string line = host->name + " #" + std::to_string(call->callRecord) + "(";
    for (u32 i = 0; i < call->argCount; ++i) {
      if (i) line += ", ";
      if (((host->typeWord >> (4 * i)) & 0xF) == SCRIPT_TYPE_STRING) {
        const char* text = ScriptArgString(call, i);
        line += text ? "\"" + std::string(text) + "\"" : "null";
      } else {
        line += Hex(ScriptArgLong(call, i));
      }
    }
    std::vector<std::string>& log = host->side->hostCalls;
    const size_t at = log.size();
    log.push_back(line + ")");
    const i32 status = host->member(host->context, call);
    log[at] += " -> " + Hex(static_cast<u32>(status));
    return status;
  }

  static i32 Sum(void*, ScriptHostCall* call) {
    ScriptSetResultLong(call, ScriptArgLong(call, 0) * 7 + ScriptArgLong(call, 1) + ScriptArgLong(call, 2));
    return SCRIPT_DONE;
  }
  static i32 Half(void*, ScriptHostCall* call) {
    ScriptSetResultFloat(call, ScriptArgFloat(call, 0) * 0.5f);
    return SCRIPT_DONE;
  }
  static i32 Name(void*, ScriptHostCall* call) {
    const char* text = ScriptArgString(call, 0);
    ScriptSetResultString(call, (std::string(text ? text : "") + "#" + std::to_string(ScriptArgLong(call, 1))).c_str());
    return SCRIPT_DONE;
  }
  static i32 None(void*, ScriptHostCall* call) { return ScriptArgLong(call, 0) % 2 ? 0 : SCRIPT_DONE_NOVALUE; }
  static i32 Wait(void*, ScriptHostCall*) { return SCRIPT_SUSPEND; }
  // Asks the run to stop (the engine's stop flag, when it has one) for a value of 3 modulo 4;
  // answers the value.
  static i32 Stop(void* context, ScriptHostCall* call) {
    const u32 value = ScriptArgLong(call, 0);
    if (value % 4 == 3) static_cast<Side*>(context)->m_stopRaised = 1;
    ScriptSetResultLong(call, value);
    return SCRIPT_DONE;
  }
  // Gives the engine the stop flag while the script runs, raised as hStop raises it; answers
  // the value.
  static i32 Arm(void* context, ScriptHostCall* call) {
    call->engine->stopFlag = &static_cast<Side*>(context)->m_stopRaised;
    return Stop(context, call);
  }
  // Fails, answers nothing (the script sees 1) or answers the value plus one.
  static i32 Check(void*, ScriptHostCall* call) {
    const u32 value = ScriptArgLong(call, 0);
    if (value % 5 == 3) return ERR_FAILED;
    if (value % 5 != 1) ScriptSetResultLong(call, value + 1);
    return SCRIPT_DONE;
  }
  // Calls a function of the instance by name while the script runs; answers the call's status.
  static i32 CallBack(void* context, ScriptHostCall* call) {
    auto* side = static_cast<Side*>(context);
    const char* name = ScriptArgString(call, 0);
    const i32 status = side->Call(call->instance, name ? name : "", ScriptArgLong(call, 1) != 0, call->callRecord,
                                  nullptr, 0);
    ScriptSetResultLong(call, static_cast<u32>(status));
    return SCRIPT_DONE;
  }
  // Saves the frames of the calling instance while the script runs; answers a hash of the bytes.
  static i32 Save(void*, ScriptHostCall* call) {
    u32 size = 0;
    u8* data = ScriptSaveFrames(call->engine, call->instance, &size);
    u32 hash = 2166136261u;
    for (u32 i = 0; data && i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
    UTILS_FREE(data);
    ScriptSetResultLong(call, hash % 1000);
    return SCRIPT_DONE;
  }
  // A trampoline of the game's own, which the interpreter calls instead of reading the
  // arguments in place.
  static i32 ViaTrampoline(ScriptEngine* engine, ScriptInstance* instance, ScriptFunctionRecord* function,
                           ScriptFrame* frame, u32 callRecord, u32 typeWord, void* context, ScriptHostMember member,
                           u32 extra, ScriptValue* result) {
    return ScriptCallObjectFunction(engine, instance, function, frame, callRecord, typeWord, context, member, extra,
                                    result);
  }

  // The game's host functions (fuzz::RegisterHosts) and the test's, each then registered again
  // in place through Logged.
  void RegisterHosts(ScriptInstance* instance) {
    fuzz::RegisterHosts(engine, instance);
    const u32 u = SCRIPT_TYPE_ULONG, f = SCRIPT_TYPE_FLOAT, s = SCRIPT_TYPE_STRING;
    const struct {
      const char* name;
      u32 typeWord;
      ScriptHostMember member;
      ScriptTrampoline trampoline;
    } hosts[] = {{"hSum", ScriptTypes(u, u, u), Sum, ViaTrampoline},
                 {"hHalf", ScriptTypes(f), Half, ScriptCallObjectFunction},
                 {"hName", ScriptTypes(s, u), Name, ScriptCallManagerFunction},
                 {"hNone", ScriptTypes(u), None, ScriptCallManagerFunction},
                 {"hWait", ScriptTypes(u, s), Wait, ViaTrampoline},
                 {"hCheck", ScriptTypes(u), Check, ScriptCallObjectFunction},
                 {"hCall", ScriptTypes(s, u), CallBack, ScriptCallManagerFunction},
                 {"hSave", ScriptTypes(u), Save, ScriptCallManagerFunction},
                 {"hStop", ScriptTypes(u), Stop, ScriptCallObjectFunction},
                 {"hArm", ScriptTypes(u), Arm, ScriptCallObjectFunction}};
    for (const auto& h : hosts) {
      ScriptRegisterHostFunction(engine, instance, h.name, h.trampoline, h.typeWord, this, h.member, 0);
    }
    for (u32 i = 0; i < instance->hosts.count; ++i) {
      const ScriptHostFunction* h = instance->hosts[i];
      m_hosts.push_back(LoggedHost{this, h->name, h->typeWord, h->member, h->context});
      ScriptRegisterHostFunction(engine, instance, m_hosts.back().name.c_str(), h->trampoline, h->typeWord,
                                 &m_hosts.back(), Logged, 0);
    }
  }

  CallFunction m_call;
  void (*m_freePlans)(ScriptInstance*);
  std::deque<LoggedHost> m_hosts;
  std::vector<std::pair<ScriptInstance*, std::string>> m_running;
  volatile std::sig_atomic_t m_stopRaised = 0;
  u32 m_calls = 0;  // calls running (a host function's call back runs within one)
};

// ---- The comparison -----------------------------------------------------------------------------

// What a side shows after a call, field by field.
struct Observation {
  std::vector<std::pair<std::string, std::string>> fields;

  const std::string& Field(const char* name) const {
    for (const auto& field : fields) {
      if (field.first == name) return field.second;
    }
    static const std::string none;
    return none;
  }
};

std::string SavedBytes(u8* (*save)(ScriptEngine*, ScriptInstance*, u32*), ScriptEngine* engine,
                       ScriptInstance* instance) {
  u32 size = 0;
  u8* data = save(engine, instance, &size);
  std::string bytes = data ? std::string(reinterpret_cast<const char*>(data), size) : "(not saved)";
  UTILS_FREE(data);
  return bytes;
}

Observation Observe(Side& side, i32 status, const ScriptWord* args) {
  Observation o;
  wchar text[SCRIPT_ERROR_MAX];
  const i32 last = ScriptGetLastError(side.engine, text, SCRIPT_ERROR_MAX);
  std::string calls;
  for (const std::string& line : side.hostCalls) calls += line + "\n";
  side.hostCalls.clear();
  o.fields = {{"status", Hex(static_cast<u32>(status))},
              {"result word", args ? Hex(static_cast<u32>(args[0])) : "-"},
              {"last status", Hex(static_cast<u32>(last))},
              {"error text", UtilsUtf16ToUtf8(text)},
              {"host calls", calls},
              {"parent globals", SavedBytes(ScriptSaveGlobals, side.engine, side.parent)},
              {"parent frames", SavedBytes(ScriptSaveFrames, side.engine, side.parent)},
              {"child globals", SavedBytes(ScriptSaveGlobals, side.engine, side.child)},
              {"child frames", SavedBytes(ScriptSaveFrames, side.engine, side.child)}};
  return o;
}

std::string HexBytes(const std::string& bytes, size_t from, size_t to) {
  std::string text;
  for (size_t i = from; i < to && i < bytes.size(); ++i) {
    char pair[4];
    UtilsSprintfA(pair, "%02x", static_cast<u8>(bytes[i]));
    text += pair;
  }
  return text;
}

// The lines of text from the first one that differs from other, a few of them.
std::string LinesFrom(const std::string& text, const std::string& other, const char* side) {
  std::istringstream lines(text), others(other);
  std::string line, otherLine, shown = std::string("\n  ") + side + ":";
  bool differs = false;
  for (u32 kept = 0; std::getline(lines, line) && kept < 4;) {
    differs |= !std::getline(others, otherLine) || line != otherLine;
    if (differs) {
      shown += "\n    " + line;
      ++kept;
    }
  }
  return differs ? shown : shown + " (nothing more)";
}

// The first field that differs, shown for both sides; empty when none does.
std::string FirstDifference(const Observation& live, const Observation& reference) {
  for (size_t i = 0; i < live.fields.size(); ++i) {
    const std::string& a = live.fields[i].second;
    const std::string& b = reference.fields[i].second;
    if (a == b) continue;
    const std::string& name = live.fields[i].first;
    if (name.find("globals") == std::string::npos && name.find("frames") == std::string::npos) {
      return name + " differs" + LinesFrom(a, b, "live") + LinesFrom(b, a, "reference");
    }
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    const size_t from = at < 16 ? 0 : at - 16;
    return name + " differ at byte " + std::to_string(at) + " (sizes " + std::to_string(a.size()) + " and " +
           std::to_string(b.size()) + "), bytes from " + std::to_string(from) + ":\n  live:      " +
           HexBytes(a, from, at + 16) + "\n  reference: " + HexBytes(b, from, at + 16);
  }
  return "";
}

std::string DescribeValues(u32 typeWord, const std::vector<ScriptWord>& args) {
  if (!typeWord) return "no values";
  std::string text = "values (";
  for (u32 i = 0; i < args.size(); ++i) {
    const u32 nibble = (typeWord >> (4 * i)) & 0xF;
    text += i ? ", " : "";
    if (nibble == SCRIPT_TYPE_STRING) {
      text += "\"" + std::string(ScriptWordString(args[i])) + "\"";
    } else if (nibble == SCRIPT_TYPE_FLOAT) {
      text += std::to_string(ScriptULongToFloat(static_cast<u32>(args[i])));
    } else {
      text += std::to_string(args[i]);
    }
  }
  return text + ")";
}

// Runs a case on both interpreters, comparing after every call.
class Runner {
 public:
  explicit Runner(const Case& c) : m_case(c), m_random(c.seed) {}

  // Empty when both agreed throughout; otherwise the difference, the calls that led to it and
  // the sources.
  std::string Run() {
    i32 status = m_live.BuildParent(m_case);
    if (m_reference.BuildParent(m_case) != status) return Report("the parent's compile statuses differ");
    if (status < 0) return "";
    const EntryCall top;
    if (!Follow(top, true)) return m_difference;
    status = m_live.BuildChild(m_case);
    if (m_reference.BuildChild(m_case) != status) return Report("the child's compile statuses differ");
    if (status < 0) return "";
    m_compiled = true;
    if (!Follow(top, false)) return m_difference;
    std::vector<EntryCall> calls = m_case.calls;
    if (m_case.callEveryFunction) calls = EveryFunction();
    for (const EntryCall& call : calls) {
      if (!Follow(call, call.onParent)) return m_difference;
    }
    return "";
  }

  bool Compiled() const { return m_compiled; }

 private:
  // What the corpus test calls: each function of the child with ULONG values.
  std::vector<EntryCall> EveryFunction() const {
    std::vector<EntryCall> calls;
    const ScriptFunctionRecord& root = m_live.child->root;
    for (u32 i = 0; i < root.functions.count; ++i) {
      const ScriptFunctionRecord* f = root.functions[i];
      if (!(f->flags & SCRIPT_FN_DECLARED) || !f->name || f->paramCount > 7) continue;
      EntryCall call;
      call.name = f->name;
      call.args.assign({0, 4, 2, 9, 1, 1, 1, 1});
      call.args.resize(f->paramCount);
      call.typeWord = f->paramCount << 28;
      for (u32 p = 0; p < f->paramCount; ++p) call.typeWord |= SCRIPT_TYPE_ULONG << (4 * p);
      calls.push_back(call);
    }
    return calls;
  }

  // The call, then its suspensions (reloading or not) up to the bound.
  bool Follow(const EntryCall& call, bool onParent) {
    i32 status = 0;
    if (!Call(call, onParent, call.resume, true, &status)) return false;
    for (u32 n = 0; status == SCRIPT_SUSPEND && n < kSuspensionsMax; ++n) {
      if (m_random.Percent(60) && !Reload()) return false;
      if (!Call(call, onParent, true, m_random.Percent(20), &status)) return false;
    }
    return true;
  }

  bool Call(const EntryCall& call, bool onParent, bool resume, bool values, i32* status) {
    const char* name = call.name.empty() ? nullptr : call.name.c_str();
    const u32 typeWord = values ? call.typeWord : 0;
    const u32 record = ++m_record;
    m_steps.push_back(std::string(onParent ? "parent " : "child ") + (name ? name : "top level") + ", record " +
                      std::to_string(record) + (resume ? ", resume, " : ", ") +
                      DescribeValues(typeWord, call.args));
    std::vector<ScriptWord> liveArgs = call.args, referenceArgs = call.args;
    const bool withArgs = typeWord && !call.args.empty();
    *status = m_live.Call(onParent ? m_live.parent : m_live.child, name, resume, record,
                          withArgs ? liveArgs.data() : nullptr, typeWord);
    const i32 referenceStatus =
        m_reference.Call(onParent ? m_reference.parent : m_reference.child, name, resume, record,
                         withArgs ? referenceArgs.data() : nullptr, typeWord);
    m_observed = Observe(m_live, *status, withArgs ? liveArgs.data() : nullptr);
    const Observation reference = Observe(m_reference, referenceStatus, withArgs ? referenceArgs.data() : nullptr);
    const std::string difference = FirstDifference(m_observed, reference);
    if (!difference.empty()) m_difference = Report(difference);
    return difference.empty();
  }

  // The state saved after the last call, loaded into fresh engines on both sides.
  bool Reload() {
    m_steps.push_back("saved, loaded into fresh engines");
    const char* const buffers[] = {"parent globals", "parent frames", "child globals", "child frames"};
    for (Side* side : {&m_live, &m_reference}) {
      if (side->BuildParent(m_case) < 0) return Fail("the parent no longer compiles");
      for (u32 i = 0; i < (m_compiled ? 4 : 2); ++i) {
        if (i == 2 && side->BuildChild(m_case) < 0) return Fail("the child no longer compiles");
        const std::string& bytes = m_observed.Field(buffers[i]);
        ScriptInstance* instance = i < 2 ? side->parent : side->child;
        const auto* data = reinterpret_cast<const u8*>(bytes.data());
        const i32 status = i % 2 ? ScriptLoadFrames(side->engine, instance, data, static_cast<u32>(bytes.size()))
                                 : ScriptLoadGlobals(side->engine, instance, data, static_cast<u32>(bytes.size()));
        if (status != 0) return Fail(std::string("the saved ") + buffers[i] + " did not load: " + Hex(status));
      }
    }
    return true;
  }

  bool Fail(const std::string& what) {
    m_difference = Report(what);
    return false;
  }

  std::string Report(const std::string& what) const {
    std::string text = m_case.label + ": " + what + "\nafter:\n";
    for (size_t i = 0; i < m_steps.size(); ++i) text += "  " + std::to_string(i + 1) + ". " + m_steps[i] + "\n";
    text += "budget " + std::to_string(m_case.budget) + (m_case.stopFlag ? ", stop flag" : "") + "\n--- parent ---\n" +
            m_case.parent + "\n--- child ---\n" + m_case.child + "\n";
    return text + m_case.replay;
  }

  const Case& m_case;
  Random m_random;
  Side m_live{ScriptCallFunction, nullptr};
  Side m_reference{kest_reference::ScriptCallFunction, kest_reference::ScriptFreeInstancePlans};
  Observation m_observed;  // the live side's, after the last call
  std::vector<std::string> m_steps;
  std::string m_difference;
  u32 m_record = 0;
  bool m_compiled = false;
};

u64 EnvNumber(const char* name, u64 fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

TEST(ScriptDifferential, RandomProgramsRunAlike) {
  const u64 count = EnvNumber("KEST_DIFF_PROGRAMS", 300);
  const u64 first = EnvNumber("KEST_DIFF_SEED", 1);
  u64 compiled = 0;
  for (u64 seed = first; seed < first + count; ++seed) {
    Case c = ProgramWriter(seed).Write();
    c.label = "seed " + std::to_string(seed);
    c.replay = "run it alone: KEST_DIFF_SEED=" + std::to_string(seed) +
               " KEST_DIFF_PROGRAMS=1 test_Kest --gtest_filter=ScriptDifferential.RandomProgramsRunAlike\n";
    Runner runner(c);
    const std::string difference = runner.Run();
    ASSERT_TRUE(difference.empty()) << difference;
    compiled += runner.Compiled();
  }
  // Programs the compiler refuses compare nothing: the writer must keep writing valid ones.
  EXPECT_GE(compiled * 10, count * 9) << compiled << " of " << count << " programs compiled";
}

TEST(ScriptDifferential, CorpusRunsAlike) {
  std::vector<std::pair<std::string, std::string>> corpus;
  for (u32 i = 0; i < std::size(kCorpusPrograms); ++i) {
    corpus.emplace_back("corpus program " + std::to_string(i), kCorpusPrograms[i]);
  }
  for (const char* seed : kCorpusSeeds) {
    std::ifstream in(std::string(KEST_SOURCE_DIR "/fuzz/corpus/fuzz_script_source/") + seed, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty()) << seed;
    corpus.emplace_back(seed, text.str());
  }
  u64 index = 0;
  for (const auto& [label, source] : corpus) {
    Case c;
    c.label = label;
    c.parent = kCorpusParent;
    c.child = source;
    c.budget = 5000;
    c.callEveryFunction = true;
    c.seed = ++index;
    Runner runner(c);
    const std::string difference = runner.Run();
    EXPECT_TRUE(difference.empty()) << difference;
  }
}

// Loops whose statements, steps and exits the run takes in its fast form, with the cases where
// it must hand them back (a FLOAT or string operand, a counter that wraps, -0.0 as a condition),
// each function called three times (the later calls find released frames for the blocks they
// enter, as a function run from its flat plan needs) under every budget up to past its end: the
// budget then runs out at every step, also on a break, a continue and a loop's step.
TEST(ScriptDifferential, LoopShapesRunAlikeAtEveryBudget) {
  struct Program {
    const char* function;
    const char* source;
    u32 budgets = 160;  // every budget from 0 to this one
  };
  const Program programs[] = {
      // break and continue, in for and while loops, out of blocks with slots of their own
      {"f",
      "var seen = 0;\n"
      "function f(n) {\n"
      "  var s = 0;\n"
      "  for (var i = 0; i < n + 6; i++) { var k = i * 3; if (k == 6) { var q = k; continue; } if (i > 7) { break; } s = s + k; }\n"
      "  var j = 0;\n"
      "  while (j < 9) { j++; var m = j; if (m == 2) { continue; } if (m == 7) { var r = m; break; } s += m; }\n"
      "  seen = s;\n"
      "  return s;\n"
      "}\n"},
      // FLOAT values: -0.0 tested, a comparison's bits, a FLOAT loop counter, operands swapped
      {"g",
      "var kept = 0.0;\n"
      "function g(n) {\n"
      "  var x = 0.0 - 0.0;\n"
      "  var c = 0;\n"
      "  while (x < 2.0) { if (x) { c++; } x = x + 0.5; }\n"
      "  var t = (x < 3.0) + 1.0;\n"
      "  for (var k = 0.5; k < 3.0; k += 1.0) { c = c + 1; }\n"
      "  kept = 2.0 * (t + 0.25);\n"
      "  var u = 3 * (c + 1);\n"
      "  return u + (c * n);\n"
      "}\n"},
      // counters that wrap or turn into strings, values of mixed types
      {"h",
      "var text = \"\";\n"
      "function h(n) {\n"
      "  var s = 0;\n"
      "  for (var i = 3; i < 10; i -= 1) { s = s + i; }\n"
      "  var w = 0;\n"
      "  while (w != n) { w = w + 1; text = text + w; }\n"
      "  var y = n;\n"
      "  while (y < 9) { y = y + 1.5; s++; }\n"
      "  for (var v = 0; v < 3; v++) { if (v == 1) { v = \"x\"; } }\n"
      "  return s;\n"
      "}\n"},
      // calls in loops: results added through a return's reference, a false condition on a
      // result, mutual recursion, FLOAT values, a string in a callee and calls nested deeper
      // than the entries a run holds without their frames
      {"calls",
      "var seen = 0;\n"
      "function add2(a, b) { return a + b; }\n"
      "function sum3(a, b, c) { return add2(a, b) + c; }\n"
      "function tail3(a, b, c) { var t = a; if (b > c) { t = t + b; } return t - c; }\n"
      "function even(n) { if (n < 1) return 1; return odd(n - 1); }\n"
      "function odd(n) { if (n < 1) { return 0; } return even(n - 1); }\n"
      "function named(n) { var s = \"v\"; s = s + n; return n; }\n"
      "function down(n) { if (n == 0) { return 0; } var d = up(n - 1); return d + 1; }\n"
      "function up(n) { if (n == 0) { return 0; } return down(n - 1) + 1; }\n"
      "function calls(n) {\n"
      "  var s = 0;\n"
      "  for (var i = 0; i < n; i++) {\n"
      "    s = add2(s, i) + sum3(i, 1, 2);\n"
      "    if (tail3(s, i, 1)) { s = s + 1; }\n"
      "    while (even(i + 3)) { s++; break; }\n"
      "    var f = add2(0.5, 1.5);\n"
      "    s = s + named(i) + down(70);\n"
      "  }\n"
      "  seen = s;\n"
      "  return s;\n"
      "}\n",
      1400},
      // globals, literals and strings read, compared and assigned by the instructions of
      // statements that are not fused: an expression in parentheses that starts with a minus,
      // a FLOAT -0.0 as a global's condition, strings past the bytes a step pays for, and a
      // division by a global that is zero
      {"gl",
      "var g = 0;\n"
      "var gf = 0.5;\n"
      "var name = \"door\";\n"
      "var tail = \"\";\n"
      "function gl(n) {\n"
      "  var s = 0;\n"
      "  g = 0;\n"
      "  for (var i = 0; i < (n + 5); i++) {\n"
      "    if (g == 2) { g = g + 3; } else if ((g > 4) && (i != 7)) { g -= 1; } else { g++; }\n"
      "    s = s + (-g) + (i * 2) + (s / (g + 1));\n"
      "    if (name == \"door\") { name = \"key\"; } else if (name != \"key\") { name = \"door\"; } else { name = \"lamp\"; }\n"
      "    var t = name;\n"
      "    if (t == tail) { s++; }\n"
      "    gf = gf * (0 - 1.0);\n"
      "    var h = (-2.0 * gf);\n"
      "    if (h > 0.5) { s = s + 2; }\n"
      "  }\n"
      "  var k = 0;\n"
      "  while (k < 180) { tail = tail + \"abcdef\"; k++; }\n"
      "  var copy = tail;\n"
      "  while (k > 170) { if (copy == tail) { s++; } copy = tail; k--; }\n"
      "  gf = 0.0 * (0 - 1.0);\n"
      "  if (gf) { s = s + 100; }\n"
      "  g = g - g;\n"
      "  return s / g;\n"
      "}\n",
      520},
      // returns that add a call's result to a local (the local assigned through the return's
      // reference first), of ULONGs and FLOATs, in mutual recursions whose first statement is a
      // condition that returns, false on every call but the last
      {"walk",
      "var kept = 0.0;\n"
      "function walkA(n, f) { if (n < 1) { return f; } var t = n * 2; return t + walkB(n - 1, f); }\n"
      "function walkB(n, f) { if (n < 1) return 0.5; var t = f; return t + walkA(n - 1, f + 1); }\n"
      "function walk(n) {\n"
      "  var s = 0;\n"
      "  for (var i = 0; i < n; i++) { s = s + walkA(i + 3, 1); var x = 0.0; x = walkB(i, 0.5); kept = x; }\n"
      "  return s;\n"
      "}\n",
      700},
      // calls of callees that never end at once, each site made on its own path once found so,
      // whose values turn from numbers into strings after some turns (the statement's
      // temporaries and the call's values then pushed one by one)
      {"turns",
      "var seen = 0;\n"
      "function keep(a, b) { var t = a; if (b > 2) { t = b; } return t; }\n"
      "function turns(n) {\n"
      "  var s = 0;\n"
      "  var v = 1;\n"
      "  for (var i = 0; i < n + 5; i++) {\n"
      "    s = s + keep(v, i);\n"
      "    var r = keep(i, 1) + keep(2, v);\n"
      "    if (i == 3) { v = \"w\"; }\n"
      "    if (i == 5) { s = \"x\"; }\n"
      "  }\n"
      "  seen = s;\n"
      "  return 1;\n"
      "}\n"},
      // recursions whose calls mostly end at once on their first statement (braces around its
      // return or not), their values calls themselves, results assigned to a local, added,
      // dropped, and a FLOAT value
      {"atonce",
      "var kept = 0;\n"
      "function pick(x, y, z) { if (y >= x) { return z; } return pickB(pickB(x - 1, y, z), pickB(y - 1, z, x), pickB(z - 1, x, y)); }\n"
      "function pickB(x, y, z)\n{\n  if (y >= x)\n    return z;\n  return pick(pick(x - 1, y, z), pick(y - 1, z, x), pick(z - 1, x, y));\n}\n"
      "function leaves(d, acc) { if (d == 0) { return acc + 1; } var left = leavesB(d - 1, acc); return leavesB(d - 1, left); }\n"
      "function leavesB(d, acc) { if (d == 0) return acc + 1; var left = leaves(d - 1, acc); return leaves(d - 1, left); }\n"
      "function atonce(n) {\n"
      "  var s = pick(n + 2, 3, 1);\n"
      "  for (var i = 0; i < n; i++) {\n"
      "    s = s + leaves(i, s);\n"
      "    pickB(i, 2, 1);\n"
      "    kept = pick(i + 2, i + 1, pickB(3, 1, i + 1)) + leaves(2, 0.5);\n"
      "  }\n"
      "  return s;\n"
      "}\n",
      1000},
      // strings handed to functions that end at once whichever way their first condition goes
      // (the return after it of a parameter, of an expression, into a FLOAT), compared with each
      // other and with literals of lengths alike and not, from locals set in an else-if chain
      {"names",
      "var kept = 0.0;\n"
      "function same(a, b) { if (a == b) { return 1; } return 0; }\n"
      "function other(a, b, n) { if (a != b) return n + 2; return n; }\n"
      "function tagged(a, n) { if (a == \"lamp\") { return n * 3; } return n - 1; }\n"
      "function names(n) {\n"
      "  var s = 0;\n"
      "  var have = \"key\";\n"
      "  for (var i = 0; i < n; i++) {\n"
      "    var k = i - ((i / 4) * 4);\n"
      "    if (k == 0) { have = \"lamp\"; } else if (k == 1) { have = \"key\"; } else if (k == 2) { have = \"\"; }\n"
      "    else { have = \"door\"; }\n"
      "    s = s + (same(have, \"key\") * 2) + other(\"lamp\", have, i) + tagged(have, k);\n"
      "    if (same(have, have)) { s++; }\n"
      "    kept = other(have, \"door\", 0.5);\n"
      "  }\n"
      "  return s;\n"
      "}\n",
      500},
      // a string parameter tested against literals by a first statement that returns at once
      // (the test true or false, with braces or without, a text of 16 bytes or more among them),
      // called with a local or a literal in a statement adding its value to a local
      {"kinds",
      "function points(kind, level) { if (kind == \"coin\") return level;\n"
      "  if (kind != \"ruby\") { return 0; } return level * 5; }\n"
      "function far(kind, n) { if (kind != \"a name of twenty b\") { return n; } return n + 7; }\n"
      "function kinds(n) {\n"
      "  var total = 0;\n"
      "  var kind = \"coin\";\n"
      "  for (var i = 0; i < n; i++) {\n"
      "    var r = i - ((i / 5) * 5);\n"
      "    if (r < 2) { kind = \"coin\"; } else if (r == 2) { kind = \"ruby\"; }\n"
      "    else if (r == 3) { kind = \"a name of twenty b\"; } else { kind = \"\"; }\n"
      "    total = total + points(kind, r);\n"
      "    total = total + far(kind, i) + points(\"ruby\", r);\n"
      "  }\n"
      "  return total;\n"
      "}\n",
      500},
      // remainders of a slot by a literal and by a slot, pushed, assigned and tested (one right
      // after its declaration), then by a FLOAT and by a ULONG zero, which the handlers meet
      {"rem",
      "var kept = 0;\n"
      "function rem(n) {\n"
      "  var s = 0;\n"
      "  var d = 3;\n"
      "  var e = 2;\n"
      "  for (var i = 0; i < (n + 8); i++) {\n"
      "    var a = i - ((i / 4) * 4);\n"
      "    var b = i - ((i / d) * d);\n"
      "    if (a == 1) { s = s + b; }\n"
      "    s = s - ((s / 7) * 7);\n"
      "    if (i - ((i / 3) * 3)) { s++; }\n"
      "    kept = s + (i - ((i / e) * e));\n"
      "    if (i == 5) { d = 2.5; }\n"
      "    if (i == 9) { e = 0; }\n"
      "  }\n"
      "  return s;\n"
      "}\n",
      300},
      // host calls in functions called from a loop, one and two calls deep and in a loop of
      // one: answering values through the interpreter's trampolines and a game's own, with a
      // string argument, giving the engine a stop flag, saving the frames while they run,
      // calling back into the instance and failing
      {"hosts",
      "var seen = 0;\n"
      "function back() { seen++; return 7; }\n"
      "function leaf(v) {\n"
      "  var t = hSum(v, 2, 1);\n"
      "  if (v == 1) { hArm(v); }\n"
      "  if (v == 2) { t = t + hSave(v); }\n"
      "  if (v == 3) { t = t + hCall(\"back\", 0); }\n"
      "  if (v > 5) { t = t + hCheck(v + 2); }\n"
      "  return t;\n"
      "}\n"
      "function mid(v) { var s = 0; for (var j = 0; j < 2; j++) { s = s + leaf(v + j) + hSum(j, v, 1); } var w = hName(\"m\", v); return s + hStop(v + v); }\n"
      "function hosts(n) {\n"
      "  var s = 0;\n"
      "  for (var i = 0; i < n + 5; i++) { s = s + leaf(i) + mid(i); }\n"
      "  seen = s;\n"
      "  return s;\n"
      "}\n",
      300},
      // host calls that suspend the run one call deep (its first call) and two (the later ones,
      // whose calls of nap all run called from the loop)
      {"waits",
      "function nap(v) { var u = hSum(v, 1, 1); if (v == 2) { hWait(v, \"w\"); } return u; }\n"
      "function pair(v) { var a = nap(v); return a + nap(v + 2); }\n"
      "function waits(n) {\n"
      "  var s = 0;\n"
      "  for (var i = 0; i < n; i++) { s = s + nap(i) + pair(i); }\n"
      "  return s;\n"
      "}\n",
      180},
      // host calls in loops of functions called from a loop, one and two calls deep, the
      // deeper one entered from blocks of different depths: a save two calls deep, a
      // suspension in a called loop and a call back into the instance after it
      {"deep",
      "var seen = 0;\n"
      "function back() { seen++; return 3; }\n"
      "function low(v) {\n"
      "  var s = 0;\n"
      "  for (var k = 0; k < 3; k++) { s = s + hSum(k, v, 1); if (k == 1) { if (v == 4) { s = s + hSave(k); } } }\n"
      "  return s;\n"
      "}\n"
      "function high(v) {\n"
      "  var t = 0;\n"
      "  for (var j = 0; j < 3; j++) {\n"
      "    t = t + hSum(j, 1, 1);\n"
      "    if (j == 1) { t = t + low(v + j); } else { var u = j; while (u < 2) { u++; t = t + low(u); } }\n"
      "    if ((v == 3) && (j == 2)) { hWait(v, \"w\"); }\n"
      "  }\n"
      "  if (v == 5) { t = t + hCall(\"back\", 0); }\n"
      "  return t + hSum(v, 2, 1);\n"
      "}\n"
      "function deep(n) {\n"
      "  var s = 0;\n"
      "  for (var i = 0; i < (n + 4); i++) { s = s + high(i); }\n"
      "  seen = seen + s;\n"
      "  return s;\n"
      "}\n",
      300},
      // values of three operands and FLOATs made of ULONGs, assigned, pushed, tested and taken
      // as a short loop's bound; loops counting down, a for loop's variable given a copy, a
      // literal, a FLOAT or a string first; then operands of the other type, -0.0 as a
      // condition, and a division by zero in such a value, which the handlers meet
      {"short",
      "var kept = 0.0;\n"
      "function short(n) {\n"
      "  var s = 0;\n"
      "  for (var i = n + 2; i > 0; i--) {\n"
      "    for (var j = i; j < (i + 3); j++) { s = s + (j - i); }\n"
      "    var r = (i - ((i / 3) * 3)) + 0.0;\n"
      "    var q = 40 + (i - ((i / 7) * 7));\n"
      "    if ((s - ((s / 5) * 5)) == 1) { s = s + q; }\n"
      "    kept = r;\n"
      "  }\n"
      "  var f = 1.5;\n"
      "  var w = 2;\n"
      "  var v = \"a\";\n"
      "  for (var k = f; k < (w + 4); k++) { s = s + 1; }\n"
      "  for (var p = v; w < 3; w++) { p = p + \"b\"; }\n"
      "  var m = 2.5;\n"
      "  for (var t = 0; t < 3; t++) {\n"
      "    m = m + (t * f);\n"
      "    var x = (t - 1) * 0.0;\n"
      "    if (x) { s++; }\n"
      "    if ((t - 1) + 0.0) { s = s + 2; }\n"
      "    var y = t;\n"
      "    y = 0.5;\n"
      "    y = w - (t - f);\n"
      "  }\n"
      "  var z = 0;\n"
      "  s = s + (w / (z - z));\n"
      "  return s;\n"
      "}\n",
      400},
      // long runs of statements on globals: a ring of globals shifted and summed in a called
      // function's return, of ULONGs and FLOATs, a global unassigned until the first run assigns
      // it, a condition on several globals and, last, a division by a global's zero
      {"ring",
      "var r0 = 0;\n"
      "var r1 = 0;\n"
      "var r2 = 0;\n"
      "var r3 = 0;\n"
      "var late;\n"
      "var f0 = 0.5;\n"
      "var f1 = 1.5;\n"
      "var f2 = 2.5;\n"
      "var d = 3;\n"
      "function push(v) { r3 = r2; r2 = r1; r1 = r0; r0 = v; late = r0 + r3; return (r0 + r1) + (r2 + r3); }\n"
      "function pushF(v) { f2 = f1; f1 = f0; f0 = v * 0.5; f1 = f1 + f2; return (f0 + f1) - (f2 * 2.0); }\n"
      "function ring(n) {\n"
      "  var s = 0;\n"
      "  var x = 0.0;\n"
      "  for (var i = 0; i < n + 3; i++) {\n"
      "    s = s + (push(i) / 4) + late;\n"
      "    x = pushF(x + 1.0);\n"
      "    if ((r0 > r1) && (r2 >= r3) && (d > 0) && (f0 < 100.0)) { d = d - 1; s++; }\n"
      "  }\n"
      "  d = r3 - r3;\n"
      "  return s / d;\n"
      "}\n",
      400},
      // the stop asked for by a host call of a called function whose next block is left at
      // once by its false condition: the run stops at that block, before the next host call
      {"stopAfter",
      "var n = 0;\n"
      "function guard(a, s) {\n"
      "  hArm(s);\n"
      "  if (a > 5) { var z = 1; }\n"
      "  n = hSum(n, 1, 1);\n"
      "  return 2;\n"
      "}\n"
      "function stopAfter(a) {\n"
      "  var r = guard(a, 0);\n"
      "  if (r > 0) { r = 9; }\n"
      "  r = guard(a, 3);\n"
      "  return r;\n"
      "}\n",
      40},
      // a recursion of numbers that goes deeper on each call, so that its calls need more
      // released frames than the list holds: the blocks with a loop are entered above the
      // bottom only, the loops step by a compound assignment and add values of three
      // operands, and a division by zero near the bottom of a later call fails it
      {"deeper",
      "function dig(d, x, z) {\n"
      "  if (d == 0) { return x; }\n"
      "  var t = 0;\n"
      "  if (d > 3) {\n"
      "    for (var k = 0; k < 3; k += 1) { t = t + (k * d); }\n"
      "  }\n"
      "  return t + digB(d - 1, x, z);\n"
      "}\n"
      "function digB(d, x, z) {\n"
      "  if (d < 2) { return x; }\n"
      "  if (d == 2) { x = x / z; }\n"
      "  return dig(d - 1, x + 1, z) + 1;\n"
      "}\n"
      "function deeper(n) {\n"
      "  var s = 0;\n"
      "  for (var i = 0; i < n + 6; i++) { s = s + dig((i * 5) + 1, i, (i * 4) - 28); }\n"
      "  return s;\n"
      "}\n",
      700},
  };
  u64 index = 0;
  for (const Program& program : programs) {
    EntryCall call;
    call.name = program.function;
    call.typeWord = ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_ULONG);
    call.args = {0, 4};
    for (u32 budget = 0; budget <= program.budgets; ++budget) {
      Case c;
      c.label = std::string("loops of ") + program.function + " at a budget of " + std::to_string(budget);
      c.parent = kCorpusParent;
      c.child = program.source;
      c.budget = budget;
      c.calls.assign(3, call);
      c.seed = ++index;
      Runner runner(c);
      const std::string difference = runner.Run();
      ASSERT_TRUE(difference.empty()) << difference;
    }
  }
}

}  // namespace
