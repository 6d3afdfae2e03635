// Script programs of further shapes against Lua 5.4, written apart from the rows of
// ScriptBench.cpp: sorts, a sieve and a board game through host functions, index arithmetic in
// nested loops, strings passed to and returned from calls, recursion of four and five
// parameters, calls in loop conditions, counters in globals set by several functions, compound
// loop conditions, deep parentheses, returns from inside nested loops, calls as arguments of
// calls, float calls and float globals. Each pair of rows (Kest_<row>, Lua_<row>) runs the same
// work, checked by its answer first; compare their times.
#include <benchmark/benchmark.h>

#include "ScriptLuaHarness.h"

namespace {

// The script in the style of the sample game's scripts: no precedence, no '%', no direct
// recursion (two functions call each other instead).
const char kKestPrograms[] = R"(
function bubbleSort(n)
{
    fill(n);
    var swapped = 1;
    var last = n - 1;
    while ((swapped == 1) && (last > 0))
    {
        swapped = 0;
        for (var i = 0; i < last; i++)
        {
            var a = item(i);
            var b = item(i + 1);
            if (a > b)
            {
                setItem(i, b);
                setItem(i + 1, a);
                swapped = 1;
            }
        }
        last--;
    }
    return sorted();
}

function sieve(n)
{
    zero(n);
    var count = 0;
    for (var i = 2; i < n; i++)
    {
        if (item(i) == 0)
        {
            count++;
            var j = i * i;
            while (j < n)
            {
                setItem(j, 1);
                j += i;
            }
        }
    }
    return count;
}

function matrixIndex(n)
{
    var s = 0;
    for (var r = 0; r < n; r++)
    {
        for (var i = 0; i < 12; i++)
        {
            for (var j = 0; j < 12; j++)
            {
                var cell = 0;
                for (var k = 0; k < 12; k++)
                {
                    cell = cell + (((i * 12) + k) * ((k * 12) + j));
                }
                s = s + (cell / 7);
            }
        }
    }
    return s;
}

// Conway's game on a 24 by 24 board with a dead border, two boards in the host's items.
function lifeNeighbours(at)
{
    var up = at - 26;
    var down = at + 26;
    return item(up - 1) + item(up) + item(up + 1) + item(at - 1) + item(at + 1) + item(down - 1) + item(down) + item(down + 1);
}

function life(n)
{
    zero(1352);
    for (var r = 1; r < 25; r++)
    {
        for (var c = 1; c < 25; c++)
        {
            if ((((r * 7) + (c * 3)) - ((((r * 7) + (c * 3)) / 5) * 5)) == 0)
            {
                setItem((r * 26) + c, 1);
            }
        }
    }
    var from = 0;
    var to = 676;
    for (var g = 0; g < n; g++)
    {
        for (var y = 1; y < 25; y++)
        {
            for (var x = 1; x < 25; x++)
            {
                var at = (y * 26) + x;
                var near = lifeNeighbours(from + at);
                var alive = item(from + at);
                if ((near == 3) || ((alive == 1) && (near == 2)))
                {
                    setItem(to + at, 1);
                }
                else
                {
                    setItem(to + at, 0);
                }
            }
        }
        var t = from;
        from = to;
        to = t;
    }
    var live = 0;
    for (var k = 0; k < 676; k++)
    {
        live = live + item(from + k);
    }
    return live;
}

function labelScore(kind, n)
{
    var name = kind + "_many";
    if (n < 3)
    {
        name = kind + "_" + n;
    }
    if (name == "coin_many")
    {
        return 3;
    }
    else if (name == "coin_1")
    {
        return 1;
    }
    return 0;
}

function labels(n)
{
    var hits = 0;
    for (var i = 0; i < n; i++)
    {
        hits = hits + labelScore("coin", i - ((i / 5) * 5));
    }
    return hits;
}

function roomCode(name)
{
    if (name == "hall")
    {
        return 1;
    }
    else if (name == "cellar")
    {
        return 2;
    }
    else if (name == "attic")
    {
        return 3;
    }
    else if (name == "garden")
    {
        return 4;
    }
    else if (name == "tower")
    {
        return 5;
    }
    return 0;
}

function roomCodes(n)
{
    var s = 0;
    var name = "";
    for (var i = 0; i < n; i++)
    {
        var k = i - ((i / 6) * 6);
        if (k == 0)
        {
            name = "hall";
        }
        else if (k == 1)
        {
            name = "tower";
        }
        else if (k == 2)
        {
            name = "garden";
        }
        else if (k == 3)
        {
            name = "cellar";
        }
        else if (k == 4)
        {
            name = "attic";
        }
        else
        {
            name = "cave";
        }
        s = s + roomCode(name);
    }
    return s;
}

function binaryScore(v)
{
    var text = "";
    while (v > 0)
    {
        if ((v - ((v / 2) * 2)) == 1)
        {
            text = "1" + text;
        }
        else
        {
            text = "0" + text;
        }
        v = v / 2;
    }
    if (text == "101010")
    {
        return 5;
    }
    else if (text != "")
    {
        return 1;
    }
    return 0;
}

function binaryMatches(n)
{
    var hits = 0;
    for (var i = 0; i < n; i++)
    {
        hits = hits + binaryScore(i - ((i / 64) * 64));
    }
    return hits;
}

var word = "";

function fizzWord(i)
{
    var three = i - ((i / 3) * 3);
    var five = i - ((i / 5) * 5);
    if ((three == 0) && (five == 0))
    {
        word = "FizzBuzz";
        return 1;
    }
    else if (three == 0)
    {
        word = "Fizz";
        return 1;
    }
    else if (five == 0)
    {
        word = "Buzz";
        return 1;
    }
    word = "n" + i;
    return 0;
}

function fizzCount(n)
{
    var s = 0;
    for (var i = 1; i <= n; i++)
    {
        fizzWord(i);
        if (word == "FizzBuzz")
        {
            s = s + 4;
        }
        else if (word == "Fizz")
        {
            s++;
        }
        else if (word == "Buzz")
        {
            s = s + 2;
        }
    }
    return s;
}

function hanoiA(disks, from, to, via)
{
    if (disks == 0)
    {
        return 0;
    }
    var moves = hanoiB(disks - 1, from, via, to);
    moves = moves + ((from * 3) + to);
    return moves + hanoiB(disks - 1, via, to, from);
}

function hanoiB(disks, from, to, via)
{
    if (disks == 0)
    {
        return 0;
    }
    var moves = hanoiA(disks - 1, from, via, to);
    moves = moves + ((from * 3) + to);
    return moves + hanoiA(disks - 1, via, to, from);
}

function hanoi(n)
{
    return hanoiA(n, 1, 3, 2);
}

function rangeA(lo, hi, step, acc, depth)
{
    if (hi <= lo)
    {
        return acc;
    }
    if ((hi - lo) <= step)
    {
        var s = acc;
        for (var i = lo; i < hi; i++)
        {
            s = s + i;
        }
        return s;
    }
    if (depth > 30)
    {
        return acc + lo;
    }
    var mid = lo + ((hi - lo) / 2);
    var left = rangeB(lo, mid, step, acc, depth + 1);
    return rangeB(mid, hi, step, left, depth + 1);
}

function rangeB(lo, hi, step, acc, depth)
{
    if (hi <= lo)
    {
        return acc;
    }
    if ((hi - lo) <= step)
    {
        var s = acc;
        for (var i = lo; i < hi; i++)
        {
            s = s + i;
        }
        return s;
    }
    if (depth > 30)
    {
        return acc + lo;
    }
    var mid = lo + ((hi - lo) / 2);
    var left = rangeA(lo, mid, step, acc, depth + 1);
    return rangeA(mid, hi, step, left, depth + 1);
}

function rangeSum(n)
{
    return rangeA(0, n, 4, 0, 0);
}

function below(a, b)
{
    if (a < b)
    {
        return 1;
    }
    return 0;
}

function above(a, b)
{
    if (a > b)
    {
        return 1;
    }
    return 0;
}

function loopCondCalls(n)
{
    var s = 0;
    var i = 0;
    while (below(i, n) == 1)
    {
        s = s + (i / 3);
        i++;
    }
    for (var j = n; above(j, 1) == 1; j = j - 2)
    {
        s = s + 1;
    }
    return s;
}

var seen = 0;
var kept = 0;
var dropped = 0;

function keep(v)
{
    seen++;
    if (v > 50)
    {
        kept = kept + v;
        return 1;
    }
    dropped++;
    return 0;
}

function drop(v)
{
    seen++;
    dropped = dropped + 2;
    return 0;
}

function tally(n)
{
    seen = 0;
    kept = 0;
    dropped = 0;
    for (var i = 0; i < n; i++)
    {
        var v = i - ((i / 100) * 100);
        if ((v / 10) == 3)
        {
            drop(v);
        }
        else
        {
            keep(v);
        }
    }
    return seen + kept + dropped;
}

function stepsUntil(n)
{
    var steps = 0;
    for (var r = 0; r < n; r++)
    {
        var a = 0;
        var b = 200;
        var c = 0;
        while ((a < b) && ((c != 7) || (b > 150)))
        {
            a = a + 1;
            b = b - 1;
            if ((a - ((a / 5) * 5)) == 0)
            {
                c++;
            }
            if (c > 9)
            {
                c = 0;
            }
            steps++;
        }
    }
    return steps;
}

function deepExpr(n)
{
    var s = 0;
    for (var i = 1; i <= n; i++)
    {
        var a = i - ((i / 16) * 16);
        var b = (a * 3) + 1;
        s = s + ((((a + b) * (b - a)) + ((a * a) - ((b / 2) * (a / 3)))) / (((a + 1) * 2) - 1));
    }
    return s;
}

function firstPair(target)
{
    for (var x = 1; x < 60; x++)
    {
        for (var y = x; y < 60; y++)
        {
            var v = (x * x) + (y * y);
            if (v == target)
            {
                return (x * 100) + y;
            }
            if (v > target)
            {
                break;
            }
        }
    }
    return 0;
}

function pairSearch(n)
{
    var s = 0;
    for (var i = 0; i < n; i++)
    {
        s = s + firstPair(i - ((i / 3000) * 3000));
    }
    return s;
}

function min2(a, b)
{
    if (a < b)
    {
        return a;
    }
    return b;
}

function max2(a, b)
{
    if (a > b)
    {
        return a;
    }
    return b;
}

function clampCalls(n)
{
    var s = 0;
    for (var i = 0; i < n; i++)
    {
        var j = i - ((i / 1000) * 1000);
        s = s + max2(min2(add1(j), 500), min2(add1(add1(j)) / 2, max2(3, j / 4)));
    }
    return s;
}

function lerp(a, b, t)
{
    return a + ((b - a) * t);
}

function floatLerp(n)
{
    var x = 0.0;
    var hits = 0;
    for (var i = 0; i < n; i++)
    {
        x = lerp(x, 64.0, 0.25);
        if (x > 60.0)
        {
            hits++;
            x = 0.0;
        }
    }
    return hits;
}

function dist2(x1, y1, x2, y2)
{
    var dx = x2 - x1;
    var dy = y2 - y1;
    return (dx * dx) + (dy * dy);
}

function insideCount(n)
{
    var hits = 0;
    for (var i = 0; i < n; i++)
    {
        var gx = (i - ((i / 32) * 32)) + 0.0;
        var row = i / 32;
        var gy = (row - ((row / 32) * 32)) + 0.0;
        var r = (i - ((i / 200) * 200)) + 0.0;
        if (dist2(gx, gy, 16.0, 16.0) < r)
        {
            hits++;
        }
    }
    return hits;
}

function pairsSkip(n)
{
    var s = 0;
    for (var i = 0; i < n; i++)
    {
        var r = i - ((i / 10) * 10);
        if (r == 7)
        {
            continue;
        }
        for (var j = 0; j < 10; j++)
        {
            if (j > r)
            {
                break;
            }
            if ((j - ((j / 3) * 3)) == 1)
            {
                continue;
            }
            s = s + j;
        }
    }
    return s;
}

function countdown(n)
{
    var s = 0;
    for (var i = n; i > 0; i--)
    {
        for (var j = i; j < (i + 8); j++)
        {
            s = s + (j - i);
        }
    }
    return s;
}

var r0 = 0;
var r1 = 0;
var r2 = 0;
var r3 = 0;

function pushRing(v)
{
    r3 = r2;
    r2 = r1;
    r1 = r0;
    r0 = v;
    return (r0 + r1) + (r2 + r3);
}

function ring(n)
{
    r0 = 0;
    r1 = 0;
    r2 = 0;
    r3 = 0;
    var s = 0;
    for (var i = 0; i < n; i++)
    {
        s = s + (pushRing(i) / 4);
    }
    return s;
}

function mixHash(n)
{
    var h = 7;
    var a = 1;
    var b = 2;
    var c = 3;
    var d = 4;
    for (var i = 0; i < n; i++)
    {
        a = (a + i) - (((a + i) / 251) * 251);
        b = (b * 3) + a;
        b = b - ((b / 509) * 509);
        c = (c + (a * b)) - (((c + (a * b)) / 1021) * 1021);
        d = (d + c) - (((d + c) / 2039) * 2039);
        h = ((h * 31) + d) - ((((h * 31) + d) / 65521) * 65521);
    }
    return h + a + b + c + d;
}

var energy = 0.0;
var empties = 0;
var fulls = 0;

function charge(amount)
{
    energy = energy + amount;
    if (energy > 100.0)
    {
        energy = 100.0;
        fulls++;
    }
    return 0;
}

function drain(amount)
{
    energy = energy - amount;
    if (energy < 0.0)
    {
        energy = 0.0;
        empties++;
        return 1;
    }
    return 0;
}

function battery(n)
{
    energy = 50.0;
    empties = 0;
    fulls = 0;
    for (var i = 0; i < n; i++)
    {
        var phase = i - ((i / 400) * 400);
        if (phase < 200)
        {
            if ((i - ((i / 4) * 4)) == 0)
            {
                drain(2.25);
            }
            else
            {
                charge(1.5);
            }
        }
        else
        {
            drain(1.75);
        }
    }
    return (empties * 1000) + fulls;
}
)";

