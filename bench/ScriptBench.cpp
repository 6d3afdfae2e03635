// The script language against Lua 5.4 on the same programs, written as each language's users
// write them: a tight arithmetic loop, nested for and while loops, if / else-if chains, branchy
// loops, float work, recursion of one and of three parameters, calls of one to five parameters
// and nested calls, string building, host calls and a sort through host functions, and programs
// of further shapes written apart from those (globals, string comparisons, break and continue,
// deep nesting, && and ||, mixed integers and floats), and a third set written apart again
// (Euclid, digit sums, Ackermann, string states, a float series, compound assignments). Each pair of
// benchmarks (Kest_<row>, Lua_<row>) runs the same work, checked by its answer first; compare
// their times.
//
// Compile time against size: one function of 4,000 and of 16,000 statements (the larger must
// take at most about four times as long: name lookups do not grow with the function), and a
// 70,000-line top level.
//
// A game object's script functions: an object script calls 100,000 of them through the
// object's registration table (forwarder, then the virtual method), against the same script
// calling a host function bound straight to the member, and against the member called from
// C++. The first two give the cost of the table, the first and the last the cost of a script
// call.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Kest/ScriptCompiler.h"
#include "Kest/ScriptEngine.h"
#include "Kest/ScriptHost.h"
#include "Kest/ScriptInterpreter.h"
#include "Kest/ScriptStatus.h"
#include "Objects/ObjectsBase.h"
#include "Script/ScriptBaseKest.h"
#include "Script/ScriptManager.h"
#include "World/SharedInfosEx.h"

#include "ScriptLuaHarness.h"

