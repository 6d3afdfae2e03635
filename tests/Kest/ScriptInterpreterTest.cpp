#include <csignal>

#include "ScriptFixture.h"

namespace {

// A script whose function "f" returns a ULONG, and the value it must return.
struct Program {
  const char* what;
  const char* source;
  u32 expected;
};

const Program kPrograms[] = {
    {"while runs three times", "function f() { var i = 0; var n = 0; while (i < 3) { i = i + 1; n = n + 10; } return n; }", 30},
    {"for with continue runs the step", "function f() { var s = 0; for (var i = 0; i < 5; i++) { if (i == 2) { continue; } s = s + i; } return s; }", 8},
    {"while with continue goes to the test", "function f() { var i = 0; var s = 0; while (i < 4) { i++; if (i == 2) continue; s += i; } return s; }", 8},
    {"break leaves the loop", "function f() { var i = 0; while (1) { i++; if (i == 7) break; } return i; }", 7},
    {"if true skips else-if and else", "function f() { var r = 0; if (1) r = 1; else if (1) r = 2; else r = 3; return r; }", 1},
    {"else-if runs after a false if", "function f() { var r = 0; if (0) r = 1; else if (1) r = 2; else r = 3; return r; }", 2},
    {"else runs last", "function f() { var r = 0; if (0) { r = 1; } else if (0) { r = 2; } else { r = 3; } return r; }", 3},
    {"nested loops", "function f() { var s = 0; for (var i = 0; i < 3; i++) { for (var j = 0; j < 4; j++) { s++; } } return s; }", 12},
    {"calls between functions", "function g(a, b) { return a * b; } function f() { return g(6, 7) + 1; }", 43},
    {"call before declaration", "function f() { return h(2); } function h(x) { return x + 40; }", 42},
    {"call nested in a call of the same function", "function g(a, b) { return a + b; } function f() { return g(1, g(2, 3)); }", 6},
    {"no precedence: left to right", "function f() { var a = 1 + 2 * 3; return a; }", 9},
    {"assignment reads the old value", "function f() { var x = 1; x = 1 + x; return x; }", 2},
    {"compound assignment takes the whole right side", "function f() { var x = 10; x -= 2 + 3; return x; }", 5},
    {"postfix gives the old value", "function f() { var a = 5; var b = 0; b = a++; return b * 10 + a; }", 56},
    {"chained assignment", "function f() { var x = 0; var y = 0; x = y = 3; return x + y; }", 6},
    {"leading minus", "function f() { var x = 0; x = - 5; return 0 - x; }", 5},
    {"zero minus five wraps", "function f() { var x = 0 - 5; return x; }", 0xFFFFFFFBu},
    {"globals from a function", "var g = 4; function f() { g = g + 1; return g; }", 5},
    {"string equality", "function f() { var s = \"ab\"; if (s == \"ab\") return 1; return 0; }", 1},
    {"parenthesised logic", "function f() { var x = 1; var y = 2; if ((x == 1) && (y == 2)) return 1; return 0; }", 1},
    {"keyword prefixes are names", "function f() { var i = 1; var format = 2; var iffy = 3; var returned = 4; i = i + format + iffy + returned; return i; }", 10},
    {"tabs and line ends separate tokens", "function f() {\n\tvar x\t=\t4;\r\n\treturn\tx\n;\n}", 4},
    {"comment keeps the code before it", "function f() { var x = 1 // note\n; return x; }", 1},
    {"strings may hold terminators", "function f() { var s = \"a;b{c}(//)\"; if (s == \"a;b{c}(//)\") return 1; return 0; }", 1},
    {"for header with a call", "function g(a) { return a; } function f() { var n = 0; for (var i = g(2); i < 5; i++) n++; return n; }", 3},
    {"for initialises once", "var c = 0; function g() { c++; return 0; } function f() { for (var i = g(); i < 2; i++) { } return c; }", 1},
    {"float arithmetic and comparison", "function f() { var x = 1.5; x = x * 2.0; if (x == 3.0) return 1; return 0; }", 1},
    {"negative zero is zero", "function f() { var z = 0.0 * (0 - 1.0); if (z) return 1; return 2; }", 2},
    {"top-level blocks", "var t = 0; if (1) { t = 5; } var k = 0; while (k < 2) k++; function f() { return t + k; }", 7},
    {"nested function", "function f() { function inner(a) { return a + 1; } return inner(4); }", 5},
    // Strings assigned, joined and compared in loops, over blocks of several sizes.
    {"literals of other sizes assigned in turn",
     "function f() { var s = \"ab\"; var n = 0; for (var i = 0; i < 3; i++) { if (i == 0) { s = \"a name past sixteen\"; }"
     " else if (i == 1) { s = \"\"; } else { s = \"xyz\"; } if (s == \"xyz\") n = n + 100; if (s != \"\") n = n + 1; } return n; }",
     102},
    {"a variable copied, then compared with another",
     "function f() { var a = \"left\"; var b = \"right\"; var n = 0; for (var i = 0; i < 8; i++) { if (i == 5) { b = a; }"
     " else if (i == 6) { a = \"other\"; } if (a == b) { n = n + 10; } else if (b != \"right\") { n++; } } return n; }",
     12},
    {"joins past the short block and the step size",
     "function f() { var s = \"\"; var t = \"\"; for (var i = 0; i < 300; i++) { s = s + \"abcd\"; t += \"abcd\"; }"
     " var n = 0; if (s == t) n = 1; t = t + \"e\"; if (s != t) n = n + 2; return n; }",
     3},
    {"a declared name joined, then compared",
     "function f() { var n = 0; for (var i = 0; i < 4; i++) { var full = \"door\"; if (i == 1) { full = full + \"_red\"; }"
     " if (full == \"door_red\") { n = n + 5; } else if (full == \"door\") { n++; } } return n; }",
     8},
    // Strings handed through calls: compared as parameters two and three calls deep, and a
    // parameter its function changes, which leaves the caller's string as it was.
    {"string parameters compared three calls deep",
     "function same(a, b) { if (a == b) return 1; return 0; }"
     " function two(a, b) { return same(a, b) + same(b, \"key\"); }"
     " function three(a, b) { return two(b, a) * 10 + two(a, a); }"
     " function t() { var n = 0; var x = \"key\"; var y = \"gem\"; for (var i = 0; i < 3; i++) {"
     " if (i == 1) { y = x; } else if (i == 2) { x = \"a name past sixteen\"; }"
     " n = n * 100 + three(x, y); } return n; }"
     " function f() { var n = 0; for (var k = 0; k < 3; k++) { n = n + t(); } return n; }",
     3 * 122201},
    // A function that makes calls, called in a loop: its callees' results taken into its
    // temporaries and variables, and into a global through its reference.
    {"calls inside a called function, their results combined",
     "function k(a, b) { if (a > b) return a - b; return b - a; }"
     " function g(a, b) { var u = k(a, b); u = u + k(b, 3); return u * 2; }"
     " function f() { var s = 0; for (var i = 0; i < 6; i++) { s = s + g(i, 2); } return s; }",
     30},
    {"a called function's callee result assigned to a global",
     "var gv = 0; function k(x) { return x * 2; }"
     " function g(x) { gv = k(x); var b = k(x + 1); return b; }"
     " function f() { var s = 0; for (var i = 0; i < 5; i++) { s = s + g(i) + gv; } return s; }",
     50},
    {"a parameter changed by its function",
     "function grow(s, t) { s = s + t; if (s == \"abcd\") return 1; return 0; }"
     " function f() { var a = \"ab\"; var n = grow(a, \"cd\") * 10 + grow(a, \"cd\"); if (a == \"ab\") n = n + 100;"
     " return n; }",
     111},
    // A number joined to a string in a function's loop reads as the join at the top level
    // writes it: a ULONG as a signed number, a FLOAT with six decimals.
    {"numbers joined to strings in a loop",
     "function g(kind, k) { var name = kind + \"_\" + k; if (name == \"coin_2\") { return 1; }"
     " if (name == \"coin_-294967296\") { return 10; } if (name == \"coin_1.500000\") { return 100; } return 0; }"
     " function f() { var n = 0; for (var i = 0; i < 4; i++) { n = n + g(\"coin\", i); } n = n + g(\"coin\", 4000000000);"
     " var h = 1.5; for (var j = 0; j < 2; j++) { n = n + g(\"coin\", h); } var t = \"\"; t += 7; t = t + 0.25;"
     " if (t == \"70.250000\") { n = n + 1000; } return n; }",
     1211},
    {"a string assigned to itself",
     "function f() { var s = \"keep\"; for (var i = 0; i < 2; i++) { s = s; } if (s == \"keep\") return 1; return 0; }", 1},
    // Calls in loops, which the fast run ends at once or enters past a false first condition.
    {"calls returning an expression of their values", "function g(a, b, c) { return a + b - c; } function f() { var s = 0; var i = 0; while (i < 50) { s = g(s, i, 1); i = i + 1; } return s; }", 1175},
    {"calls guarded by their first condition", "function fa(n) { if (n < 2) { return n; } return fb(n - 1) + fb(n - 2); } function fb(n) { if (n < 2) { return n; } return fa(n - 1) + fa(n - 2); } function f() { var s = 0; for (var i = 0; i < 12; i++) { s = s + fa(i); } return s; }", 232},
    {"a FLOAT value of such a call", "function g(a, b) { return a + b; } function f() { var x = 0.5; var i = 0; while (i < 4) { x = g(x, i); i++; } if (x == 6.5) return 1; return 0; }", 1},
    {"a string value of such a call", "function g(a, b) { return b; } function f() { var s = \"x\"; var n = 0; var i = 0; while (i < 3) { n = g(s, i) + n; i++; } return n; }", 3},
    {"a guard reading its second value", "function g(a, b) { if (b > a) return b - a; return a - b; } function f() { var s = 0; for (var i = 0; i < 10; i++) { s = s + g(4, i); } return s; }", 25},
    {"short conditions and returns meeting FLOATs",
     "function lo(a, b) { if (a < b) return a; return b; } function gap(a, b) { if (a > b) return a - b; return b - a; }"
     " function f() { var s = 0; for (var i = 0; i < 6; i++) { s = s + lo(i, 3) + gap(i, 2); } var x = 1.5;"
     " if (lo(x, 2.5) == 1.5) s = s + 100; if (gap(x, 4.0) == 2.5) s = s + 1000; if (gap(4.0, x) == 2.5) s = s + 10000;"
     " return s; }",
     11121},
    // A function's first call in a loop, made where the frame list lacks its frame.
    {"a first call setting a global, then strings compared",
     "var room = \"\"; function pick(r) { if (r == 0) { room = \"hall\"; } else { room = \"attic\"; } return 0; }"
     " function f() { var n = 0; var here = \"\"; for (var i = 0; i < 6; i++) { pick(i - ((i / 2) * 2)); here = room;"
     " if (here == \"hall\") { n = n + 1; } else { n = n + 10; } } return n; }",
     33},
    {"a first call two loops deep after locals",
     "function g(a) { var t = a * 2; return t; } function f() { var s = 0; for (var i = 0; i < 3; i++) { var a = i;"
     " for (var j = 0; j < 2; j++) { var b = j + a; s = s + g(b); } } return s; }",
     18},
    // Strings through calls and globals in loops: passed as values (of one size of block or
    // another), assigned to and from globals, compared where they are.
    {"strings passed to a function",
     "function g(c, k) { if (c == \"red\") { return k + 1; } if (c == \"blue\") { return k + 10; } return k + 100; }"
     " function f() { var n = 0; var s = \"red\"; for (var i = 0; i < 6; i++) { if (i == 2) { s = \"blue\"; }"
     " else if (i == 4) { s = \"a name past sixteen bytes\"; } n = g(s, n); } return n; }",
     222},
    {"a global given a literal, a variable, a global and a join",
     "var g = \"\"; var h = \"start\"; function f() { var n = 0; var s = \"x\"; for (var i = 0; i < 4; i++) {"
     " if (i == 0) { g = \"one\"; } else if (i == 1) { s = \"two\"; g = s; } else if (i == 2) { g = h; }"
     " else { g = g + \"!\"; } if (g == \"one\") { n = n + 1; } else if (g != \"two\") { n = n + 10; }"
     " if (s == g) { n = n + 100; } } return n; }",
     121},
    {"locals read from globals",
     "var g = 5; var t = \"a\"; function f() { var n = 0; var q = 0.5; for (var i = 0; i < 3; i++) { var u = t;"
     " var k = g; q = g; t = t + \"b\"; g = g + 1; if (u == \"ab\") { n = n + k; } } if (q == 7.0) { n = n + 100; }"
     " return n; }",
     106},
    {"a global string tested against a variable",
     "var state = \"idle\"; function f() { var n = 0; var want = \"walk\"; for (var i = 0; i < 6; i++) {"
     " if (state == want) { state = \"idle\"; n++; } else if (state != \"idle\") { n = n + 10; } else { state = \"walk\"; } }"
     " return n; }",
     3},
    {"a called function steps a global and answers it, its result added or dropped",
     "var clock = 0; function tick(n) { clock = clock + 3; if (clock > 10) { clock = clock - 10; }"
     " return clock * 2 + n; } function f() { var s = 0; for (var i = 0; i < 6; i++) { s = s + tick(i);"
     " tick(0); } return s; }",
     71},
    {"a float global stepped and answered by a called function",
     "var g = 0.5; function step(n) { g = g + n; return g * 2; } function f() { var s = 0.0;"
     " for (var i = 0; i < 3; i++) { s = s + step(1); } if (s == 15.0) return 1; return 0; }",
     1},
    {"globals stepped by a value in a called function",
     "var kept = 0; var half = 0.0; function keep(v) { if (v > 2) { kept = kept + v; half = half + 0.5; return 1; }"
     " return 0; } function f() { var n = 0; for (var i = 0; i < 6; i++) { n = n + keep(i); }"
     " if (half != 1.5) return 0; return kept + n; }",
     15},
    {"globals given globals of the other type",
     "var a = 1; var b = 2.5; var c = 0.5; var k = 3; function f() { for (var i = 0; i < 2; i++) { a = b; c = k; }"
     " if (a == 2.5) { if (c == 3.0) return 1; } return 0; }",
     1},
    {"a FLOAT global combined with FLOATs, compared and reset",
     "var e = 0.5; function f() { var n = 0; var d = 1.25; for (var i = 0; i < 8; i++) { e = e + d;"
     " if (e > 4.0) { e = e - 3.5; n++; } if (e == 2.25) n = n + 10; } if (e != 3.5) return 0; return n; }",
     12},
    // Texts of the lengths around the word sizes short texts are copied and compared by: literals
    // written over one another and compared with texts that differ in their first or last byte;
    // texts built a byte at a time that differ from another in any one byte.
    {"literals of each short length assigned and compared",
     "function f() { var s = \"x\"; var n = 0; for (var i = 0; i < 18; i++) { var k = i - ((i / 9) * 9); "
     "if (k == 0) { s = \"\"; if (s == \"\") { n = n + 1; } if ((s == \"b\") || (s == \"z\")) { n = n + 100; } }"
     " else if (k == 1) { s = \"a\"; if (s == \"a\") { n = n + 1; } if ((s == \"b\") || (s == \"z\")) { n = n + 100; } }"
     " else if (k == 2) { s = \"abc\"; if (s == \"abc\") { n = n + 1; } if ((s == \"abd\") || (s == \"xbc\")) { n = n + 100; } }"
     " else if (k == 3) { s = \"abcd\"; if (s == \"abcd\") { n = n + 1; } if ((s == \"abce\") || (s == \"xbcd\")) { n = n + 100; } }"
     " else if (k == 4) { s = \"abcdefg\"; if (s == \"abcdefg\") { n = n + 1; } if ((s == \"abcdefh\") || (s == \"xbcdefg\")) { n = n + 100; } }"
     " else if (k == 5) { s = \"abcdefgh\"; if (s == \"abcdefgh\") { n = n + 1; } if ((s == \"abcdefgi\") || (s == \"xbcdefgh\")) { n = n + 100; } }"
     " else if (k == 6) { s = \"abcdefghijklmno\"; if (s == \"abcdefghijklmno\") { n = n + 1; } if ((s == \"abcdefghijklmnp\") || (s == \"xbcdefghijklmno\")) { n = n + 100; } }"
     " else if (k == 7) { s = \"abcdefghijklmnop\"; if (s == \"abcdefghijklmnop\") { n = n + 1; } if ((s == \"abcdefghijklmnoq\") || (s == \"xbcdefghijklmnop\")) { n = n + 100; } }"
     " else { s = \"abcdefghijklmnopq\"; if (s == \"abcdefghijklmnopq\") { n = n + 1; } if ((s == \"abcdefghijklmnopr\") || (s == \"xbcdefghijklmnopq\")) { n = n + 100; } }"
     " var c = s; if (c != s) { n = n + 1000; } } return n; }",
     18},
    {"texts differing in one byte at each position",
     "function f() { var n = 0; var a = \"\"; for (var len = 0; len < 18; len++) { for (var k = 0; k < len; k++) {"
     " var t = \"\"; for (var i = 0; i < len; i++) { if (i == k) { t = t + \"b\"; } else { t = t + \"a\"; } }"
     " if (t == a) { n = n + 1000; } if (t != a) { n = n + 1; } var u = a; u = t; if (u == t) { n = n + 1; } }"
     " a = a + \"a\"; } return n; }",
     306},
    {"remainder of the largest ULONG", "function f() { var x = 4294967295; var r = x - ((x / 7) * 7); return r; }", 3},
    {"remainder written in a condition", "function f() { var n = 0; for (var i = 0; i < 20; i++) { if ((i - ((i / 6) * 6)) == 5) n++; } return n; }", 3},
    {"float 'remainder' is no remainder", "function f() { var x = 10.5; var r = (x - ((x / 4) * 4)) + 0.5; if (r == 0.5) return 1; return 0; }", 1},
    {"remainders turned to floats", "function f() { var t = 0.0; for (var i = 0; i < 10; i++) { var x = (i - ((i / 4) * 4)) + 0.0; t = t + x; } if (t == 13.0) return 1; return 0; }", 1},
    // Remainders of expressions in parentheses, taken once when both copies match; a longer
    // expression than most; loop bounds in parentheses.
    {"remainders of groups", "function f() { var h = 7; var a = 1; for (var i = 0; i < 100; i++) { a = (a + i) - (((a + i) / 13) * 13);"
     " h = ((h * 31) + a) - ((((h * 31) + a) / 1009) * 1009); } return h + a; }", 910},
    {"a group's remainder with another group", "function f() { var a = 5; var s = 0; for (var i = 0; i < 10; i++) {"
     " a = (a + i) - (((a + 1) / 5) * 5); s = s + a; } return s; }", 55},
    {"a deep expression", "function f() { var s = 0; for (var i = 1; i < 200; i++) { var a = i - ((i / 16) * 16); var b = (a * 3) + 1;"
     " s = s + ((((a + b) * (b - a)) + ((a * a) - ((b / 2) * (a / 3)))) / (((a + 1) * 2) - 1)); } return s; }", 6363},
    {"loop bounds in parentheses", "function f() { var s = 0; for (var i = 5; i > 0; i--) { for (var j = i; j < (i + 3); j++) { s = s + (j - i); } }"
     " for (var k = 10; k < 20; k++) { for (var m = k; m > (k - 3); m--) { s++; } } return s; }", 45},
    {"a ULONG left of a float adds signed", "function f() { var x = (0 - 2) + 0.5; if (x == (0.0 - 1.5)) return 1; return 0; }", 1},
    // A literal before a slot ("-x", "1.0 / x", "10 - k") on either type: a float's minus is 0 less
    // it (zero stays positive); a ULONG past 2^24 converts as the operator does, not rounded first.
    {"minus of a float keeps zero positive",
     "function f() { var z = 0.0; var y = 1.5; var n = 0; for (var i = 0; i < 3; i++) { z = -z; y = -y; }"
     " var t = \"\" + z; if (t == \"0.000000\") n = n + 1; if (y == (0.0 - 1.5)) n = n + 2; return n; }",
     3},
    {"a literal before a slot, either type",
     "function f() { var x = 2.0; var k = 3; var m = 0.0; var n = 0; for (var i = 0; i < 3; i++) { x = 1.0 / x;"
     " k = 10 - k; m = 4 - x; var big = 16777217 + x; if (big == 16777218.0) n = n + 8; } if (x == 0.5) n = n + 1;"
     " if (k == 7) n = n + 2; if (m == 3.5) n = n + 4; return n; }",
     23},
    // Each operator on a float and a float literal, assigned, pushed and tested.
    {"float operators with a literal",
     "function f() { var n = 0; var x = 3.0; var y = 0.0; for (var i = 0; i < 2; i++) { if (x == 3.0) n = n + 1;"
     " if (x != 3.0) n = n + 2; if (x < 3.0) n = n + 4; if (x <= 3.0) n = n + 8; if (x > 3.0) n = n + 16;"
     " if (x >= 3.0) n = n + 32; if (x == 4.0) n = n + 64; if (x != 4.0) n = n + 128; if (x < 4.0) n = n + 256;"
     " if (x <= 4.0) n = n + 512; if (x > 4.0) n = n + 1024; if (x >= 4.0) n = n + 2048; var a = x * 2.0;"
     " var b = x / 2.0; var c = x + 2.0; var d = x - 2.0; if (a == 6.0) n = n + 1000; if (b == 1.5) n = n + 2000;"
     " if (c == 5.0) n = n + 4000; if (d == 1.0) n = n + 8000; y = x - 2.0; if (y == 1.0) n = n + 16000;"
     " y = y * 4.0; if (y == 4.0) n = n + 32000; } return n; }",
     127874},
    // Values of slots of both types, a group taken first or kept on the right ("10 - (k * s)").
    {"slots of both types in one value",
     "function f() { var n = 0; var scale = 0.5; var total = 0.0; for (var i = 0; i < 4; i++) { var k = i + 1;"
     " total = total + (k * scale); var d = 10 - (k * scale); var e = scale - (k) + i;"
     " if (d == (10.0 - (k * 0.5))) n = n + 1; if (e == (0.0 - 0.5)) n = n + 10; } if (total == 5.0) n = n + 100;"
     " return n; }",
     144},
    // A value of slots met on FLOATs, then on ULONGs at the same statement.
    {"slots of one statement turn from floats to ULONGs",
     "function f() { var n = 0; for (var i = 0; i < 4; i++) { var a = 2; var b = 4; if (i < 2) { a = 2.5; b = 0.5; }"
     " var r = a + (b / a); var q = 0; q = b + (a * b); if (i < 2) { if (r > 2.6) n = n + 1; if (q > 1.7) n = n + 100; }"
     " else { if (r == 4) n = n + 10; if (q == 12) n = n + 1000; } } return n; }",
     2222},
    // Statements of both types whose first steps take no FLOAT literal: those steps on ULONGs
    // (wrapping, then taken as signed), or on a FLOAT that the same statement reads another
    // time; a group on FLOATs after them, and several steps after them.
    {"ULONG steps first, then FLOAT ones",
     "function h(k) { return ((k * 3) - 1) * 0.5; } function f() { var t = 0.0; for (var i = 0; i < 6; i++) {"
     " t = t + h(i) + h(i + 0.5); var y = (i * 3) + (i * 0.5); t = t + y;"
     " var z = (i - ((i / 4) * 4)) * 0.5 + 1.5 - i; t = t + z; } if (t == 93.5) return 1; return 0; }",
     1},
    // A global read in a call's argument leaves its slot among the call's slots: calls with
    // globals in each position, entered, ended at once and entered past a false first condition,
    // as statements, in sums and in conditions, in loops.
    {"globals among the values of calls",
     "var g = 3; var h = 5; function add3(a, b, c) { var t = a * 100; return t + (b * 10) + c; }"
     " function pick(a, b) { if (a > b) return a; return b; } function sum(a, b) { return a + b; }"
     " function f() { var s = 0; for (var i = 0; i < 4; i++) { s = s + add3(g, i, h) + add3(i, g + 1, h)"
     " + pick(g, i) + pick(i, g) + sum(i, h + g); add3(h, g, i); g = g + 1; } return s; }",
     2800},
    // Getters whose return reads globals, ended at once while each global is a plain number
    // (in a loop's condition and in values, a global turned into a FLOAT), entered otherwise.
    {"getters of globals in conditions and values",
     "var stock = 7; var rate = 2; function left() { return stock; } function cost(k) { return k * rate + stock; }"
     " function scaled() { return stock * 2 + 1; } function f() { var s = 0; while (left() > 0) {"
     " s = s + cost(1) + scaled(); stock = stock - 1; if (stock == 3) { rate = 0.5; } }"
     " if (s == 100.5) return 1; return 0; }",
     1},
    {"getters of a FLOAT and of an unassigned global",
     "var n = 1; var h = 0.5; var u; function gn() { return n; } function gh() { return h * 2; }"
     " function gu() { return u; } function f() { var k = 0; for (var i = 0; i < 3; i++) { k = k + gn(); n = n + 1;"
     " if (gh() == 1.0) { k = k + 100; } } u = 5; return k + gu(); }",
     311},
    {"a string global and a call's result among a call's values",
     "var name = \"ab\"; var n = 2; function len2(s, k) { if (s == \"ab\") return k + 1; return k; }"
     " function twice(x) { return x * 2; } function f() { var s = 0; for (var i = 0; i < 3; i++) {"
     " s = s + len2(name, twice(n) + i); if (i == 1) name = \"cd\"; } return s; }",
     17},
    {"calls of calls and conditions whose values read globals",
     "var g = 3; var h = 5; function sum(a, b) { return a + b; } function twice(x) { return x * 2; }"
     " function inc(x) { var y = x + 1; return y; } function f() { var s = 0; var n = 0; var k = 0;"
     " for (var i = 0; i < 3; i++) { s = s + sum(twice(g), inc(h + i)); if (sum(g, i) > 4) n++; }"
     " while (sum(g, k) < 6) k++; return (s * 100) + (n * 10) + k; }",
     3913},
    // A call's value combined into a variable by operators, directly and through the
    // reference of a "return" of calls; a FLOAT value returned.
    {"call values applied by operators",
     "function g(k) { var r = k + 1; return r; } function w(k) { return g(k) * g(k + 1); }"
     " function h(k) { var r = k * 0.5; return r; }"
     " function f() { var s = 100; var t = 0; var u = 0; var v = 1; var x = 0.0; var e = 0;"
     " for (var i = 0; i < 5; i++) { s = s - g(i); t = t + w(i); u = u < g(i); v = v && g(i); x = x + h(i); }"
     " if (x == 5.0) e = 1; return (e * 100000) + (s * 1000) + (t * 10) + u + v; }",
     185702},
    // FLOAT globals stepped, tested and set by called functions, one read into another, and a
    // ULONG global combined with a FLOAT into one.
    {"float globals of called functions",
     "var e = 0.5; var hi = 0; var lo = 2.0; var k = 3; var m = 0.0;"
     " function charge(a) { e = e + a; if (e > 10.0) { e = 10.0; hi++; } lo = e - 0.25; return 0; }"
     " function drain(a) { e = e - a; m = k + 0.5 + m; if (e < 0.0) { e = 0.0; return 1; } return 0; }"
     " function f() { var d = 0; var n = 0; var big = 0; for (var i = 0; i < 40; i++) {"
     " if ((i - ((i / 4) * 4)) == 0) { d = d + drain(3.5); } else { charge(2.5); } }"
     " if (lo == (e - 0.25)) n = 1; if (m == 35.0) big = 1; return (hi * 10000) + (d * 100) + (n * 10) + big; }",
     170111},
    // A call of no values made as a statement, and calls whose statement's temporaries are
    // pushed with their values, a string among them too.
    {"statement calls and the temporaries before a call",
     "var c = 0; function tick() { c = c + 1; return c; }"
     " function f() { var s = 0; var t = \"x\"; for (var i = 0; i < 4; i++) { tick();"
     " s = s + tick(); t = t + tick(); s = s + (i * 10) + tick(); }"
     " if (t == \"x371115\") s = s + 1000; return s; }",
     1132},
    // A string global set by a called function to literals of several sizes, tested by the
    // caller against literals and a variable; strings compared in compound conditions (numbers
    // through the same forms); joined strings assigned to locals and globals.
    {"a string global set by a called function",
     "var mood = \"\"; function setMood(p) { if (p > 6) { mood = \"a mood past sixteen bytes\"; return 2; }"
     " if (p > 3) { mood = \"calm\"; return 1; } if (p == 0) { mood = \"\"; return 0; } mood = \"grumpy\"; return 0; }"
     " function f() { var n = 0; var want = \"calm\"; var last = \"x\"; for (var i = 0; i < 10; i++) { setMood(i);"
     " if (mood == \"grumpy\") { n = n + 1; } else if (mood == want) { n = n + 10; } else if (mood != \"\") { n = n + 100; }"
     " last = mood; } if (last == \"a mood past sixteen bytes\") n = n + 1000; return n; }",
     1333},
    {"strings compared in compound conditions",
     "function kind(noun, verb) { if ((noun == \"key\") || (noun == \"lamp\")) return 1;"
     " if ((noun == verb) && (verb != \"take\")) return 2; var both = 0; both = (noun == \"door\") && (verb == \"open\");"
     " if (both) return 3; return 0; }"
     " function f() { var s = 0; var n = 0; var a = 0; var b = 1; for (var i = 0; i < 6; i++) {"
     " var noun = \"key\"; var verb = \"take\"; if (i == 1) noun = \"lamp\"; if (i == 2) { noun = \"rope\"; verb = \"rope\"; }"
     " if (i == 3) { noun = \"take\"; } if (i == 4) { noun = \"door\"; verb = \"open\"; }"
     " if (i == 5) { noun = \"a noun past sixteen bytes\"; verb = noun; } s = (s * 10) + kind(noun, verb);"
     " if ((a == i) || (b == 3)) n++; a = a + 2; b = b + 1; } return (s * 10) + n; }",
     1120322},
    {"joined strings assigned to locals and globals",
     "var label = \"start\"; function name(kind, n) { var full = kind + \"_many\"; if (n < 3) { full = kind + \"_\" + n; }"
     " label = full + \"!\"; return 0; }"
     " function f() { var n = 0; var got = \"\"; for (var i = 0; i < 5; i++) { name(\"coin\", i); got = label;"
     " if (got == \"coin_many!\") n = n + 1; else if (got == \"coin_1!\") n = n + 10; if (label == \"coin_2!\") n = n + 100; }"
     " got = \"a long string past sixteen bytes\"; got = got + \"x\"; label = got + \"\";"
     " if (label == \"a long string past sixteen bytesx\") n = n + 1000; return n; }",
     1112},
    // Comparisons joined by && and || in a loop, nested and with operators, and as a called
    // function's first if.
    {"compound number conditions in a loop",
     "function f() { var n = 0; for (var i = 0; i < 40; i++) { var a = i - ((i / 7) * 7); var b = i - ((i / 5) * 5);"
     " if ((a > 1) && (b < 3) && ((a + b) != 4)) { n = n + 1; }"
     " else if (((a == 0) || (b == 4)) && (i >= 10)) { n = n + 100; }"
     " if ((a < b) || ((i * 2) > 70)) { n = n + 10000; } if (b && (a <= (b - 1))) { n = n + 1000000; } }"
     " return n; }",
     10140912},
    {"compound number conditions in a called function",
     "function inBox(x, y, w, h, px, py) { if ((px >= x) && (px < (x + w)) && (py >= y) && (py < (y + h))) { return 1; }"
     " return 0; }"
     " function f() { var n = 0; for (var i = 0; i < 30; i++) { var px = (i * 7) - (((i * 7) / 20) * 20);"
     " var py = (i * 3) - (((i * 3) / 10) * 10); if (inBox(5, 2, 6, 4, px, py) == 1) { n = n + 1; }"
     " else if (inBox(0, 0, 3, 3, px, py) == 1) { n = n + 100; } } return n; }",
     206},
    {"a ULONG global stepped by a FLOAT in a called function",
     "var g = 1; var t = 0; function h() { g = g + 0.5; t = t + g; return 0; }"
     " function f() { for (var i = 0; i < 3; i++) { h(); } if (g == 2.5) return 1; if (g == 1) return 2 + t; return 100; }",
     1},
    // FLOAT globals stepped, tested and stored into others by two called functions (each with
    // references of its own to the same names), one stored into a global first unassigned.
    {"FLOAT globals stepped and stored by called functions",
     "var clock = 0.0; var ticks = 0; var half = 0.0; var late;"
     " function advance(dt) { clock = clock + dt; if (clock >= 1.0) { clock = clock - 1.0; ticks = ticks + 1; }"
     " half = clock * 0.5; return ticks; }"
     " function settle() { late = half; clock = clock * 2.0; half = half - clock; return ticks; }"
     " function f() { var n = 0; for (var i = 0; i < 9; i++) { if (i == 5) settle(); n = n + advance(0.375); }"
     " if (late == 0.4375) { if (half == 0.125) { if (clock == 0.25) return n; } } return 1000 + n; }",
     15},
    // Two globals compared in a called function's conditions: ULONGs (a queue's head against its
    // tail) and FLOATs.
    {"two globals compared in called functions' conditions",
     "var head = 0; var tail = 0; var served = 0; var lo = 0.5; var hi = 2.0;"
     " function arrive(k) { tail = tail + k; return tail; }"
     " function serve() { if (head < tail) { head++; served = served + 1; return 1; } return 0; }"
     " function cool() { if (lo >= hi) { return 0; } lo = lo + 0.5; if (lo == hi) { return 2; } return 1; }"
     " function f() { var n = 0; var c = 0; for (var i = 0; i < 12; i++) {"
     " if ((i - ((i / 3) * 3)) == 0) arrive(2); n = n + serve(); c = c + cool(); }"
     " return (n * 10000) + (served * 100) + c; }",
     80804},
    // A ULONG global given a FLOAT global's value becomes a FLOAT; a FLOAT one given a ULONG's
    // value converts it.
    {"globals given values of the other number type by a called function",
     "var g = 1.5; var u = 2; var v = 0.5; var k = 7; function h() { u = g * 2.0; v = k + 1; return 0; }"
     " function f() { for (var i = 0; i < 3; i++) { h(); } if (u == 3.0) { if (v == 8.0) return 1; } return 0; }",
     1},
    // Calls of numbers into functions that keep numbers, that call others or that set a string
    // global, their results taken by a sum, a discard and a condition, and one after a string
    // temporary of its statement.
    {"results of calls of numbers taken by the statements after them",
     "var label = \"\"; function big(a, b, c) { var best = a; if (b > best) best = b; if (c > best) best = c;"
     " return best; } function twice(n) { return big(n, 0, 0) + big(0, n, 0); }"
     " function word(n) { if (n > 2) { label = \"many\"; return 1; } label = \"few\"; return 0; }"
     " function f() { var s = 0; var k = 0; var t = \"x\"; for (var i = 0; i < 12; i++) {"
     " s = s + big(i - ((i / 4) * 4), i, 3); s = s + twice(i); k = k + word(i); word(i);"
     " if (big(i, 1, 2) > 3) k = k + 1; if (label == \"many\") k = k + 100; t = t + big(i, 0, 0); }"
     " if (t == \"x01234567891011\") k = k + 1000000; return (s * 1000) + k; }",
     1204917},
    // A called function's run of statements on globals, first called by the top level, then
    // taken again for FLOATs after its globals changed type.
    {"a called function's statements on globals, on ULONGs then on FLOATs",
     "var r0 = 0; var r1 = 0; var r2 = 0; var r3 = 0;"
     " function push(v) { r3 = r2; r2 = r1; r1 = r0; r0 = v; return (r0 + r1) + (r2 + r3); }"
     " var first = push(7);"
     " function f() { var s = 0; for (var i = 0; i < 6; i++) { s = s + push(i); }"
     " r0 = 0.5; r1 = 0.5; r2 = 0.5; r3 = 0.5; var x = 0.0; for (var j = 0; j < 3; j++) { x = push(1.5); }"
     " if (x == 5.0) return (s * 100) + first; return 0; }",
     5507},
};

class Programs : public ScriptFixture, public ::testing::WithParamInterface<Program> {};

TEST_P(Programs, ReturnTheExpectedValue) {
  const Program& p = GetParam();
  Load(p.source);
  u32 result = 0xDEADBEEF;
  ASSERT_EQ(CallLong("f", &result), 0) << p.what << ": " << Error();
  EXPECT_EQ(result, p.expected) << p.what;
}

INSTANTIATE_TEST_SUITE_P(Interpreter, Programs, ::testing::ValuesIn(kPrograms));

using Interpreter = ScriptFixture;

// Values the top level leaves in globals: type rules of assignment, arithmetic and comparison.
TEST_F(Interpreter, TypeRules) {
  Load("export var a = 5; export var s = \"abc\"; export var t = \"ab\"; export var f = 1.5; export var u = 7;\n"
       "export var m = 3; export var c = \"x\";\n"
       "s = s + 5; t = t + 1.5; f = f + 1; u = u * 0.5; m = m - 0.5; c = c + \"yz\"; a = a / 2;\n");
  EXPECT_EQ(GlobalString("s"), "abc5");
  EXPECT_EQ(GlobalString("t"), "ab1.500000");
  EXPECT_FLOAT_EQ(GlobalFloat("f"), 2.5f);
  EXPECT_FLOAT_EQ(GlobalFloat("u"), 3.5f);
  EXPECT_FLOAT_EQ(GlobalFloat("m"), 2.5f);
  EXPECT_EQ(GlobalString("c"), "xyz");
  EXPECT_EQ(GlobalLong("a"), 2u);
}

// A ULONG joined to a string is written as a signed decimal, by the handlers at the top level and
// in a function's loop alike.
TEST_F(Interpreter, NumbersJoinAsSignedDecimals) {
  Load("export var s = \"\"; export var t = \"\";\n"
       "function f() { var k = \"\"; var v = 0; for (var i = 0; i < 6; i++) { if (i == 0) { v = 0; }"
       " else if (i == 1) { v = 7; } else if (i == 2) { v = 0 - 1; } else if (i == 3) { v = 2147483647; }"
       " else if (i == 4) { v = 2147483647 + 1; } else { v = 4000000000; } k = k + v + \",\"; } s = k; return 0; }\n"
       "t = t + (0 - 10) + \"|\" + 2147483648 + \"|\" + 1000000000;\n");
  u32 result = 1;
  ASSERT_EQ(CallLong("f", &result), 0) << Error();
  EXPECT_EQ(GlobalString("s"), "0,7,-1,2147483647,-2147483648,-294967296,");
  EXPECT_EQ(GlobalString("t"), "-10|-2147483648|1000000000");
}

struct Failure {
  const char* source;
  i32 status;
  const char* message;
};

const Failure kFailures[] = {
    {"var f = 1.0; var x = 0; x = f < 1;", SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 01: Unsupported operation \"ULONG\" < \"FLOAT\""},
    {"var s = \"a\"; var x = 1;\nx = s;", SCRIPT_ERR_UNSUPPORTED,
     "ERROR LINE 02: Unsupported initialisation from \"STRING\" to \"ULONG\""},
    {"var s = \"a\"; s = s * 2;", SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 01: Unsupported operation \"ULONG\" * \"STRING\""},
    {"var x = 1; x = x / 0;", SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 01: Unsupported operation division by zero"},
    {"function f() { var k = 0; var a = 5; for (var i = 0; i < 3; i++) {\na = (a + i) - (((a + i) / k) * k); } return a; }\nf();",
     SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 02: Unsupported operation division by zero"},
    {"var k = 0; var i = 5; var r = i - ((i / k) * k);", SCRIPT_ERR_UNSUPPORTED,
     "ERROR LINE 01: Unsupported operation division by zero"},
    {"function f() { var z = 0; var x = 0.5; for (var i = 0; i < 2; i++) {\nx = ((i * 2) / z) + 0.5; }"
     " return 0; }\nf();",
     SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 02: Unsupported operation division by zero"},
    {"var s = \"a\"; if (s) { }", SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 01: Unsupported operation is_zero on \"STRING\""},
    {"var a = 1.0; var b = 1.0; var x = 0; x = a && b;", SCRIPT_ERR_UNSUPPORTED,
     "ERROR LINE 01: Unsupported operation \"FLOAT\" && \"FLOAT\""},
    {"var g = 1.5; function f() { var x = 0; var one = 1.0; for (var i = 0; i < 2; i++) {\nif (g && one) { x++; } }"
     " return x; }\nf();",
     SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 02: Unsupported operation \"FLOAT\" && \"FLOAT\""},
    // A term of a compound condition that its value does not need still fails on a string or a
    // zero divisor (in a loop; past a term that "||" skips; in a called function's first if).
    {"function f() { var n = 0; var s = \"a\"; for (var i = 0; i < 3; i++) {\nif ((i > 5) && (s < 3)) { n++; } }"
     " return n; }\nf();",
     SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 02: Unsupported operation \"ULONG\" < \"STRING\""},
    {"function f() { var n = 0; var z = 0; for (var i = 0; i < 3; i++) {\nif ((i > 5) && ((i / z) < 3)) { n++; } }"
     " return n; }\nf();",
     SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 02: Unsupported operation division by zero"},
    {"function f() { var n = 0; var s = \"a\"; for (var i = 0; i < 3; i++) {\nif (((i < 5) || (s < 3)) && (i < 9)) {"
     " n++; } } return n; }\nf();",
     SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 02: Unsupported operation \"ULONG\" < \"STRING\""},
    {"function g(a, b) {\nif ((a > 5) && (a < b) && (b < 9)) { return 1; } return 0; }\n"
     "function f() { var n = 0; for (var i = 0; i < 3; i++) { n = n + g(i, 2.5); } return n; }\nf();",
     SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 02: Unsupported operation \"FLOAT\" < \"ULONG\""},
    // Globals of the wrong type in a function's loop.
    {"var g = 1;\nfunction f() { for (var i = 0; i < 3; i++) {\nif (g == \"x\") { } } return 0; }\nf();",
     SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 03: Unsupported operation \"STRING\" == \"ULONG\""},
    {"var g = \"a\";\nfunction f() { for (var i = 0; i < 3; i++) {\nif (g) { } } return 0; }\nf();",
     SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 03: Unsupported operation is_zero on \"STRING\""},
    {"var g = 2;\nfunction f() { for (var i = 0; i < 3; i++) {\ng = \"x\"; } return 0; }\nf();",
     SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 03: Unsupported initialisation from \"STRING\" to \"ULONG\""},
    {"var g = \"a\";\nfunction f() { var k = 1; for (var i = 0; i < 3; i++) {\nk = g; } return 0; }\nf();",
     SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 03: Unsupported initialisation from \"STRING\" to \"ULONG\""},
    // A FLOAT global of a called function stepped by a string.
    {"var g = 1.5; var s = \"a\";\nfunction h() {\ng = g + s; return 0; }\nfunction f() { for (var i = 0; i < 3; i++) { h(); } return 0; }\nf();",
     SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 03: Unsupported operation \"STRING\" + \"FLOAT\""},
    // A called function's return of a global, divided by zero.
    {"var g = 4;\nfunction h(k) { g = g + 1;\nreturn g / k; }\nfunction f() { var s = 0; s = s + h(0); return s; }\nf();",
     SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 03: Unsupported operation division by zero"},
    {"var g = 1;\nfunction f() { var s = \"a\"; for (var i = 0; i < 3; i++) {\ng = s; } return 0; }\nf();",
     SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 03: Unsupported initialisation from \"STRING\" to \"ULONG\""},
    // A string returned into a call's value; a variable divided by a called function's zero, and
    // a "return" of calls dividing by one.
    {"function name(k) { var n = \"ab\";\nreturn n; }\nfunction f() { var q = 0; for (var i = 0; i < 2; i++) {"
     " q = name(i); } return q; }\nf();",
     SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 02: Unsupported initialisation from \"STRING\" to \"ULONG\""},
    {"function g(k) { var r = k; return r; }\nfunction f() { var s = 6; for (var i = 0; i < 2; i++) {\ns = s / g(1 - i); }"
     " return s; }\nf();",
     SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 03: Unsupported operation division by zero"},
    {"function g(k) { var r = k; return r; }\nfunction w(k) {\nreturn g(6) / g(k); }\nfunction f() { return w(0); }\nf();",
     SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 03: Unsupported operation division by zero"},
};

class Failures : public ScriptFixture, public ::testing::WithParamInterface<Failure> {};

TEST_P(Failures, StopTheCallWithTheirMessage) {
  const Failure& f = GetParam();
  ASSERT_EQ(Compile(f.source), 0) << Error();
  EXPECT_EQ(Call(nullptr), f.status);
  EXPECT_EQ(Error(), f.message);
}

INSTANTIATE_TEST_SUITE_P(Interpreter, Failures, ::testing::ValuesIn(kFailures));

TEST_F(Interpreter, IndirectRecursionStopsAtTheDepthLimit) {
  Load("function a(n) { return b(n); } function b(n) { return a(n); } function f() { return a(1); }");
  u32 result;
  EXPECT_EQ(CallLong("f", &result), SCRIPT_ERR_UNSUPPORTED);
  EXPECT_NE(Error().find("nested deeper than 256"), std::string::npos) << Error();
}

TEST_F(Interpreter, CallByNameChecksTheValueCount) {
  Load("function f(a) { return a; }");
  ScriptWord args[3] = {0, 1, 2};
  EXPECT_EQ(ScriptCallFunction(m_pEngine, m_pInstance, "f", false, 0, args, ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_ULONG, SCRIPT_TYPE_ULONG)), SCRIPT_ERR_PARAM_COUNT);
  EXPECT_EQ(Error(), "ERROR: Invalid parameters count in \"f\"");
  EXPECT_EQ(ScriptCallFunction(m_pEngine, m_pInstance, "f", false, 0, args, ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_ULONG)), 0);
  EXPECT_EQ(args[0], 1u);
  EXPECT_EQ(Call("missing"), ERR_FAILED);
}

TEST_F(Interpreter, HostValuesReachTheParameters) {
  Load("export var seen = \"\"; function f(s, n) { seen = s + n; return 1; }");
  ScriptWord args[3] = {0, ScriptWordFromString("n="), 12};
  ASSERT_EQ(ScriptCallFunction(m_pEngine, m_pInstance, "f", false, 0, args, ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_STRING, SCRIPT_TYPE_ULONG)), 0) << Error();
  EXPECT_EQ(GlobalString("seen"), "n=12");
}

TEST_F(Interpreter, StopFunctionAndHasFunction) {
  HostProbe wait;
  wait.answer = SCRIPT_SUSPEND;
  ASSERT_EQ(wait.Register(m_pEngine, m_pInstance, "wait", 0), 0);
  Load("function f() { wait(); return 1; }");
  EXPECT_EQ(ScriptHasFunction(m_pEngine, m_pInstance, "f"), 0);
  EXPECT_EQ(ScriptHasFunction(m_pEngine, m_pInstance, "wait"), ERR_FAILED);
  EXPECT_EQ(Call("f"), SCRIPT_SUSPEND);
  EXPECT_TRUE(ScriptIsFunctionRunning(m_pEngine, m_pInstance, "f"));
  EXPECT_EQ(ScriptStopFunction(m_pEngine, m_pInstance, "f"), 0);
  EXPECT_FALSE(ScriptIsFunctionRunning(m_pEngine, m_pInstance, "f"));
  EXPECT_EQ(ScriptStopFunction(m_pEngine, m_pInstance, "nothing"), ERR_FAILED);
}

// String arguments a called function reads in place stay its caller's, as do string variables
// and literals passed on as they are (through calls of calls, to parameters read in place or
// written): the run that goes on with the frames made inside the call (after a host call, a
// suspension, a failure), the returns and the frames released later each free what is theirs.
struct StringRun {
  const char* source;  // f() answers result and leaves seen; s() fails within the budget
  u32 result;
  const char* seen;
};

const StringRun kStringRuns[] = {
    {"export var seen = \"\";\n"
     "function held(a, b) { wait(); seen = a + b; if (a == b) return 1; return 0; }\n"
     "function spin(a, b) { var k = 0; while (a != b) { k++; } return k; }\n"
     "function g() { var n = 0; var x = \"door\"; for (var i = 0; i < 3; i++) {"
     " n = n + (held(x, \"door\") * 10) + held(x, \"lamp\"); } return n; }\n"
     "function f() { var n = 0; for (var k = 0; k < 3; k++) { n = n + g(); } return n; }\n"
     "function s() { return spin(\"x\", seen); }\n",
     90, "doorlamp"},
    {"export var seen = \"\";\n"
     "function last(a, b) { wait(); seen = a + b; if (a == b) return 1; return 0; }\n"
     "function pass(a, b) { var k = last(a, b); return k + last(b, a); }\n"
     "function mix(a, b) { b = b + \"!\"; if (a == b) return 1; return 0; }\n"
     "function same(a, b) { var k = 0; if (a == b) { k = 1; } return k; }\n"
     "function spin(a, b) { var k = 0; while (a != b) { k++; } return k; }\n"
     "function g() { var n = 0; var x = \"door\"; var y = \"lamp\"; for (var i = 0; i < 3; i++) {"
     " n = n + pass(x, y) + (pass(x, x) * 10) + mix(y, x) + (same(x, y) * 100)"
     " + same(x, \"door\") + pass(\"lamp\", y);"
     " var w = \"wall\"; if ((x == w) || (y == w)) { n = n + 1000; } y = x; } return n; }\n"
     "function f() { var n = 0; for (var k = 0; k < 3; k++) { n = n + g(); } return n; }\n"
     "function s() { var a = \"x\"; var b = seen; return spin(a, b); }\n",
     807, "doorlamp"},
    // Calls that may end at once read their strings where they lie; one whose first condition is
    // false goes on past it to a host call with those strings still the caller's.
    {"export var seen = \"\";\n"
     "function first(a, b) { if (a == b) return 1; wait(); seen = a + b; return 0; }\n"
     "function spin(a, b) { var k = 0; while (a != b) { k++; } return k; }\n"
     "function g() { var n = 0; var x = \"door\"; var y = \"lamp\"; for (var i = 0; i < 3; i++) {"
     " n = n + (first(x, \"door\") * 10) + first(x, y) + (first(\"lamp\", y) * 100); } return n; }\n"
     "function f() { var n = 0; for (var k = 0; k < 3; k++) { n = n + g(); } return n; }\n"
     "function s() { return spin(\"x\", seen); }\n",
     990, "doorlamp"},
};

class StringArguments : public ScriptFixture, public ::testing::WithParamInterface<StringRun> {};

TEST_P(StringArguments, OutliveWhatStopsTheirCall) {
  const StringRun& run = GetParam();
  HostProbe wait;
  ASSERT_EQ(wait.Register(m_pEngine, m_pInstance, "wait", 0), 0);
  Load(run.source);
  u32 result = 0;
  ASSERT_EQ(CallLong("f", &result), 0) << Error();
  EXPECT_EQ(result, run.result);
  EXPECT_EQ(GlobalString("seen"), run.seen);
  wait.answer = SCRIPT_SUSPEND;
  EXPECT_EQ(Call("f"), SCRIPT_SUSPEND);
  wait.answer = SCRIPT_DONE_NOVALUE;
  EXPECT_EQ(Call("f", true), 0) << Error();
  EXPECT_EQ(GlobalString("seen"), run.seen);
  m_pEngine->runBudget = 2000;
  EXPECT_EQ(Call("s"), SCRIPT_ERR_UNSUPPORTED);
  EXPECT_EQ(Call("s"), SCRIPT_ERR_UNSUPPORTED);
  m_pEngine->runBudget = 0;
  ASSERT_EQ(CallLong("f", &result), 0) << Error();
  EXPECT_EQ(result, run.result);
  EXPECT_EQ(GlobalString("seen"), run.seen);
}

INSTANTIATE_TEST_SUITE_P(Interpreter, StringArguments, ::testing::ValuesIn(kStringRuns));

// ---- String length limit -----------------------------------------------------------------------

// "a" doubled 22 times is exactly SCRIPT_STRING_MAX bytes; one byte more is refused.
const char kFullString[] = "export var s = \"a\"; var i = 0; while (i < 22) { s = s + s; i++; }\n";

const Failure kTooLong[] = {
    {"export var s = \"ab\"; var i = 0;\nwhile (i < 40) { s = s + s; i++; }", SCRIPT_ERR_UNSUPPORTED,
     "ERROR LINE 02: Unsupported operation string longer than 4194304 bytes"},
    {"export var s = \"ab\"; while (1) { s = s + s; }", SCRIPT_ERR_UNSUPPORTED,
     "ERROR LINE 01: Unsupported operation string longer than 4194304 bytes"},
    {"s = s + \"b\";", SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 02: Unsupported operation string longer than 4194304 bytes"},
    {"s = s + 1;", SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 02: Unsupported operation string longer than 4194304 bytes"},
    {"s = s + 1.5;", SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 02: Unsupported operation string longer than 4194304 bytes"},
};

class StringLimit : public ScriptFixture, public ::testing::WithParamInterface<Failure> {};

// A string that would grow past the limit stops the call with an error and keeps its old text,
// however often the script doubles it.
TEST_P(StringLimit, StopsTheGrowthWithAnError) {
  const Failure& f = GetParam();
  const std::string source = f.source[0] == 's' ? kFullString + std::string(f.source) : f.source;
  ASSERT_EQ(Compile(source), 0) << Error();
  EXPECT_EQ(Call(nullptr), f.status);
  EXPECT_EQ(Error(), f.message);
  EXPECT_LE(GlobalString("s").size(), SCRIPT_STRING_MAX);
}

INSTANTIATE_TEST_SUITE_P(Interpreter, StringLimit, ::testing::ValuesIn(kTooLong));

TEST_F(Interpreter, AStringOfTheLimitLengthIsKept) {
  Load(std::string(kFullString) + "s = s + \"\";");
  EXPECT_EQ(GlobalString("s"), std::string(SCRIPT_STRING_MAX, 'a'));
}

// Every other way a string enters a script is held to the same limit.
TEST_F(Interpreter, HostAndSourceStringsKeepTheLimit) {
  const std::string full(SCRIPT_STRING_MAX, 'x');
  const std::string over(SCRIPT_STRING_MAX + 1, 'x');
  char* copy = ScriptStrDup(full.c_str(), 0);
  EXPECT_NE(copy, nullptr);
  UTILS_FREE(copy);
  EXPECT_EQ(ScriptStrDup(over.c_str(), 0), nullptr);
  EXPECT_EQ(ScriptStrDup(over.c_str(), SCRIPT_STRING_MAX + 1), nullptr);

  Load("export var s = \"old\"; export var seen = \"\"; function f(t) { seen = t; return 1; }");
  EXPECT_EQ(ScriptSetGlobalString(m_pEngine, m_pInstance, "s", over.c_str()), ERR_OUT_OF_MEMORY);
  EXPECT_EQ(GlobalString("s"), "old");
  ScriptWord args[2] = {0, ScriptWordFromString(over.c_str())};
  EXPECT_EQ(ScriptCallFunction(m_pEngine, m_pInstance, "f", false, 0, args, ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_STRING)),
            ERR_OUT_OF_MEMORY);
  EXPECT_EQ(GlobalString("seen"), "");

  ScriptHostCall call{};
  EXPECT_FALSE(ScriptSetResultString(&call, over.c_str()));
  EXPECT_TRUE(ScriptSetResultString(&call, "ok"));
  ScriptReleaseValue(&call.result);

  ScriptInstance* other = ScriptInstanceCreate(m_pEngine, nullptr);
  EXPECT_EQ(Compile("var t = \"" + full + "\";", other), 0) << Error();
  ScriptInstance* third = ScriptInstanceCreate(m_pEngine, nullptr);
  EXPECT_EQ(Compile("var t = \"" + over + "\";", third), SCRIPT_ERR_SYNTAX);
  EXPECT_EQ(Error(), "ERROR LINE 01: String longer than 4194304 bytes");
}

}  // namespace

namespace {

// A host function that raises the engine's stop flag (as a termination signal does) and counts
// its calls.
struct StopRaiser {
  volatile std::sig_atomic_t flag = 0;
  u32 calls = 0;
  static i32 Member(void* context, ScriptHostCall*) {
    auto* raiser = static_cast<StopRaiser*>(context);
    ++raiser->calls;
    raiser->flag = 1;
    return SCRIPT_DONE_NOVALUE;
  }
};

}  // namespace

// A raised stop flag ends a run at its next step, whatever the budget (none, or one far from
// spent) and whatever the run does: an endless loop, a loop of calls, a recursion; the message
// names the line the run was about to run. A run that starts with the flag raised fails at once;
// once it is lowered, runs go on as before.
TEST_F(Interpreter, TheStopFlagEndsARunAtItsNextStep) {
  StopRaiser raiser;
  ASSERT_EQ(ScriptRegisterHostFunction(m_pEngine, m_pInstance, "stop", ScriptCallObjectFunction, 0, &raiser,
                                       StopRaiser::Member, 0),
            0);
  Load("export var n = 0;\n"
       "function spin() { stop(); while (1) { n = n + 1; } return 1; }\n"
       "function g(a) { return a + 1; }\n"
       "function calls() { stop(); for (var i = 0; i < 1000000; i++) { n = g(n); } return 1; }\n"
       "function a(x) { return b(x + 1); }\n"
       "function b(x) { return a(x + 1); }\n"
       "function recurse() { stop(); return a(0); }\n"
       "function ok() { return 7; }\n");
  m_pEngine->stopFlag = &raiser.flag;
  const struct {
    const char* name;
    const char* message;
  } kStops[] = {{"spin", "ERROR LINE 02: The run was stopped"},
                {"calls", "ERROR LINE 04: The run was stopped"},
                {"recurse", "ERROR LINE 05: The run was stopped"}};
  for (u32 budget : {0u, 1000000u}) {
    m_pEngine->runBudget = budget;
    for (const auto& stop : kStops) {
      raiser.flag = 0;
      raiser.calls = 0;
      EXPECT_EQ(Call(stop.name), ERR_FAILED) << stop.name << " " << budget;
      EXPECT_EQ(Error(), stop.message) << budget;
      EXPECT_EQ(raiser.calls, 1u) << stop.name;
    }
    EXPECT_EQ(GlobalLong("n"), 0u) << "the loops stopped before their first turn";
    raiser.calls = 0;
    EXPECT_EQ(Call("spin"), ERR_FAILED);
    EXPECT_EQ(raiser.calls, 0u) << "a run started with the flag raised does not begin";
    raiser.flag = 0;
    u32 result = 0;
    EXPECT_EQ(CallLong("ok", &result), 0) << Error();
    EXPECT_EQ(result, 7u);
  }
}

// Without a raised flag the budget ends an endless loop with its own message, at the line of
// the loop.
TEST_F(Interpreter, TheBudgetEndsAnEndlessLoop) {
  volatile std::sig_atomic_t flag = 0;
  m_pEngine->stopFlag = &flag;
  m_pEngine->runBudget = 5000;
  Load("function spin() {\n  var i = 0;\n  while (1) {\n    i++;\n  }\n  return 1;\n}\n");
  EXPECT_EQ(Call("spin"), SCRIPT_ERR_UNSUPPORTED);
  EXPECT_EQ(Error(), "ERROR LINE 03: More than 5000 steps in one call");
}

// A long run on an engine with a stop flag, never raised, runs as on one without: past the
// steps a fast loop takes at once while the flag may be raised, to its end or to the budget's.
TEST_F(Interpreter, ALongRunWithAStopFlagRunsAsWithout) {
  volatile std::sig_atomic_t flag = 0;
  Load("function count() {\n  var s = 0;\n  for (var i = 0; i < 3000000; i++) {\n    s = s + 1;\n  }\n"
       "  return s;\n}\n");
  for (u32 budget : {0u, 2000000u, 10000000u}) {
    m_pEngine->runBudget = budget;
    m_pEngine->stopFlag = nullptr;
    u32 without = 0;
    const i32 status = CallLong("count", &without);
    const std::string error = Error();
    m_pEngine->stopFlag = &flag;
    u32 with = 0;
    EXPECT_EQ(CallLong("count", &with), status) << budget;
    EXPECT_EQ(Error(), error) << budget;
    EXPECT_EQ(with, without) << budget;
  }
  m_pEngine->runBudget = 0;
  u32 result = 0;
  EXPECT_EQ(CallLong("count", &result), 0) << Error();
  EXPECT_EQ(result, 3000000u);
  m_pEngine->runBudget = 2000000;
  EXPECT_EQ(Call("count"), SCRIPT_ERR_UNSUPPORTED);
}

namespace {

// A host function of one number, answered back, that sets the run budget or raises the stop
// flag at its third call.
struct MidRunChange {
  ScriptEngine* engine = nullptr;
  bool budget = false;
  volatile std::sig_atomic_t flag = 0;
  u32 calls = 0;
  static i32 Member(void* context, ScriptHostCall* call) {
    auto* change = static_cast<MidRunChange*>(context);
    if (++change->calls == 3) {
      if (change->budget) {
        change->engine->runBudget = 1000;
      } else {
        change->flag = 1;
      }
    }
    ScriptSetResultLong(call, ScriptArgLong(call, 0));
    return SCRIPT_DONE;
  }
};

}  // namespace

// A host call in a loop that sets the budget (the run had none) or raises the stop flag ends the
// run at its next step, in the function called from outside and in a function it calls, which
// the loop's host calls reach without the frames made.
TEST_F(Interpreter, AHostCallThatSetsTheBudgetOrStopsEndsItsLoop) {
  MidRunChange change;
  change.engine = m_pEngine;
  ASSERT_EQ(ScriptRegisterHostFunction(m_pEngine, m_pInstance, "change", ScriptCallObjectFunction,
                                       ScriptTypes(SCRIPT_TYPE_ULONG), &change, MidRunChange::Member, 0),
            0);
  Load("function top() {\n  var s = 0;\n  for (var i = 0; i < 100000; i++) {\n    s = s + change(i);\n  }\n"
       "  return s;\n}\n"
       "function called() { return top() + 1; }\n");
  m_pEngine->stopFlag = &change.flag;
  for (const bool budget : {true, false}) {
    for (const char* name : {"top", "called"}) {
      change.budget = budget;
      change.flag = 0;
      change.calls = 0;
      m_pEngine->runBudget = 0;
      EXPECT_EQ(Call(name), budget ? SCRIPT_ERR_UNSUPPORTED : ERR_FAILED) << name << " " << budget;
      EXPECT_NE(Error().find(budget ? "More than 1000 steps in one call" : "The run was stopped"), std::string::npos)
          << name << ": " << Error();
      EXPECT_EQ(change.calls, 3u) << name << " " << budget;
    }
  }
  m_pEngine->runBudget = 0;
  m_pEngine->stopFlag = nullptr;
}

// ---- Work the budget bounds ---------------------------------------------------------------------

namespace {

constexpr u32 kHeavyBudget = 5000;
constexpr u32 kHeavyLength = 32 * 1024 - 1;

// Host functions over a long text: "hlen" reads its string argument whole (as the game's list
// functions walk theirs), "hget" answers the text.
struct LongText {
  std::string text = std::string(kHeavyLength, 'x');
  size_t read = 0;
  static i32 Length(void* context, ScriptHostCall* call) {
    static_cast<LongText*>(context)->read += std::strlen(ScriptArgString(call, 0));
    return SCRIPT_DONE_NOVALUE;
  }
  static i32 Get(void* context, ScriptHostCall* call) {
    return ScriptSetResultString(call, static_cast<LongText*>(context)->text.c_str()) ? SCRIPT_DONE : ERR_FAILED;
  }
};

// The body of f(), from line 4, on the exported string s of kHeavyLength bytes: heavy work in an
// endless loop whose turns n counts, and the line the budget stops it at.
struct HeavyShape {
  const char* what;
  std::string body;
  u32 line;
};

const std::string kJoined(64, 'j');
const HeavyShape kHeavyShapes[] = {
    {"copies", "while (1) {\n  t = s;\n  n++;\n}", 5},
    {"joins of 64 bytes", "while (1) {\n  t = t + \"" + kJoined + "\";\n  n++;\n}", 5},
    {"joins of the long string", "while (1) {\n  t = s + s;\n  n++;\n}", 5},
    {"comparisons of a global", "var u = s;\nwhile (1) {\n  if (s == u) { n++; }\n}", 6},
    {"copies of a global into a local", "var u = \"\";\nwhile (1) {\n  u = s;\n  n++;\n}", 6},
    {"comparisons in nested loops",
     "t = s + \"\";\nwhile (1) {\n  var j = 0;\n  while (j < 8) {\n    if (s == t) { n++; }\n    j++;\n  }\n}", 8},
    // (The argument is copied again into g's parameter, on g's line.)
    {"calls of a script function", "while (1) {\n  g(s);\n  n++;\n}", 2},
    {"calls of a host function reading it", "while (1) {\n  hlen(s);\n  n++;\n}", 5},
    {"calls of a host function answering it", "while (1) {\n  t = hget();\n  n++;\n}", 5},
    {"a long loop body", "var a = 0;\nwhile (1) {\n" + [] {
       std::string statements;
       for (u32 i = 0; i < 1000; ++i) statements += "a = a + 1; ";
       return statements;
     }() + "\n  n++;\n}",
     5},
};

void PrintTo(const HeavyShape& shape, std::ostream* out) { *out << shape.what; }

class HeavyWork : public ScriptFixture, public ::testing::WithParamInterface<HeavyShape> {};

// However heavy a turn, the budget ends the run after work in proportion to it, long before as
// many turns as it has steps, at the line of the heavy work.
TEST_P(HeavyWork, TheBudgetEndsItAtItsLine) {
  const HeavyShape& shape = GetParam();
  LongText text;
  ASSERT_EQ(ScriptRegisterHostFunction(m_pEngine, m_pInstance, "hlen", ScriptCallObjectFunction,
                                       ScriptTypes(SCRIPT_TYPE_STRING), &text, LongText::Length, 0),
            0);
  ASSERT_EQ(ScriptRegisterHostFunction(m_pEngine, m_pInstance, "hget", ScriptCallObjectFunction, 0, &text,
                                       LongText::Get, 0),
            0);
  Load("export var s = \"\"; export var t = \"\"; export var n = 0;\n"
       "function g(a) { return 1; }\n"
       "function f() {\n" +
       shape.body + "\nreturn 1;\n}\n");
  ASSERT_EQ(ScriptSetGlobalString(m_pEngine, m_pInstance, "s", text.text.c_str()), 0);
  m_pEngine->runBudget = kHeavyBudget;
  EXPECT_EQ(Call("f"), SCRIPT_ERR_UNSUPPORTED) << shape.what;
  char expected[64];
  UtilsSprintfA(expected, "ERROR LINE %02d: More than %d steps in one call", shape.line, kHeavyBudget);
  EXPECT_EQ(Error(), expected) << shape.what;
  EXPECT_LT(GlobalLong("n") * 10, kHeavyBudget) << shape.what;
}

INSTANTIATE_TEST_SUITE_P(Interpreter, HeavyWork, ::testing::ValuesIn(kHeavyShapes));

}  // namespace

// Joins that build a string up to the length limit cost what they append, in steps and in time:
// 16,384 joins of 256 bytes, a step each, reach the limit and fail there, without rescanning or
// moving the text at every join.
TEST_F(Interpreter, JoinsUpToTheLimitCostWhatTheyAppend) {
  m_pEngine->runBudget = 20000;
  Load("export var n = 0;\nfunction f() {\n  var s = \"\";\n  while (1) {\n    s += \"" + std::string(256, 'j') +
       "\";\n    n++;\n  }\n  return 1;\n}\n");
  EXPECT_EQ(Call("f"), SCRIPT_ERR_UNSUPPORTED);
  EXPECT_EQ(Error(), "ERROR LINE 05: Unsupported operation string longer than 4194304 bytes");
  EXPECT_EQ(GlobalLong("n"), SCRIPT_STRING_MAX / 256);
}

namespace {

// A call chain of functions on numbers, run from a loop of f that counts its turns in n, and how
// the run of f ends: a failure deep in the chain, met at its line after the turns before it ran
// to their end, or the chain's value.
struct TierCase {
  const char* what;
  const char* source;
  u32 budget;
  i32 status;
  const char* message;
  u32 turns;
  u32 result;
};

const TierCase kTierCases[] = {
    {"a division by zero three calls deep",
     "function c(a, k) {\nreturn a / k; }\nfunction b(a, k) { return c(a + 1, k) + 1; }\n"
     "function a(x, k) { var t = b(x, k); return t * 2; }\n"
     "function f() { var s = 0; for (var i = 0; i < 50; i++) {\ns = s + a(i, 10 - i);\nn = n + 1; } return s; }\n",
     0, SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 03: Unsupported operation division by zero", 10, 0},
    {"the budget running out in a recursion",
     "function r(x) { if (x < 2) return x;\nreturn q(x - 1) + q(x - 2); }\n"
     "function q(x) { if (x < 2) return x;\nreturn r(x - 1) + r(x - 2); }\n"
     "function f() { var s = 0; for (var i = 0; i < 50; i++) {\ns = s + r(12);\nn = n + 1; } return s; }\n",
     20000, SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 05: More than 20000 steps in one call", 12, 0},
    {"a recursion past the fast run's levels",
     "function d(x) { if (x == 0) return 0;\nreturn e(x - 1) + 1; }\nfunction e(x) { return d(x); }\n"
     "function f() { var s = 0; for (var i = 0; i < 5; i++) {\ns = s + d(40);\nn = n + 1; } return s; }\n",
     0, 0, "", 5, 200},
    {"a recursion past the depth limit",
     "function d(x) { if (x == 0) return 0;\nreturn e(x - 1) + 1; }\nfunction e(x) { return d(x); }\n"
     "function f() { var s = 0; for (var i = 0; i < 5; i++) {\ns = s + d(50 * i);\nn = n + 1; } return s; }\n",
     0, SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 02: Calls and blocks nested deeper than 256 levels", 3, 0},
    {"the budget running out in a called loop",
     "function w(k) { var s = 0; for (var j = 0; j < k; j++) {\ns = s + j; } return s; }\n"
     "function f() { var s = 0; for (var i = 0; i < 50; i++) {\ns = s + w(100);\nn = n + 1; } return s; }\n",
     3000, SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 03: More than 3000 steps in one call", 5, 0},
    {"a FLOAT compared with a ULONG two calls deep",
     "function c(a, k) {\nif (a < k) { return 1; } return 0; }\nfunction b(a, k) { return c(a, k) + 1; }\n"
     "function f() { var s = 0; var k = 3; for (var i = 0; i < 9; i++) {\nif (i == 5) { k = 2.5; }\n"
     "s = s + b(i, k);\nn = n + 1; } return s; }\n",
     0, SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 03: Unsupported operation \"FLOAT\" < \"ULONG\"", 5, 0},
    {"a string given to a chain of numbers",
     "function c(a) { return a; }\nfunction b(a) { return c(a); }\n"
     "function f() { var s = 0; var t = \"ab\"; var q = \"\"; for (var i = 0; i < 9; i++) {\ns = s + b(i);\n"
     "if (i == 4) { q = b(t); }\nn = n + 1; } return s; }\n",
     0, SCRIPT_ERR_UNSUPPORTED, "ERROR LINE 02: Unsupported initialisation from \"STRING\" to \"ULONG\"", 4, 0},
};

void PrintTo(const TierCase& c, std::ostream* out) { *out << c.what; }

class NumbersTier : public ScriptFixture, public ::testing::WithParamInterface<TierCase> {};

// A call made in the numbers tier that fails, or meets a limit or a value the tier does not
// take, deep in its chain, is made again by the fast run, which meets the failure at its own
// line: f's turns before it ran as they do without the tier, and the chain runs on after it.
TEST_P(NumbersTier, HandsTheCallBackWhereItFails) {
  const TierCase& c = GetParam();
  Load(std::string("export var n = 0;\n") + c.source);
  m_pEngine->runBudget = c.budget;
  u32 result = 0;
  const i32 status = CallLong("f", &result);
  EXPECT_EQ(status, c.status) << c.what;
  EXPECT_EQ(Error(), c.message) << c.what;
  EXPECT_EQ(GlobalLong("n"), c.turns) << c.what;
  if (c.status == 0) EXPECT_EQ(result, c.result) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Interpreter, NumbersTier, ::testing::ValuesIn(kTierCases));

}  // namespace