// Lua as its users write it: local functions, '%' and '//', direct recursion.
const char kLuaPrograms[] = R"(
local function bubbleSort(n)
  fill(n)
  local swapped = true
  local last = n - 1
  while swapped and last > 0 do
    swapped = false
    for i = 0, last - 1 do
      local a = item(i)
      local b = item(i + 1)
      if a > b then
        setItem(i, b)
        setItem(i + 1, a)
        swapped = true
      end
    end
    last = last - 1
  end
  return sorted()
end

local function sieve(n)
  zero(n)
  local count = 0
  for i = 2, n - 1 do
    if item(i) == 0 then
      count = count + 1
      local j = i * i
      while j < n do
        setItem(j, 1)
        j = j + i
      end
    end
  end
  return count
end

local function matrixIndex(n)
  local s = 0
  for r = 0, n - 1 do
    for i = 0, 11 do
      for j = 0, 11 do
        local cell = 0
        for k = 0, 11 do
          cell = cell + (i * 12 + k) * (k * 12 + j)
        end
        s = s + cell // 7
      end
    end
  end
  return s
end

-- Conway's game on a 24 by 24 board with a dead border, two boards in the host's items.
local function lifeNeighbours(at)
  local up = at - 26
  local down = at + 26
  return item(up - 1) + item(up) + item(up + 1) + item(at - 1) + item(at + 1) + item(down - 1) + item(down) + item(down + 1)