namespace {

// Times the Kest script engine against Lua by giving both the same work. Some source texts are
// generated and only compiled, while the two fixed texts hold functions that are called by name
// with one count n. The structs Kest and Lua bind a fixed text to its runtime, so one template can
// drive either language, with Lua giving the expected answer in RunFirst. The table kRows becomes
// benchmarks through a static initializer and the other functions through the macros at the end,
// both before main runs. The object part has its own setup in ObjectScript, which is built before
// its timed loops start.
constexpr u32 kLoop = 10000;
// Each append in the concat program makes the string 2 bytes longer, and Lua builds a new string
// each time, so the bytes written grow with the square of this count: 1,000 appends write about 1
// MB in total, 10,000 would write about 100 MB.
constexpr u32 kConcat = 1000;

// 2,000 lines: 200 functions of 10 lines each, the same in both languages.
std::string KestSource2000() {
  std::string s;
  for (int f = 0; f < 200; ++f) {
    const std::string n = std::to_string(f);
    // The number serves as name suffix and as the added constant, so no two functions share a
    // name: f7 starts with x = a + 7. The text is only compiled, so neither the while loop nor the
    // if is ever run by the benchmark.
    s += "function f" + n + "(a, b) {\n  var x = a + " + n + ";\n  var y = b * 2;\n  var i = 0;\n"
         "  while (i < 3) {\n    x = x + y;\n    i = i + 1;\n  }\n  if (x > 10) { x = x - 1; }\n  return x;\n}\n";
  }
  return s;
}

// Must stay statement for statement in step with KestSource2000. If one text gains a line that the
// other lacks, the two compile times no longer measure the same amount of program.
std::string LuaSource2000() {
  std::string s;
  for (int f = 0; f < 200; ++f) {
    const std::string n = std::to_string(f);
    s += "function f" + n + "(a, b)\n  local x = a + " + n + "\n  local y = b * 2\n  local i = 0\n"
         "  while i < 3 do\n    x = x + y\n    i = i + 1\n  end\n  if x > 10 then x = x - 1 end\n  return x\nend\n";
  }
  return s;
}

// One function of n statements: declarations, assignments that read earlier locals and a
// global, if blocks and calls. The picks are fixed by a simple generator, the same every run.
std::string KestLongFunction(u32 n) {
  std::string s = "var total = 0;\nfunction g(x, y) { return x + y; }\nfunction big(a) {\n  var v0 = a;\n";
  // declared counts the locals written so far and starts at 1 because v0 is already in the text.
  // It is the modulus in pick, so it must not be zero. seed is fixed, which makes the text
  // repeatable from run to run.
  u32 declared = 1, seed = 12345;
  // Returns the number of a local that already exists: the remainder is always below declared, so
  // no statement reads a name before its declaration. It advances seed on each call, with the
  // multiplication wrapping at 32 bits, and uses the upper half because the low bits of such a
  // generator repeat after short periods.
  auto pick = [&]() {
    seed = seed * 1103515245u + 12345u;
    return std::to_string((seed >> 16) % declared);
  };
  // Starts at 1 because the declaration of v0 counts as the first statement; the closing return
  // comes on top. Only each fifth statement declares a local, so n = 4,000 gives 800 locals and n
  // = 16,000 gives 3,200, which makes the name lookups grow along with the length.
  for (u32 i = 1; i < n; ++i) {
    switch (i % 5) {
      // The old value of declared names the new local and the increment then opens it to pick. The
      // first one is written at i = 5 as v1 = a + 5; until then each pick can only give v0.
      case 0: s += "  var v" + std::to_string(declared++) + " = a + " + std::to_string(i) + ";\n"; break;
      case 1: s += "  v" + pick() + " = v" + pick() + " + v" + pick() + " * 2;\n"; break;
      // The three picks are independent, so the local that is tested, the one that is set and the
      // one that is read are usually different. Each such line holds a condition and a block but
      // counts as one statement.
      case 2: s += "  if (v" + pick() + " > 3) { v" + pick() + " = v" + pick() + " - 1; }\n"; break;
      // Calls the small function g from the head of the text, so the long function also holds
      // calls with a local and a literal as arguments.
      case 3: s += "  v" + pick() + " = g(v" + pick() + ", 2);\n"; break;
      // Reads and writes the global total, so lookups have to go past the many locals of the
      // function to reach a name outside it.
      default: s += "  total = total + v" + pick() + ";\n"; break;
    }
  }
  return s + "  return v0;\n}\n";
}

// n lines of top level: declarations and assignments between the globals.
std::string KestLongTopLevel(u32 n) {
  std::string s = "var v0 = 1;\n";
  // As in KestLongFunction, v0 is already written, so declared starts at 1 and the remainder in
  // pick is defined from the first call on.
  u32 declared = 1, seed = 6789;
  auto pick = [&]() {
    seed = seed * 1103515245u + 12345u;
    return std::to_string((seed >> 16) % declared);
  };
  for (u32 i = 1; i < n; ++i) {
    // Odd lines declare and even lines assign, so about half of the lines add a global. With n =
    // 70,000 that makes 35,001 globals, counting v0, and 34,999 assignments. Line i = 1 declares
    // v1, so the first assignment at i = 2 can already choose between v0 and v1.
    if (i % 2) {
      s += "var v" + std::to_string(declared++) + " = " + std::to_string(i) + ";\n";
    } else {
      // Appended piece by piece: g++ 12 takes "v" + pick() for an overlapping copy (-Wrestrict).
      s += "v";
      s += pick() + " = v" + pick() + " + v" + pick() + " * 3;\n";
    }
  }
  return s;
}

// Times nothing but ScriptCompileBuffer. The caller has finished the source text before the loop
// starts, and the engine and instance are made once, so neither text building nor engine setup
// enters the measurement. The passes share one instance.
void Compile(benchmark::State& state, const std::string& source) {
  ScriptEngine* engine = ScriptEngineCreate();
  ScriptInstance* instance = ScriptInstanceCreate(engine, nullptr);
  for (auto _ : state) {
    // The length is passed separately as a byte count that leaves out the string's terminating
    // zero.
    const i32 status =
        ScriptCompileBuffer(engine, instance, reinterpret_cast<const u8*>(source.data()), static_cast<u32>(source.size()));
    // A nonzero status marks the benchmark as failed, so a compiler that gives up early on a long
    // text is not reported as a fast one.
    if (status != 0) state.SkipWithError("compile failed");
  }
  ScriptEngineDestroy(engine);
}

// range(0) is the size given with Arg at the registration. The source is built while the argument
// of Compile is evaluated, before any timing, so the ratio between the two sizes reflects
// compilation alone.
void Kest_CompileLongFunction(benchmark::State& state) {
  Compile(state, KestLongFunction(static_cast<u32>(state.range(0))));
}
void Kest_CompileLongTopLevel(benchmark::State& state) {
  Compile(state, KestLongTopLevel(static_cast<u32>(state.range(0))));
}

// The programs of the comparison, written as each language's users write them: the script in
// the style of the sample game's scripts, Lua with local functions. Each entry takes n and
// answers a number that both languages compute alike (modulo 2^32: the script's integers have
// 32 bits), which the benchmark checks once before timing.
const char kKestPrograms[] = R"(
function arithmetic(n)
{
    var i = 0;
    var s = 0;
    while (i < n)
    {
        s = s + (i * 3);
        i = i + 1;
    }
    return s;
}

function intloop(n)
{
    var i = 0;
    var s = 0;
    while (i < n)
    {
        s = s + i;
        i = i + 1;
    }
    return s;
}

function forNested(n)
{
    var s = 0;
    for (var i = 0; i < n; i++)
    {
        for (var j = 0; j < 100; j++)
        {
            s = s + (i * j);
        }
    }
    return s;
}

function whileNested(n)
{
    var s = 0;
    var i = 0;
    while (i < n)
    {
        var j = 0;
        while (j < 100)
        {
            s = s + (i * j);
            j++;
        }
        i++;
    }
    return s;
}

function chain(n)
{
    var a = 0;
    var b = 0;
    var c = 0;
    var d = 0;
    for (var i = 0; i < n; i++)
    {
        var k = i - ((i / 4) * 4);
        if (k == 0)
        {
            a = a + 1;
        }
        else if (k == 1)
        {
            b = b + 2;
        }
        else if (k == 2)
        {
            c = c + 3;
        }
        else
        {
            d = d + i;
        }
    }
    return a + b + c + d;
}

function collatz(n)
{
    var steps = 0;
    var i = 1;
    while (i < n)
    {
        var x = i;
        while (x != 1)
        {
            if ((x - ((x / 2) * 2)) == 0)
            {
                x = x / 2;
            }
            else
            {
                x = x * 3 + 1;
            }
            steps++;
        }
        i++;
    }
    return steps;
}

function takA(x, y, z)
{
    if (y >= x)
    {
        return z;
    }
    return takB(takB(x - 1, y, z), takB(y - 1, z, x), takB(z - 1, x, y));
}

function takB(x, y, z)
{
    if (y >= x)
    {
        return z;
    }
    return takA(takA(x - 1, y, z), takA(y - 1, z, x), takA(z - 1, x, y));
}

function tak(n)
{
    return takA(n + 20, 32, 26);
}

function fibA(n) { if (n < 2) return n; return fibB(n - 1) + fibB(n - 2); }
function fibB(n) { if (n < 2) return n; return fibA(n - 1) + fibA(n - 2); }

function fibBracesA(n)
{
    if (n < 2)
    {
        return n;
    }
    return fibBracesB(n - 1) + fibBracesB(n - 2);
}

function fibBracesB(n)
{
    if (n < 2)
    {
        return n;
    }
    return fibBracesA(n - 1) + fibBracesA(n - 2);
}

function add2(a, b)
{
    return a + b;
}

function add3(a, b, c)
{
    return add2(a, b) + c;
}

function add4(a, b, c, d)
{
    return add3(a, b, c) + add2(d, 1);
}

function nestedCalls(n)
{
    var s = 0;
    for (var i = 0; i < n; i++)
    {
        s = add4(s, i, add2(i, 1), add3(1, 2, i)) - add2(i, i);
    }
    return s;
}

function one(a)
{
    return a + 1;
}

function two(a, b)
{
    return a + b;
}

function three(a, b, c)
{
    return a + b - c;
}

function four(a, b, c, d)
{
    var s = a + b;
    return s - (c + d);
}

function five(a, b, c, d, e)
{
    var s = a + b + c;
    if (s > d)
    {
        s = s - d;
    }
    return s - e;
}

function calls1to5(n)
{
    var s = 0;
    var i = 0;
    while (i < n)
    {
        s = one(s);
        s = two(s, i);
        s = three(s, i, 1);
        s = four(s, i + 3, 2, 1);
        s = five(s, i, 5, 2, 3);
        i++;
    }
    return s;
}

function mix(a, b, c) { return a + b - c; }

function calls3(n)
{
    var i = 0;
    var s = 0;
    while (i < n)
    {
        s = mix(s, i, 1);
        i = i + 1;
    }
    return s;
}

function newton(n)
{
    var near = 0;
    var i = 1;
    while (i <= n)
    {
        var x = i + 0.0;
        var r = x;
        var k = 0;
        while (k < 20)
        {
            r = (r + (x / r)) * 0.5;
            k++;
        }
        if ((r * r) - x < 0.5)
        {
            near++;
        }
        i++;
    }
    return near;
}

function floats(n)
{
    var i = 0;
    var x = 0.0;
    while (i < n)
    {
        x = x * 0.5 + 1.25;
        i = i + 1;
    }
    return i;
}

function concat(n)
{
    var i = 0;
    var s = "";
    while (i < n)
    {
        s = s + "ab";
        i = i + 1;
    }
    return i;
}

function hosts(n)
{
    var i = 0;
    var s = 0;
    while (i < n)
    {
        s = add1(s);
        i = i + 1;
    }
    return s;
}

function sort(n)
{
    fill(n);
    for (var i = 1; i < n; i++)
    {
        var v = item(i);
        var j = i;
        while (j > 0)
        {
            var w = item(j - 1);
            if (w <= v)
            {
                break;
            }
            setItem(j, w);
            j--;
        }
        setItem(j, v);
    }
    return sorted();
}
function countDown(n)
{
    if (n == 0)
    {
        return 0;
    }
    var t = 0;
    for (var k = 0; k < 8; k++)
    {
        t = t + (k * n);
    }
    return t + countDownOdd(n - 1);
}

function countDownOdd(n)
{
    var t = n;
    while (t > 3)
    {
        t = t - 3;
    }
    return t + countDown(n - 1);
}

function recursionLoops(n)
{
    var s = 0;
    var r = 0;
    while (r < n)
    {
        s = s + countDown(50);
        r++;
    }
    return s;
}

function isOdd(v)
{
    return v - ((v / 2) * 2);
}

function bigger(a, b)
{
    if (a > b)
    {
        return a;
    }
    return b;
}

function callsInConditions(n)
{
    var hits = 0;
    var i = 0;
    while (i < n)
    {
        if (isOdd(i) == 1)
        {
            hits = hits + 1;
        }
        else if (bigger(i, 500) == i)
        {
            hits = hits + 2;
        }
        i++;
    }
    return hits;
}

function clampStep(x, lo, hi)
{
    var d = x - lo;
    if (x > lo)
    {
        if (x > hi)
        {
            return hi;
        }
        d = d * 2;
    }
    var e = d + 1;
    return e;
}

function earlyReturns(n)
{
    var s = 0;
    for (var i = 0; i < n; i++)
    {
        s = s + clampStep(i - ((i / 100) * 100), 20, 70);
    }
    return s;
}

// Programs of other shapes, written apart from the ones above.
function skipCount(n)
{
    var found = 0;
    var i = 0;
    while (1)
    {
        i++;
        if (i > n)
        {
            break;
        }
        var r = i - ((i / 7) * 7);
        if (r == 3)
        {
            continue;
        }
        if (r == 5)
        {
            if ((i / 7) > 1000)
            {
                found = found + 2;
                continue;
            }
            found++;
        }
        found = found + r;
    }
    return found;
}

var doorState = 0;
var doorTicks = 0;
var doorOpened = 0;

function doorMachine(n)
{
    doorState = 0;
    doorTicks = 0;
    doorOpened = 0;
    for (var i = 0; i < n; i++)
    {
        if (doorState == 0)
        {
            if ((i - ((i / 3) * 3)) == 0)
            {
                doorState = 1;
            }
        }
        else if (doorState == 1)
        {
            doorTicks++;
            if (doorTicks > 4)
            {
                doorState = 2;
                doorTicks = 0;
            }
        }
        else if (doorState == 2)
        {
            doorOpened = doorOpened + 1;
            doorState = 3;
        }
        else
        {
            doorState = 0;
        }
    }
    return doorOpened + doorTicks;
}

function pickWords(n)
{
    var hits = 0;
    var name = "door";
    for (var i = 0; i < n; i++)
    {
        var k = i - ((i / 3) * 3);
        if (k == 0)
        {
            name = "door";
        }
        else if (k == 1)
        {
            name = "key";
        }
        else
        {
            name = "lamp";
        }
        if (name == "key")
        {
            hits = hits + 2;
        }
        else if (name != "door")
        {
            hits++;
        }
    }
    return hits;
}

function matchPairs(n)
{
    var found = 0;
    var left = "red";
    var right = "blue";
    for (var i = 0; i < n; i++)
    {
        var m = i - ((i / 4) * 4);
        if (m == 0)
        {
            left = "red";
        }
        else if (m == 1)
        {
            right = "red";
        }
        else if (m == 2)
        {
            left = "green";
        }
        else
        {
            right = left;
        }
        if (left == right)
        {
            found = found + 3;
        }
        else if (left != "green")
        {
            found++;
        }
    }
    return found;
}

var room = "";

function pickRoom(r)
{
    if (r == 0)
    {
        room = "hall";
    }
    else if (r == 1)
    {
        room = "cellar";
    }
    else
    {
        room = "attic";
    }
    return 0;
}

function visitRooms(n)
{
    var score = 0;
    var here = "";
    for (var i = 0; i < n; i++)
    {
        pickRoom(i - ((i / 3) * 3));
        here = room;
        if (here == "hall")
        {
            score = score + 1;
        }
        else if (here == "cellar")
        {
            score = score + 5;
        }
        else if (here == "attic")
        {
            score = score + 7;
        }
    }
    return score;
}

function joinNames(n)
{
    var same = 0;
    for (var i = 0; i < n; i++)
    {
        var full = "door";
        if ((i - ((i / 2) * 2)) == 0)
        {
            full = full + "_red";
        }
        else
        {
            full = full + "_blue";
        }
        if (full == "door_red")
        {
            same++;
        }
    }
    return same;
}

function countPrimes(n)
{
    var count = 0;
    for (var c = 2; c < n; c++)
    {
        var prime = 1;
        var d = 2;
        while ((d * d) <= c)
        {
            if ((c - ((c / d) * d)) == 0)
            {
                prime = 0;
                break;
            }
            d++;
        }
        if (prime == 1)
        {
            count++;
        }
    }
    return count;
}

var clock = 0;

function tick()
{
    clock = clock + 3;
    if (clock > 1000)
    {
        clock = clock - 1000;
    }
    return clock;
}

function runClock(n)
{
    clock = 0;
    var s = 0;
    for (var i = 0; i < n; i++)
    {
        s = s + tick();
    }
    return s;
}

function bounce(n)
{
    var x = 0.0;
    var y = 100.0;
    var vx = 1.5;
    var vy = 0.0;
    var bounces = 0;
    for (var i = 0; i < n; i++)
    {
        vy = vy - 0.125;
        x = x + (vx * 0.0625);
        y = y + (vy * 0.0625);
        if (x > 50.0)
        {
            x = x - 50.0;
        }
        if (y < 0.0)
        {
            y = 0.0 - y;
            vy = 4.0;
            bounces++;
        }
    }
    return bounces;
}

function leavesA(depth, acc)
{
    if (depth == 0)
    {
        return acc + 1;
    }
    var left = leavesB(depth - 1, acc);
    return leavesB(depth - 1, left);
}

function leavesB(depth, acc)
{
    if (depth == 0)
    {
        return acc + 1;
    }
    var left = leavesA(depth - 1, acc);
    return leavesA(depth - 1, left);
}

function countLeaves(n)
{
    return leavesA(n, 0);
}

function mixedSteps(n)
{
    var total = 0.0;
    var whole = 0;
    for (var i = 0; i < n; i++)
    {
        var x = (i - ((i / 64) * 64)) + 0.0;
        total = total + (x * 0.25);
        while (total >= 100.0)
        {
            total = total - 100.0;
            whole++;
        }
    }
    return whole;
}

function deepBranches(n)
{
    var s = 0;
    for (var i = 0; i < n; i++)
    {
        var a = i - ((i / 2) * 2);
        var b = i - ((i / 3) * 3);
        if (a == 0)
        {
            if (b == 0)
            {
                if (i > 1000)
                {
                    if ((i - ((i / 5) * 5)) == 0)
                    {
                        s = s + 5;
                    }
                    else
                    {
                        s = s + 1;
                    }
                }
            }
            else
            {
                s = s + 2;
            }
        }
        else if (b == 1)
        {
            s = s - 1;
        }
    }
    return s;
}

function inRange(n)
{
    var s = 0;
    var lo = 10;
    var hi = 90;
    for (var i = 0; i < n; i++)
    {
        var v = i - ((i / 100) * 100);
        if ((v > lo) && (v < hi))
        {
            s = s + ((v - lo) * 2);
        }
        else if ((v == 0) || (v == 99))
        {
            s = s + 7;
        }
        s = s + (-v) + (v * 2);
    }
    return s;
}
function gcd(a, b)
{
    while (b != 0)
    {
        var r = a - ((a / b) * b);
        a = b;
        b = r;
    }
    return a;
}

function gcdSum(n)
{
    var total = 0;
    for (var i = 1; i <= n; i++)
    {
        total += gcd(i, 360);
    }
    return total;
}

function digitSums(n)
{
    var s = 0;
    var i = 0;
    while (i < n)
    {
        var t = i;
        while (t > 0)
        {
            s = s + (t - ((t / 10) * 10));
            t = t / 10;
        }
        i++;
    }
    return s;
}

function ackA(m, k)
{
    if (m == 0)
    {
        return k + 1;
    }
    else if (k == 0)
    {
        return ackB(m - 1, 1);
    }
    var inner = ackB(m, k - 1);
    return ackB(m - 1, inner);
}

function ackB(m, k)
{
    if (m == 0)
    {
        return k + 1;
    }
    else if (k == 0)
    {
        return ackA(m - 1, 1);
    }
    var inner = ackA(m, k - 1);
    return ackA(m - 1, inner);
}

function ackermann(n)
{
    var s = 0;
    for (var j = 0; j < n; j++)
    {
        s = s + ackA(2, 20);
    }
    return s;
}

function largest(a, b, c)
{
    var best = a;
    if (b > best)
    {
        best = b;
    }
    if (c > best)
    {
        best = c;
    }
    return best;
}

function largestOfThree(n)
{
    var s = 0;
    for (var i = 0; i < n; i++)
    {
        s = s + largest(i - ((i / 7) * 7), i - ((i / 5) * 5), 3);
    }
    return s;
}

function compoundSteps(n)
{
    var x = 1;
    var y = 0;
    var left = n;
    while (left > 0)
    {
        x += 3;
        y -= 1;
        x *= 1;
        if (x > 1000)
        {
            x -= 1000;
            y += 2000;
        }
        left--;
    }
    return x + y;
}

function walkerStates(n)
{
    var state = "idle";
    var moves = 0;
    for (var i = 0; i < n; i++)
    {
        if (state == "idle")
        {
            state = "walk";
        }
        else if (state == "walk")
        {
            state = "run";
            moves = moves + 1;
        }
        else
        {
            state = "idle";
            moves = moves + 2;
        }
    }
    return moves;
}

function alternatingSeries(n)
{
    var sum = 0.0;
    var sign = 1.0;
    var den = 1.0;
    var above = 0;
    for (var k = 0; k < n; k++)
    {
        sum = sum + (sign / den);
        sign = -sign;
        den = den + 2.0;
        if (sum > 0.785)
        {
            above++;
        }
    }
    return above;
}

function blockLocals(n)
{
    var s = 0;
    for (var i = 0; i < n; i++)
    {
        var a = i + 1;
        var b = a * 2;
        if (b > 10)
        {
            var c = b - 10;
            s = s + c;
        }
        else
        {
            s = s + a;
        }
    }
    return s;
}
)";

