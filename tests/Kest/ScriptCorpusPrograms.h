// The script corpus: programs written to run every statement kind, value type, call kind and
// control status, suspension inside loops and calls, and the failures a run can stop with. The
// corpus test records what they do; the differential test runs them on both interpreters.
#pragma once

// The parent instance every corpus program runs under (its exported names are used).
inline const char kCorpusParent[] = "export var shared = 1; export function helper(a) { return a + shared; }";

// The fuzz seeds of the script source target (fuzz/corpus/fuzz_script_source/) that join the corpus.
inline const char* const kCorpusSeeds[] = {"errors.script", "loops.script", "types.script"};

// The programs, each compiled as a child of the parent above.
inline const char* const kCorpusPrograms[] = {
    "function f() { var i = 0; var n = 0; while (i < 3) { i = i + 1; n = n + 10; } return n; }",
    "function f() { var s = 0; for (var i = 0; i < 5; i++) { if (i == 2) { continue; } s = s + i; } return s; }",
    "function f() { var i = 0; var s = 0; while (i < 4) { i++; if (i == 2) continue; s += i; } return s; }",
    "function f() { var i = 0; while (1) { i++; if (i == 7) break; } return i; }",
    "function f() { var r = 0; if (0) { r = 1; } else if (0) { r = 2; } else { r = 3; } return r; }",
    "function f() { var s = 0; for (var i = 0; i < 3; i++) { for (var j = 0; j < 4; j++) { s++; } } return s; }",
    "function g(a, b) { return a * b; } function f() { return g(6, 7) + 1; }",
    "function f() { return h(2); } function h(x) { return x + 40; }",
    "function g(a, b) { return a + b; } function f() { return g(1, g(2, 3)); }",
    "var y = 1; function f() { var a = 5; var b = 0; b = a++; var x = 10; x -= 2 + 3; x = y = 3; return b * 10 + a + x; }",
    "var g = 4; function f() { g = g + 1; return g; }",
    "function f() { var s = \"ab\"; var t = s + s; t = t + t + 1 + 2.5; if (t == \"abab\") return 1; s = t; return 0; }",
    "export var a = 5; export var s = \"abc\"; export var t = \"ab\"; export var f = 1.5; export var u = 7;\n"
    "export var m = 3; export var c = \"x\";\n"
    "s = s + 5; t = t + 1.5; f = f + 1; u = u * 0.5; m = m - 0.5; c = c + \"yz\"; a = a / 2;\n",
    "var t = 0; if (1) { t = 5; } var k = 0; while (k < 2) k++; function f() { return t + k; }",
    "function f() { function inner(a) { return a + 1; } return inner(4); }",
    "function isEven(n) { if (n == 0) return 1; return isOdd(n - 1); }\n"
    "function isOdd(n) { if (n == 0) return 0; return isEven(n - 1); }\n"
    "function fibA(n) { if (n < 2) return n; return fibB(n - 1) + fibB(n - 2); }\n"
    "function fibB(n) { if (n < 2) return n; return fibA(n - 1) + fibA(n - 2); }\n"
    "function f() { return isEven(10) * 1000 + fibA(12); }",
    "var x = 0.5; function f() { var i = 0; var y = 1.0; while (i < 20) { y = y * 1.5 + x - 0.25; y = y / 1.25; i++; } x = y; return i; }",
    "export var log = \"\"; function f(n) { var i = 0; while (i < n) { log = log + i + \",\"; i = i + 1; } return i; }",
    "export var hits = 0; function f(n) { var i = 0; while (i < n) { hits = hits + randomLong(1, 6); i = i + 1; } return hits; }",
    "export var step = 0; function f(n) { var i = 0; while (i < 3) { step = step + 1; eASSERT(\"w\"); i++; } return step; }",
    "export var step = 0; function g(a) { step = step + a; _command(\"a\", \"b\", \"c\"); return step * 2; }\n"
    "function f(n) { var r = 0; if (n) { r = g(n) + 1; } return r; }",
    "function f() { var r = helper(4) + shared; return r; }",
    "function f() { var s = \"a\"; var x = 1; x = s; return x; }",
    "var x = 1; x = x / 0;",
    "function f() { var a = 1.0; var b = 1.0; var x = 0; x = a && b; return x; }",
    "function a(n) { return b(n); } function b(n) { return a(n); } function f() { return a(1); }",
    "function f() { var i = 0; while (1) { i++; } return i; }",
    "function f() { var s = \"\"; var i = 0; while (i < 50) { var t = \"x\"; t = t + i; s = s + t; i++; } return i; }",
    "function f(a, b, c) { var r = a; if (b > c) r = r + b; else r = r + c; eTRACE(\"t\" + r); return r; }",
    "function f() { var i = 0; var x = 6; while (i < 5) { i = i + 1; x = x / (i - 3); } return x; }",
    "export var n = 0; function f() { var i = 0; while (i < 10) { i++; if (i == 3) continue; if (i == 6) break; n = n + i; eASSERT(\"p\"); } return n; }",
    "function f() { var t = \"\"; for (var i = 0; i < 3; i++) { var u = \"a\"; for (var j = 0; j < 2; j++) { var w = u + j; t = t + w; } } if (t == \"a0a1a0a1a0a1\") return 1; return 0; }",
    "function f() { var s = 0; for (var i = 0; i < 4; i++) { s = s + shared + i; shared = shared + 1; } return s; }",
    "var k = 0; var m = 0; while (k < 5) { k = k + 1; m = m + k * 2; } var r = \"\"; if (m > 3) { r = r + m; }",
    "function f() { var i = 0; var s = 0.5; while (1) { s = s + i; i = i + 1; if (i > 100000) break; } return i; }",
    "export var gs = 0; export var gt = \"\"; function f() { var i = 0; var s = 0; var t = \"\";\n"
    "while (i < 4) { var k = i * 2; s = s + k; t = t + i; s = s + 0.5; i = i + 1; } gs = s; gt = t; return i; }",
    "function f(n) { var i = 3; var r = 0; while (1) { r = r + 12 / i; i = i - 1; } return r; }",
    "export var step = 0; function g(a) { if (a > 1) { step = step + a; eASSERT(\"w\"); } return step; }\n"
    "function f(n) { var i = 0; var s = 0; while (i < n) { s = s + g(i); i = i + 1; } return s; }",
    "function f() { var x = 2.5; var n = 0; while (x) { x = x - 0.5; n = n + 1; } if (n < 1.5) { n = 0; } return n; }",
    "function g(a) { var r = 0; if (a == 1) { r = 10; } else if (a == 2) { r = 20; } else { r = 30; } r = r + a; return r; }\n"
    "function f(n) { var s = 0; var i = 0; while (i < n) { if (i == 2) { s = s + 1000; } else { s = s + g(i); } i = i + 1; } return s; }",
    "function f(n) { var i = 0; var x = 0.0; while (i < 6000) { x = x + randomFloat(1.5, 2.5); i = i + 1; } return i; }",
    "function f() { var i = 0; while (i < 100000) { i = i + 1; } return i; }",
    "var k = 0; var m = 0; while (k < 3) { m = m + randomLong(1, 2); k = k + 1; } function f() { return m + k; }",
    "var t = 0; if (t) { t = 1; } while (t < 2) { t = t + 1; }\n"
    "function f() { var i = 0; while (1) { if (i == 100000) { break; } else if (i == 100001) { i = 0; } i = i + 1; } return i; }",
    "function a(n) { if (n == 99999) { return 0; } return b(n + 1); } function b(n) { if (n == 99999) { return 0; } return a(n + 1); }\n"
    "function f() { return a(0); }",
    "function g(s, n) { var k = s + n; if (k == \"ab3\") return n; return 0; } function h(a, b, c, d, e) { return a + b * c - d / e; }\n"
    "function f() { var t = \"ab\"; var i = 0; var r = 0; while (i < 3) { r = r + g(t, 3) + h(i, 2, 3.5, 4, 2); i = i + 1; } return r; }",
};