end

local function life(n)
  zero(1352)
  for r = 1, 24 do
    for c = 1, 24 do
      if (r * 7 + c * 3) % 5 == 0 then
        setItem(r * 26 + c, 1)
      end
    end
  end
  local from, to = 0, 676
  for g = 0, n - 1 do
    for y = 1, 24 do
      for x = 1, 24 do
        local at = y * 26 + x
        local near = lifeNeighbours(from + at)
        local alive = item(from + at)
        if near == 3 or (alive == 1 and near == 2) then
          setItem(to + at, 1)
        else
          setItem(to + at, 0)
        end
      end
    end
    from, to = to, from
  end
  local live = 0
  for k = 0, 675 do
    live = live + item(from + k)
  end
  return live
end

local function labelScore(kind, n)
  local name = kind .. "_many"
  if n < 3 then
    name = kind .. "_" .. n
  end
  if name == "coin_many" then
    return 3
  elseif name == "coin_1" then
    return 1
  end
  return 0
end

local function labels(n)
  local hits = 0
  for i = 0, n - 1 do
    hits = hits + labelScore("coin", i % 5)
  end
  return hits
end

local function roomCode(name)
  if name == "hall" then
    return 1
  elseif name == "cellar" then
    return 2
  elseif name == "attic" then
    return 3
  elseif name == "garden" then
    return 4
  elseif name == "tower" then
    return 5
  end
  return 0