// The functions are locals, so they can be reached from outside only through the global table
// entries at the end; a new program must be added there as well. Mutual recursion needs the second
// name declared first, as with takB. Where the script writes i - ((i / 4) * 4), Lua uses % or //:
// for i = 7 both give 3. Lua's // rounds down, so -7 // 4 is -2; the programs divide only
// non-negative integers, which keeps the rounding direction from splitting the answers. Script
// globals such as doorState are outer locals here.
const char kLuaPrograms[] = R"(
local function arithmetic(n)
  local i = 0
  local s = 0
  while i < n do
    s = s + i * 3
    i = i + 1
  end
  return s
end

local function intloop(n)
  local i = 0
  local s = 0
  while i < n do
    s = s + i
    i = i + 1
  end
  return s
end

local function forNested(n)
  local s = 0
  for i = 0, n - 1 do
    for j = 0, 99 do
      s = s + i * j
    end
  end
  return s
end

local function whileNested(n)
  local s = 0
  local i = 0
  while i < n do
    local j = 0
    while j < 100 do
      s = s + i * j
      j = j + 1
    end
    i = i + 1
  end
  return s
end

local function chain(n)
  local a, b, c, d = 0, 0, 0, 0
  for i = 0, n - 1 do
    local k = i % 4
    if k == 0 then
      a = a + 1
    elseif k == 1 then
      b = b + 2
    elseif k == 2 then
      c = c + 3
    else
      d = d + i
    end
  end
  return a + b + c + d