end

local function roomCodes(n)
  local s = 0
  local name = ""
  for i = 0, n - 1 do
    local k = i % 6
    if k == 0 then
      name = "hall"
    elseif k == 1 then
      name = "tower"
    elseif k == 2 then
      name = "garden"
    elseif k == 3 then
      name = "cellar"
    elseif k == 4 then
      name = "attic"
    else
      name = "cave"
    end
    s = s + roomCode(name)
  end
  return s
end

local function binaryScore(v)
  local text = ""
  while v > 0 do
    if v % 2 == 1 then
      text = "1" .. text
    else
      text = "0" .. text
    end
    v = v // 2
  end
  if text == "101010" then
    return 5
  elseif text ~= "" then
    return 1
  end
  return 0
end

local function binaryMatches(n)
  local hits = 0
  for i = 0, n - 1 do
    hits = hits + binaryScore(i % 64)
  end
  return hits
end

local word = ""

local function fizzWord(i)
  local three = i % 3
  local five = i % 5
  if three == 0 and five == 0 then
    word = "FizzBuzz"
    return 1
  elseif three == 0 then
    word = "Fizz"
    return 1
  elseif five == 0 then
    word = "Buzz"
    return 1
  end
  word = "n" .. i
  return 0
end

local function fizzCount(n)
  local s = 0
  for i = 1, n do
    fizzWord(i)
    if word == "FizzBuzz" then
      s = s + 4
    elseif word == "Fizz" then
      s = s + 1
    elseif word == "Buzz" then
      s = s + 2
    end
  end
  return s
end

local function hanoiMoves(disks, from, to, via)
  if disks == 0 then
    return 0
  end
  local moves = hanoiMoves(disks - 1, from, via, to)
  moves = moves + from * 3 + to
  return moves + hanoiMoves(disks - 1, via, to, from)
end

local function hanoi(n)
  return hanoiMoves(n, 1, 3, 2)
end

local function rangeSplit(lo, hi, step, acc, depth)
  if hi <= lo then
    return acc
  end
  if hi - lo <= step then
    local s = acc
    for i = lo, hi - 1 do
      s = s + i
    end
    return s
  end
  if depth > 30 then
    return acc + lo
  end
  local mid = lo + (hi - lo) // 2
  local left = rangeSplit(lo, mid, step, acc, depth + 1)
  return rangeSplit(mid, hi, step, left, depth + 1)
end

local function rangeSum(n)
  return rangeSplit(0, n, 4, 0, 0)
end

local function below(a, b)
  if a < b then
    return 1
  end
  return 0
end

local function above(a, b)
  if a > b then
    return 1
  end
  return 0
end

local function loopCondCalls(n)
  local s = 0
  local i = 0
  while below(i, n) == 1 do
    s = s + i // 3
    i = i + 1
  end
  local j = n
  while above(j, 1) == 1 do
    s = s + 1
    j = j - 2
  end
  return s