end

local function collatz(n)
  local steps = 0
  for i = 1, n - 1 do
    local x = i
    while x ~= 1 do
      if x % 2 == 0 then
        x = x // 2
      else
        x = x * 3 + 1
      end
      steps = steps + 1
    end
  end
  return steps
end

local takB
local function takA(x, y, z)
  if y >= x then
    return z
  end
  return takB(takB(x - 1, y, z), takB(y - 1, z, x), takB(z - 1, x, y))
end
takB = function(x, y, z)
  if y >= x then
    return z
  end
  return takA(takA(x - 1, y, z), takA(y - 1, z, x), takA(z - 1, x, y))
end

local function tak(n)
  return takA(n + 20, 32, 26)
end

local fibB
local function fibA(n)
  if n < 2 then return n end
  return fibB(n - 1) + fibB(n - 2)
end
fibB = function(n)
  if n < 2 then return n end
  return fibA(n - 1) + fibA(n - 2)
end

local function add2(a, b)
  return a + b
end

local function add3(a, b, c)
  return add2(a, b) + c
end

local function add4(a, b, c, d)
  return add3(a, b, c) + add2(d, 1)
end

local function nestedCalls(n)
  local s = 0
  for i = 0, n - 1 do
    s = add4(s, i, add2(i, 1), add3(1, 2, i)) - add2(i, i)
  end
  return s
end

local function one(a)
  return a + 1
end

local function two(a, b)
  return a + b
end

local function three(a, b, c)
  return a + b - c
end

local function four(a, b, c, d)
  local s = a + b
  return s - (c + d)
end

local function five(a, b, c, d, e)
  local s = a + b + c
  if s > d then
    s = s - d
  end
  return s - e
end

local function calls1to5(n)
  local s = 0
  local i = 0
  while i < n do
    s = one(s)
    s = two(s, i)
    s = three(s, i, 1)
    s = four(s, i + 3, 2, 1)
    s = five(s, i, 5, 2, 3)
    i = i + 1
  end
  return s
end

local function mix(a, b, c) return a + b - c end

local function calls3(n)
  local i = 0
  local s = 0
  while i < n do
    s = mix(s, i, 1)
    i = i + 1
  end
  return s
end

local function newton(n)
  local near = 0
  for i = 1, n do
    local x = i + 0.0
    local r = x
    for k = 1, 20 do
      r = (r + x / r) * 0.5
    end
    if r * r - x < 0.5 then
      near = near + 1
    end
  end
  return near
end

local function floats(n)
  local i = 0
  local x = 0.0
  while i < n do
    x = x * 0.5 + 1.25
    i = i + 1
  end
  return i