end

local seen, kept, dropped = 0, 0, 0

local function keep(v)
  seen = seen + 1
  if v > 50 then
    kept = kept + v
    return 1
  end
  dropped = dropped + 1
  return 0
end

local function drop(v)
  seen = seen + 1
  dropped = dropped + 2
  return 0
end

local function tally(n)
  seen, kept, dropped = 0, 0, 0
  for i = 0, n - 1 do
    local v = i % 100
    if v // 10 == 3 then
      drop(v)
    else
      keep(v)
    end
  end
  return seen + kept + dropped
end

local function stepsUntil(n)
  local steps = 0
  for r = 0, n - 1 do
    local a, b, c = 0, 200, 0
    while a < b and (c ~= 7 or b > 150) do
      a = a + 1
      b = b - 1
      if a % 5 == 0 then
        c = c + 1
      end
      if c > 9 then
        c = 0
      end
      steps = steps + 1
    end
  end
  return steps
end

local function deepExpr(n)
  local s = 0
  for i = 1, n do
    local a = i % 16
    local b = a * 3 + 1
    s = s + ((a + b) * (b - a) + (a * a - (b // 2) * (a // 3))) // ((a + 1) * 2 - 1)
  end
  return s
end

local function firstPair(target)
  for x = 1, 59 do
    for y = x, 59 do
      local v = x * x + y * y
      if v == target then
        return x * 100 + y
      end
      if v > target then
        break
      end
    end
  end
  return 0
end

local function pairSearch(n)
  local s = 0
  for i = 0, n - 1 do
    s = s + firstPair(i % 3000)
  end
  return s
end

local function min2(a, b)
  if a < b then
    return a
  end
  return b
end

local function max2(a, b)
  if a > b then
    return a
  end
  return b
end

local function clampCalls(n)
  local s = 0
  for i = 0, n - 1 do
    local j = i % 1000
    s = s + max2(min2(add1(j), 500), min2(add1(add1(j)) // 2, max2(3, j // 4)))
  end
  return s
end

local function lerp(a, b, t)
  return a + (b - a) * t
end

local function floatLerp(n)
  local x = 0.0
  local hits = 0
  for i = 0, n - 1 do
    x = lerp(x, 64.0, 0.25)
    if x > 60.0 then
      hits = hits + 1
      x = 0.0
    end
  end
  return hits
end

local function dist2(x1, y1, x2, y2)
  local dx = x2 - x1
  local dy = y2 - y1
  return dx * dx + dy * dy
end

local function insideCount(n)
  local hits = 0
  for i = 0, n - 1 do
    local gx = i % 32
    local gy = (i // 32) % 32
    local r = i % 200
    if dist2(gx, gy, 16.0, 16.0) < r then
      hits = hits + 1
    end
  end
  return hits
end

local function pairsSkip(n)
  local s = 0
  for i = 0, n - 1 do
    local r = i % 10
    if r ~= 7 then
      for j = 0, 9 do
        if j > r then
          break
        end
        if j % 3 ~= 1 then
          s = s + j
        end
      end
    end
  end
  return s
end

local function countdown(n)
  local s = 0
  for i = n, 1, -1 do
    for j = i, i + 7 do
      s = s + (j - i)
    end
  end
  return s
end

local r0, r1, r2, r3 = 0, 0, 0, 0

local function pushRing(v)
  r3 = r2
  r2 = r1
  r1 = r0
  r0 = v
  return r0 + r1 + r2 + r3
end

local function ring(n)
  r0, r1, r2, r3 = 0, 0, 0, 0
  local s = 0
  for i = 0, n - 1 do
    s = s + pushRing(i) // 4
  end
  return s
end

local function mixHash(n)
  local h, a, b, c, d = 7, 1, 2, 3, 4
  for i = 0, n - 1 do
    a = (a + i) % 251
    b = (b * 3 + a) % 509
    c = (c + a * b) % 1021
    d = (d + c) % 2039
    h = (h * 31 + d) % 65521
  end
  return h + a + b + c + d
end

local energy = 0.0
local empties, fulls = 0, 0

local function charge(amount)
  energy = energy + amount
  if energy > 100.0 then
    energy = 100.0
    fulls = fulls + 1
  end
  return 0
end

local function drain(amount)
  energy = energy - amount
  if energy < 0.0 then
    energy = 0.0
    empties = empties + 1
    return 1
  end
  return 0
end

local function battery(n)
  energy = 50.0
  empties, fulls = 0, 0
  for i = 0, n - 1 do
    if i % 400 < 200 then
      if i % 4 == 0 then
        drain(2.25)
      else
        charge(1.5)
      end
    else
      drain(1.75)
    end
  end
  return empties * 1000 + fulls
end

entries = {
  bubbleSort = bubbleSort, sieve = sieve, matrixIndex = matrixIndex, life = life, labels = labels,
  roomCodes = roomCodes, binaryMatches = binaryMatches, fizzCount = fizzCount, hanoi = hanoi,
  rangeSum = rangeSum, loopCondCalls = loopCondCalls, tally = tally, stepsUntil = stepsUntil,
  deepExpr = deepExpr, pairSearch = pairSearch, clampCalls = clampCalls, floatLerp = floatLerp,
  insideCount = insideCount, pairsSkip = pairsSkip, countdown = countdown, ring = ring,
  mixHash = mixHash, battery = battery,
}
)";

struct Kest : script_lua::KestRuntime {
  Kest() : KestRuntime(kKestPrograms) {}
};
struct Lua : script_lua::LuaRuntime {
  Lua() : LuaRuntime(kLuaPrograms) {}
};

using script_lua::Row;
constexpr Row kRows[] = {
    {"HostBubbleSort", "bubbleSort", 300},    {"HostSieve", "sieve", 100000},
    {"MatrixIndex", "matrixIndex", 100},      {"HostLife", "life", 10},
    {"StringLabelCalls", "labels", 100000},   {"StringArgChain", "roomCodes", 100000},
    {"StringPrefixBuild", "binaryMatches", 30000}, {"StringReturns", "fizzCount", 100000},
    {"Hanoi4Params", "hanoi", 16},            {"RangeSplit5Params", "rangeSum", 200000},
    {"CallsInLoopConditions", "loopCondCalls", 200000}, {"GlobalCounters", "tally", 300000},
    {"CompoundWhile", "stepsUntil", 5000},    {"DeepParentheses", "deepExpr", 300000},
    {"NestedEarlyReturn", "pairSearch", 3000}, {"CallsAsArguments", "clampCalls", 100000},
    {"FloatCalls", "floatLerp", 300000},      {"FloatParams4", "insideCount", 200000},
    {"NestedBreakContinue", "pairsSkip", 200000}, {"CountdownFor", "countdown", 200000},
    {"GlobalRing", "ring", 100000},           {"ManyLocals", "mixHash", 300000},
    {"FloatGlobals", "battery", 300000},
};

[[maybe_unused]] const bool g_rowsRegistered = script_lua::RegisterRows<Kest, Lua>(kRows);

}  // namespace

BENCHMARK_MAIN();