end

local function concat(n)
  local i = 0
  local s = ""
  while i < n do
    s = s .. "ab"
    i = i + 1
  end
  return i
end

local function hosts(n)
  local i = 0
  local s = 0
  while i < n do
    s = add1(s)
    i = i + 1
  end
  return s
end

local function sort(n)
  fill(n)
  for i = 1, n - 1 do
    local v = item(i)
    local j = i
    while j > 0 do
      local w = item(j - 1)
      if w <= v then
        break
      end
      setItem(j, w)
      j = j - 1
    end
    setItem(j, v)
  end
  return sorted()
end

local countDownOdd
local function countDown(n)
  if n == 0 then
    return 0
  end
  local t = 0
  for k = 0, 7 do
    t = t + k * n
  end
  return t + countDownOdd(n - 1)
end

countDownOdd = function(n)
  local t = n
  while t > 3 do
    t = t - 3
  end
  return t + countDown(n - 1)
end

local function recursionLoops(n)
  local s = 0
  local r = 0
  while r < n do
    s = s + countDown(50)
    r = r + 1
  end
  return s
end

local function isOdd(v)
  return v - (v // 2) * 2
end

local function bigger(a, b)
  if a > b then
    return a
  end
  return b
end

local function callsInConditions(n)
  local hits = 0
  local i = 0
  while i < n do
    if isOdd(i) == 1 then
      hits = hits + 1
    elseif bigger(i, 500) == i then
      hits = hits + 2
    end
    i = i + 1
  end
  return hits
end

local function clampStep(x, lo, hi)
  local d = x - lo
  if x > lo then
    if x > hi then
      return hi
    end
    d = d * 2
  end
  local e = d + 1
  return e
end

local function earlyReturns(n)
  local s = 0
  for i = 0, n - 1 do
    s = s + clampStep(i - (i // 100) * 100, 20, 70)
  end
  return s
end

local function skipCount(n)
  local found = 0
  local i = 0
  while true do
    i = i + 1
    if i > n then
      break
    end
    local r = i % 7
    if r == 3 then
      goto continue
    end
    if r == 5 then
      if i // 7 > 1000 then
        found = found + 2
        goto continue
      end
      found = found + 1
    end
    found = found + r
    ::continue::
  end
  return found
end

local doorState, doorTicks, doorOpened = 0, 0, 0

local function doorMachine(n)
  doorState, doorTicks, doorOpened = 0, 0, 0
  for i = 0, n - 1 do
    if doorState == 0 then
      if i % 3 == 0 then
        doorState = 1
      end
    elseif doorState == 1 then
      doorTicks = doorTicks + 1
      if doorTicks > 4 then
        doorState = 2
        doorTicks = 0
      end
    elseif doorState == 2 then
      doorOpened = doorOpened + 1
      doorState = 3
    else
      doorState = 0
    end
  end
  return doorOpened + doorTicks
end

local function pickWords(n)
  local hits = 0
  local name = "door"
  for i = 0, n - 1 do
    local k = i % 3
    if k == 0 then
      name = "door"
    elseif k == 1 then
      name = "key"
    else
      name = "lamp"
    end
    if name == "key" then
      hits = hits + 2
    elseif name ~= "door" then
      hits = hits + 1
    end
  end
  return hits
end

local function matchPairs(n)
  local found = 0
  local left = "red"
  local right = "blue"
  for i = 0, n - 1 do
    local m = i % 4
    if m == 0 then
      left = "red"
    elseif m == 1 then
      right = "red"
    elseif m == 2 then
      left = "green"
    else
      right = left
    end
    if left == right then
      found = found + 3
    elseif left ~= "green" then
      found = found + 1
    end
  end
  return found
end

local room = ""

local function pickRoom(r)
  if r == 0 then
    room = "hall"
  elseif r == 1 then
    room = "cellar"
  else
    room = "attic"
  end
  return 0
end

local function visitRooms(n)
  local score = 0
  local here = ""
  for i = 0, n - 1 do
    pickRoom(i % 3)
    here = room
    if here == "hall" then
      score = score + 1
    elseif here == "cellar" then
      score = score + 5
    elseif here == "attic" then
      score = score + 7
    end
  end
  return score
end

local function joinNames(n)
  local same = 0
  for i = 0, n - 1 do
    local full = "door"
    if i % 2 == 0 then
      full = full .. "_red"
    else
      full = full .. "_blue"
    end
    if full == "door_red" then
      same = same + 1
    end
  end
  return same
end

local function countPrimes(n)
  local count = 0
  for c = 2, n - 1 do
    local prime = true
    local d = 2
    while d * d <= c do
      if c % d == 0 then
        prime = false
        break
      end
      d = d + 1
    end
    if prime then
      count = count + 1
    end
  end
  return count
end

local clock = 0

local function tick()
  clock = clock + 3
  if clock > 1000 then
    clock = clock - 1000
  end
  return clock
end

local function runClock(n)
  clock = 0
  local s = 0
  for i = 0, n - 1 do
    s = s + tick()
  end
  return s
end

local function bounce(n)
  local x, y = 0.0, 100.0
  local vx, vy = 1.5, 0.0
  local bounces = 0
  for i = 0, n - 1 do
    vy = vy - 0.125
    x = x + vx * 0.0625
    y = y + vy * 0.0625
    if x > 50.0 then
      x = x - 50.0
    end
    if y < 0.0 then
      y = -y
      vy = 4.0
      bounces = bounces + 1
    end
  end
  return bounces
end

local leavesB
local function leavesA(depth, acc)
  if depth == 0 then
    return acc + 1
  end
  local left = leavesB(depth - 1, acc)
  return leavesB(depth - 1, left)
end
leavesB = function(depth, acc)
  if depth == 0 then
    return acc + 1
  end
  local left = leavesA(depth - 1, acc)
  return leavesA(depth - 1, left)
end

local function countLeaves(n)
  return leavesA(n, 0)
end

local function mixedSteps(n)
  local total = 0.0
  local whole = 0
  for i = 0, n - 1 do
    local x = i % 64 + 0.0
    total = total + x * 0.25
    while total >= 100.0 do
      total = total - 100.0
      whole = whole + 1
    end
  end
  return whole
end

local function deepBranches(n)
  local s = 0
  for i = 0, n - 1 do
    local a = i % 2
    local b = i % 3
    if a == 0 then
      if b == 0 then
        if i > 1000 then
          if i % 5 == 0 then
            s = s + 5
          else
            s = s + 1
          end
        end
      else
        s = s + 2
      end
    elseif b == 1 then
      s = s - 1
    end
  end
  return s
end

local function inRange(n)
  local s = 0
  local lo, hi = 10, 90
  for i = 0, n - 1 do
    local v = i % 100
    if v > lo and v < hi then
      s = s + (v - lo) * 2
    elseif v == 0 or v == 99 then
      s = s + 7
    end
    s = s + (-v) + v * 2
  end
  return s
end

local function gcd(a, b)
  while b ~= 0 do
    local r = a % b
    a = b
    b = r
  end
  return a
end

local function gcdSum(n)
  local total = 0
  for i = 1, n do
    total = total + gcd(i, 360)
  end
  return total
end

local function digitSums(n)
  local s = 0
  local i = 0
  while i < n do
    local t = i
    while t > 0 do
      s = s + t % 10
      t = t // 10
    end
    i = i + 1
  end
  return s
end

local function ack(m, k)
  if m == 0 then
    return k + 1
  elseif k == 0 then
    return ack(m - 1, 1)
  end
  return ack(m - 1, ack(m, k - 1))
end

local function ackermann(n)
  local s = 0
  for j = 0, n - 1 do
    s = s + ack(2, 20)
  end
  return s
end

local function largest(a, b, c)
  local best = a
  if b > best then best = b end
  if c > best then best = c end
  return best
end

local function largestOfThree(n)
  local s = 0
  for i = 0, n - 1 do
    s = s + largest(i % 7, i % 5, 3)
  end
  return s
end

local function compoundSteps(n)
  local x, y, left = 1, 0, n
  while left > 0 do
    x = x + 3
    y = y - 1
    x = x * 1
    if x > 1000 then
      x = x - 1000
      y = y + 2000
    end
    left = left - 1
  end
  return x + y
end

local function walkerStates(n)
  local state = "idle"
  local moves = 0
  for i = 0, n - 1 do
    if state == "idle" then
      state = "walk"
    elseif state == "walk" then
      state = "run"
      moves = moves + 1
    else
      state = "idle"
      moves = moves + 2
    end
  end
  return moves
end

local function alternatingSeries(n)
  local sum, sign, den, above = 0.0, 1.0, 1.0, 0
  for k = 0, n - 1 do
    sum = sum + sign / den
    sign = -sign
    den = den + 2.0
    if sum > 0.785 then above = above + 1 end
  end
  return above
end

local function blockLocals(n)
  local s = 0
  for i = 0, n - 1 do
    local a = i + 1
    local b = a * 2
    if b > 10 then
      local c = b - 10
      s = s + c
    else
      s = s + a
    end
  end
  return s
end

entries = {
  gcdSum = gcdSum, digitSums = digitSums, ackermann = ackermann, largestOfThree = largestOfThree,
  compoundSteps = compoundSteps, walkerStates = walkerStates, alternatingSeries = alternatingSeries, blockLocals = blockLocals,
  arithmetic = arithmetic, intloop = intloop, forNested = forNested, whileNested = whileNested,
  chain = chain, collatz = collatz, tak = tak, fibA = fibA, fibBracesA = fibA, nestedCalls = nestedCalls,
  calls1to5 = calls1to5, calls3 = calls3, newton = newton, floats = floats, concat = concat,
  hosts = hosts, sort = sort, recursionLoops = recursionLoops, callsInConditions = callsInConditions,
  earlyReturns = earlyReturns, skipCount = skipCount, doorMachine = doorMachine, pickWords = pickWords,
  countPrimes = countPrimes, runClock = runClock, bounce = bounce, countLeaves = countLeaves,
  mixedSteps = mixedSteps, deepBranches = deepBranches, inRange = inRange,
  matchPairs = matchPairs, visitRooms = visitRooms, joinNames = joinNames,
}
)";

// A runtime can be asked for the same entry many times, so a program that uses globals has to set
// them before reading them. doorMachine and runClock reset theirs on entry, and visitRooms sets
// room through pickRoom in each pass. Without that, a second call would start from leftover state
// and give a different answer.
struct Kest : script_lua::KestRuntime {
  Kest() : KestRuntime(kKestPrograms) {}
};
// Like Kest it needs no constructor arguments, which is what lets RunFirst create either runtime
// by type alone. Two entries are not written twice in Lua: fibBracesA is mapped to fibA, and
// ackermann uses one self-recursive function where the script alternates between ackA and ackB.
struct Lua : script_lua::LuaRuntime {
  Lua() : LuaRuntime(kLuaPrograms) {}
};

// Does the same steps as Compile on the 200 short functions. The source is made before the loop,
// so only the compiler is timed.
void Kest_Compile2000Lines(benchmark::State& state) {
  const std::string source = KestSource2000();
  ScriptEngine* engine = ScriptEngineCreate();
  ScriptInstance* instance = ScriptInstanceCreate(engine, nullptr);
  for (auto _ : state) {
    const i32 status =
        ScriptCompileBuffer(engine, instance, reinterpret_cast<const u8*>(source.data()), static_cast<u32>(source.size()));
    if (status != 0) state.SkipWithError("compile failed");
  }
  ScriptEngineDestroy(engine);
}

void Lua_Compile2000Lines(benchmark::State& state) {
  const std::string source = LuaSource2000();
  // No standard libraries are opened, and none are needed: the chunk is compiled but never run, so
  // it looks up no global.
  lua_State* L = luaL_newstate();
  for (auto _ : state) {
    // luaL_loadbuffer turns the text into a function without executing it. None of the 200
    // functions is therefore defined in the state, and each pass does the same full compilation.
    if (luaL_loadbuffer(L, source.data(), source.size(), "bench") != LUA_OK) state.SkipWithError("compile failed");
    // The load leaves one value on the stack either way, the compiled chunk or an error message,
    // so one pop is right in both cases. Without it the stack would grow by one value per
    // iteration.
    lua_pop(L, 1);
  }
  lua_close(L);
}

// The first call of a program just loaded, as a scene script's function that runs once: only
// the call is timed, the loading is not.
template <class Runtime>
void RunFirst(benchmark::State& state, const char* name, u32 n) {
  // The reference always comes from Lua, also when Runtime is Lua. The temporary runtime is
  // destroyed at the end of this statement, before the loop, so it takes no part in the timing.
  const u32 expected = Lua().Call(name, n);
  for (auto _ : state) {
    // The timer is already running when an iteration begins. It is stopped here so that creating
    // the runtime and loading the whole program text stay out of the result.
    state.PauseTiming();
    // A new runtime for each iteration makes each timed call a first call. It lives on the heap so
    // that the delete can stand in the paused part; a local object would be destroyed at the end
    // of the loop body, after the timer is running again.
    auto* runtime = new Runtime;
    state.ResumeTiming();
    const u32 answer = runtime->Call(name, n);
    state.PauseTiming();
    delete runtime;
    // The comparison is made while the timer is stopped. A wrong answer turns the result into an
    // error, so a runtime cannot look fast by doing different work.
    if (answer != expected) state.SkipWithError("the answers differ");
    // The timer has to be running again when the iteration ends, since the next iteration starts
    // by pausing it and the library expects a running timer there.
    state.ResumeTiming();
  }
}
// n counts the outer loop only. With 100 inner steps for each outer one, 10,000 gives the
// 1,000,000 steps in the name.
void Kest_FirstCallForNested1M(benchmark::State& s) { RunFirst<Kest>(s, "forNested", 10000); }
void Lua_FirstCallForNested1M(benchmark::State& s) { RunFirst<Lua>(s, "forNested", 10000); }

// Both halves of a pair must name the same entry and the same count, or their times cannot be
// compared. With kLoop at 10,000 the sum is 3 * 49,995,000 = 149,985,000, which fits 32 bits
// without wrapping.
void Kest_ArithmeticLoop(benchmark::State& s) { script_lua::Run<Kest, Lua>(s, "arithmetic", kLoop); }
void Lua_ArithmeticLoop(benchmark::State& s) { script_lua::Run<Lua, Lua>(s, "arithmetic", kLoop); }
// calls3 makes one call of mix per pass, s = s + i - 1. The result of each call is an argument of
// the next one, so the calls form a chain and cannot be done independently.
void Kest_FunctionCalls(benchmark::State& s) { script_lua::Run<Kest, Lua>(s, "calls3", kLoop); }
void Lua_FunctionCalls(benchmark::State& s) { script_lua::Run<Lua, Lua>(s, "calls3", kLoop); }
// concat returns its counter and not the string, so the answer check proves that 1,000 passes were
// made but says nothing about the text that was built.
void Kest_StringConcat(benchmark::State& s) { script_lua::Run<Kest, Lua>(s, "concat", kConcat); }
void Lua_StringConcat(benchmark::State& s) { script_lua::Run<Lua, Lua>(s, "concat", kConcat); }
// add1 is defined in neither program text, so it must be provided by the runtime under that name
// in both languages. The loop feeds each result back in as the next argument.
void Kest_HostCalls(benchmark::State& s) { script_lua::Run<Kest, Lua>(s, "hosts", kLoop); }
void Lua_HostCalls(benchmark::State& s) { script_lua::Run<Lua, Lua>(s, "hosts", kLoop); }

// The rows of the comparison table (README): each program at a size of a few milliseconds.
using script_lua::Row;
// A row holds the display name, the entry name and n. The entry must exist in both texts; the
// display name is plain text and does not follow n. Sums may pass 32 bits: intloop adds up to
// 499,999,500,000, which is 1,783,293,664 modulo 2^32. Sizes are not free: Collatz values starting
// below 30,000 stay in range, but the run from 113,383 climbs past 2^31. The countDown(50) inside
// recursionLoops must keep an even argument, because only countDown tests for zero and from an odd
// start it would meet -1 instead.
constexpr Row kRows[] = {
    {"IntegerLoop1M", "intloop", 1000000},    {"ForNested1M", "forNested", 10000},
    {"WhileNested1M", "whileNested", 10000},  {"ElseIfChain1M", "chain", 1000000},
    {"Collatz30k", "collatz", 30000},         {"Tak3Params", "tak", 18},
    {"MutualFib25", "fibA", 25},              {"MutualFibBraces25", "fibBracesA", 25},
    {"NestedCalls200k", "nestedCalls", 200000}, {"Calls1To5Params200k", "calls1to5", 200000},
    {"Calls3Params1M", "calls3", 1000000},    {"NewtonFloats50k", "newton", 50000},
    {"FloatLoop1M", "floats", 1000000},       {"Appends20k", "concat", 20000},
    {"HostCalls1M", "hosts", 1000000},        {"HostSort2000", "sort", 2000},
    // Call programs of other shapes than the rows above, written apart from them.
    {"RecursionLoops2000", "recursionLoops", 2000}, {"CallsInConditions200k", "callsInConditions", 200000},
    {"EarlyReturns200k", "earlyReturns", 200000},
    // Programs of further shapes, written apart from all the rows above: break and continue in
    // nested ifs, a state machine on globals, string comparisons, trial division, a call of no
    // parameters that updates a global, float steps, recursion of two calls with an
    // accumulator, integers turned to floats, ifs nested four deep, and && / || with a minus.
    {"BreakContinue1M", "skipCount", 1000000},    {"GlobalStateMachine500k", "doorMachine", 500000},
    {"StringCompare100k", "pickWords", 100000}, {"PrimesTrialDivision30k", "countPrimes", 30000},
    {"GlobalTickCalls300k", "runClock", 300000},  {"FloatBounce1M", "bounce", 1000000},
    {"TreeRecursion17", "countLeaves", 17},       {"MixedIntFloat1M", "mixedSteps", 1000000},
    {"DeepNesting1M", "deepBranches", 1000000},   {"AndOrUnaryMinus1M", "inRange", 1000000},
    // Programs written later again, apart from all of the above: Euclid's algorithm in a call,
    // digit sums, Ackermann's function as a mutual recursion of two parameters, the largest of
    // three in a call, compound assignments, a state machine on strings, an alternating float
    // series and locals declared in loop bodies.
    {"GcdCalls100k", "gcdSum", 100000},          {"DigitSums200k", "digitSums", 200000},
    {"Ackermann2Params10", "ackermann", 10},      {"Largest3Params300k", "largestOfThree", 300000},
    {"CompoundAssign1M", "compoundSteps", 1000000}, {"StringStates300k", "walkerStates", 300000},
    {"FloatSeries1M", "alternatingSeries", 1000000}, {"BlockLocals1M", "blockLocals", 1000000},
    // String programs of other shapes: two variables' strings compared, a global string a
    // function sets tested in an else-if chain, and names joined then compared.
    {"StringPairs100k", "matchPairs", 100000},    {"StringLookup100k", "visitRooms", 100000},
    {"StringJoins100k", "joinNames", 100000},
};

// The variable exists only to give the call a place at namespace scope, so the rows are registered
// during static initialization, before main looks for benchmarks to run. The attribute silences
// the warning about a variable that nothing reads.
[[maybe_unused]] const bool g_rowsRegistered = script_lua::RegisterRows<Kest, Lua>(kRows);

// ---- A game object's script functions ----

constexpr u32 kObjectCalls = 100000;

// The two loops differ only in the function they call, so the difference in their times belongs to
// the way the call is routed. Each adds up the return values, and the benchmarks accept only a sum
// equal to n. setCursor is the name the object registers for itself, while cursor is added by the
// ObjectScript constructor.
const char kObjectScript[] =
    "function table(n) { var i = 0; var s = 0; while (i < n) { s = s + setCursor(\"arrow\"); i = i + 1; } return s; }\n"
    "function direct(n) { var i = 0; var s = 0; while (i < n) { s = s + cursor(\"arrow\"); i = i + 1; } return s; }\n";

// A level object with its holder and its script functions, as Load leaves them (without the
// model, which the calls do not use).
struct ObjectScript {
  // The order of these members matters. The manager and the object are constructed with a pointer
  // to shared, and shared points to ex. Members are destroyed in reverse, so the object goes
  // first, then the manager, and the two info structures outlive both.
  std::unique_ptr<CSharedInfos> shared = std::make_unique<CSharedInfos>();
  std::unique_ptr<CSharedInfosEx> ex = std::make_unique<CSharedInfosEx>();
  std::unique_ptr<CScriptManager> scripts;
  std::unique_ptr<CObjectsBase> object;
  // Comes from the manager and is not deleted here. After the constructor it also serves as the
  // success flag: null means that some step of the setup failed.
  CScriptBaseKest* holder = nullptr;

  // Has the shape of a host function: the registered object comes back as a void pointer. The cast
  // is valid because the constructor registers a CObjectsBase pointer; another type would need its
  // own function. Naming the class in the call selects the base version of setCursor directly,
  // without virtual dispatch, which is what sets this route apart from the table.
  static i32 CursorDirect(void* object, ScriptHostCall* call) {
    return static_cast<CObjectsBase*>(object)->CObjectsBase::setCursor(call);
  }

  ObjectScript() {
    // Linked before the manager is created, because the manager receives only shared and can reach
    // ex through nothing else it is given.
    shared->m_pSharedInfosEx = ex.get();
    scripts = std::make_unique<CScriptManager>(shared.get());
    // Closes the circle once the manager exists. From here on, whoever holds shared can find the
    // manager through ex, and the object is created after that.
    ex->m_pScriptManager = scripts.get();
    object = std::make_unique<CObjectsBase>(shared.get(), 0, 0);
    object->m_nType = 513;
    holder = scripts->CreateScript(0, nullptr);
    // Attached before RegisterScriptFunctions, which takes no arguments and so is not told the
    // holder by its caller.
    object->m_pScript = holder;
    // The steps run from left to right and stop at the first failure, so a null holder is never
    // used. Compilation comes last, when setCursor and cursor have both been registered and the
    // script's calls have something to refer to. The length sizeof - 1 leaves out the terminating
    // zero of the text.
    const bool ready = holder && object->RegisterScriptFunctions() == 0 &&
                       scripts->RegisterObjectFunction(holder, "int cursor(string name)", "cursor", object.get(),
                                                       CursorDirect, SCRIPT_TYPE_STRING) == 0 &&
                       ScriptCompileBuffer(holder->GetEngine(), holder->GetInstance(),
                                           reinterpret_cast<const u8*>(kObjectScript), sizeof(kObjectScript) - 1) == 0;
    // Folds each kind of setup failure into one state that Call tests. The object still keeps its
    // own copy of the pointer, which the destructor clears.
    if (!ready) holder = nullptr;
  }
  ~ObjectScript() {
    // The members are destroyed only after this body, so the object outlives the Release below.
    // Clearing the pointer first means that its destructor finds no script holder left over from
    // before that call.
    object->m_pScript = nullptr;
    // Called while shared, ex and the object all still exist. The unique_ptr destroys the manager
    // itself afterwards.
    scripts->Release();
  }
  // Runs one of the two script functions by name and returns its sum. Failure is reported as
  // 0xFFFFFFFF, which cannot be mistaken for success because the callers compare the answer with
  // 100,000.
  u32 Call(const char* name, u32 n) {
    if (!holder) return 0xFFFFFFFF;
    // Slot 0 receives the result and slot 1 carries the parameter n, in the same order as the two
    // types passed to CallFunction. Swapping them would hand the script a zero count.
    ScriptWord args[2] = {0, n};
    if (holder->CallFunction(name, false, 0, args, ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_ULONG)) != 0) {
      return 0xFFFFFFFF;
    }
    return static_cast<u32>(args[0]);
  }
};

void ObjectScript_100kThroughTable(benchmark::State& state) {
  // Building the manager, registering the functions and compiling the script happen once, before
  // the loop, and are not timed.
  ObjectScript runtime;
  for (auto _ : state) {
    // One Call is a single entry into the script that makes 100,000 calls out of it, so the cost
    // of entering and of this comparison is spread thinly over them. A failed setup shows up here
    // too, through the value 0xFFFFFFFF.
    if (runtime.Call("table", kObjectCalls) != kObjectCalls) state.SkipWithError("the script failed");
  }
  // Reports calls per second instead of script runs per second. The product is formed in 64 bits:
  // 50,000 iterations would already give 5,000,000,000 calls, more than 32 bits can hold.
  state.SetItemsProcessed(static_cast<i64>(state.iterations()) * kObjectCalls);
}

// Differs from the table benchmark only in the script function it names, so the two results can be
// subtracted. Over 100,000 calls, a difference of 1 ms means 10 ns per call.
void ObjectScript_100kDirectMember(benchmark::State& state) {
  ObjectScript runtime;
  for (auto _ : state) {
    if (runtime.Call("direct", kObjectCalls) != kObjectCalls) state.SkipWithError("the script failed");
  }
  state.SetItemsProcessed(static_cast<i64>(state.iterations()) * kObjectCalls);
}

// Makes the same number of member calls with the same argument but without any script, which gives
// the floor for the other two. It uses the same setup so that the object is in the same state,
// though only the object takes part in the loop.
void ObjectNative_100kMemberCalls(benchmark::State& state) {
  ObjectScript runtime;
  // Builds the argument list by hand as a script call would supply it: one string word, with
  // argCount matching the array. The array and the call record live outside the loop, so preparing
  // them is not timed.
  ScriptWord words[1] = {ScriptWordFromString("arrow")};
  // The braces give the fields that are not set below their zero or default values instead of
  // leaving them indeterminate.
  ScriptHostCall call{};
  call.args = words;
  call.argCount = 1;
  CObjectsBase* object = runtime.object.get();
  // Hides where the pointer came from, so the compiler cannot work out the object's exact type and
  // replace the virtual call with a direct or inlined one.
  benchmark::DoNotOptimize(object);
  for (auto _ : state) {
    i32 s = 0;
    // The comparison is evaluated before the addition and yields 0 or 1, so s counts the calls
    // that returned SCRIPT_DONE.
    for (u32 i = 0; i < kObjectCalls; ++i) s += object->setCursor(&call) == SCRIPT_DONE;
    // Makes the count count as used. Otherwise the compiler might drop the work that leads to it.
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(static_cast<i64>(state.iterations()) * kObjectCalls);
}

}  // namespace

// The functions above sit in an unnamed namespace, but the macros can name them because they stand
// in the same source file. Registration takes the address of each function and runs nothing yet.
BENCHMARK(ObjectScript_100kThroughTable)->Unit(benchmark::kMillisecond);
BENCHMARK(ObjectScript_100kDirectMember)->Unit(benchmark::kMillisecond);
BENCHMARK(ObjectNative_100kMemberCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(Kest_Compile2000Lines);
// Each Arg registers a separate run whose value arrives as state.range(0). The pair is meant to be
// read as a ratio: four times the statements should take about four times as long, while a lookup
// that slowed down with the number of locals would push the ratio towards sixteen.
BENCHMARK(Kest_CompileLongFunction)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(Kest_CompileLongTopLevel)->Arg(70000)->Unit(benchmark::kMillisecond);
BENCHMARK(Lua_Compile2000Lines);
// Each iteration also loads a complete program text outside the timed part, so this pair takes
// longer to run than its reported times suggest.
BENCHMARK(Kest_FirstCallForNested1M)->Unit(benchmark::kMillisecond);
BENCHMARK(Lua_FirstCallForNested1M)->Unit(benchmark::kMillisecond);
BENCHMARK(Kest_ArithmeticLoop);
BENCHMARK(Lua_ArithmeticLoop);
BENCHMARK(Kest_FunctionCalls);
BENCHMARK(Lua_FunctionCalls);
BENCHMARK(Kest_StringConcat);
BENCHMARK(Lua_StringConcat);
BENCHMARK(Kest_HostCalls);
BENCHMARK(Lua_HostCalls);

// Expands to main, which reads the library's command-line flags, such as a name filter, and then
// runs what has been registered, including the rows added by g_rowsRegistered.
BENCHMARK_MAIN();
