// Script programs of further shapes against Lua 5.4, written apart from the rows of
// ScriptBench.cpp: sorts, a sieve and a board game through host functions, index arithmetic in
// nested loops, strings passed to and returned from calls, recursion of four and five
// parameters, calls in loop conditions, counters in globals set by several functions, compound
// loop conditions, deep parentheses, returns from inside nested loops, calls as arguments of
// calls, float calls and float globals. A second set, written apart again: game state in
// globals changed by small functions, searches of the host's list that leave early, strings
// handed to calls, calls as whole loop conditions and in else-if chains, a chain of five calls,
// integers scaled into a float total, nested whiles of several exits, a long straight body,
// recursion that works on its locals after its calls, a flood fill and noughts and crosses on
// the host's list, dice from a generator in a global, a ten-way dispatch, a call of six
// parameters, a bisection in a call, guard clauses, a float clock in a global, a bouncing ball
// in float locals, a getter of no parameters as a loop's condition, a callee's own digit loop
// and a greeting joined into a string global. Later: duels of blows from a function of
// three, a clock ticked by nested ifs, an integer root found by a halving recursion of three
// parameters, savings grown by a float call, a game's frames updating timers and spawning
// through a nested call on globals, a recursion 200 calls deep. Each pair of rows (Kest_<row>, Lua_<row>) runs
// the same work, checked by its answer first; compare their times.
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

// An inventory kept in globals, changed by small functions: coins turn into gems, keys open
// doors, two gems and an open door open a chest.
var coins = 0;
var keys = 0;
var gems = 0;
var score = 0;
var doorsOpened = 0;
var chestsOpened = 0;
var bonus = 0;

function pickCoin(value)
{
    coins = coins + 1;
    score = score + value;
    if (coins > 20)
    {
        coins = coins - 20;
        gems++;
        score = score + 50;
    }
    return coins;
}

function pickKey()
{
    keys++;
    return keys;
}

function tryDoor()
{
    if (keys > 0)
    {
        keys--;
        doorsOpened = doorsOpened + 1;
        score = score + 10;
        return 1;
    }
    score = score - 1;
    return 0;
}

function tryChest()
{
    if ((gems >= 2) && (doorsOpened > 0))
    {
        gems = gems - 2;
        chestsOpened++;
        bonus = bonus + (chestsOpened * 3);
        return 1;
    }
    return 0;
}

function inventory(n)
{
    coins = 0;
    keys = 0;
    gems = 0;
    score = 0;
    doorsOpened = 0;
    chestsOpened = 0;
    bonus = 0;
    for (var i = 0; i < n; i++)
    {
        var k = i - ((i / 8) * 8);
        if (k < 5)
        {
            pickCoin(k + 1);
        }
        else if (k == 5)
        {
            if (((i / 8) - (((i / 8) / 3) * 3)) == 0)
            {
                pickKey();
            }
        }
        else if (k == 6)
        {
            tryDoor();
        }
        else
        {
            tryChest();
        }
    }
    return score + (bonus * 7) + (chestsOpened * 100) + coins + keys + gems;
}

// A host-held list searched from the front, the search returning from inside its loop.
function findItem(value, count)
{
    for (var i = 0; i < count; i++)
    {
        if (item(i) == value)
        {
            return i + 1;
        }
    }
    return 0;
}

function hostSearch(n)
{
    fill(300);
    var found = 0;
    var misses = 0;
    for (var q = 0; q < n; q++)
    {
        var want = item((q * 7) - (((q * 7) / 300) * 300));
        if ((q - ((q / 4) * 4)) == 3)
        {
            want = 100001;
        }
        var at = findItem(want, 300);
        if (at == 0)
        {
            misses++;
        }
        else
        {
            found = found + at;
        }
    }
    return found + (misses * 1000);
}

// The host's list scanned by a while whose condition calls the host.
function firstAbove(limit, count)
{
    var i = 0;
    while ((i < count) && (item(i) <= limit))
    {
        i++;
    }
    return i;
}

function scanAbove(n)
{
    fill(500);
    var s = 0;
    for (var q = 0; q < n; q++)
    {
        s = s + firstAbove(99000 + (q - ((q / 1000) * 1000)), 500);
    }
    return s;
}

// A verb and a noun, both strings, handed to a function that answers by nested else-if chains.
function react(verb, noun)
{
    if (verb == "look")
    {
        if (noun == "door")
        {
            return 1;
        }
        else if (noun == "lamp")
        {
            return 2;
        }
        return 3;
    }
    else if (verb == "take")
    {
        if (noun == "key")
        {
            return 10;
        }
        else if (noun == verb)
        {
            return 0;
        }
        return 4;
    }
    else if (verb == "use")
    {
        if ((noun == "key") || (noun == "lamp"))
        {
            return 20;
        }
        return 5;
    }
    return 6;
}

function adventure(n)
{
    var verb = "look";
    var noun = "door";
    var s = 0;
    for (var i = 0; i < n; i++)
    {
        var v = i - ((i / 4) * 4);
        var w = (i / 4) - (((i / 4) / 5) * 5);
        if (v == 0)
        {
            verb = "look";
        }
        else if (v == 1)
        {
            verb = "take";
        }
        else if (v == 2)
        {
            verb = "use";
        }
        else
        {
            verb = "walk";
        }
        if (w == 0)
        {
            noun = "door";
        }
        else if (w == 1)
        {
            noun = "key";
        }
        else if (w == 2)
        {
            noun = "lamp";
        }
        else if (w == 3)
        {
            noun = "take";
        }
        else
        {
            noun = "rope";
        }
        s = s + react(verb, noun);
    }
    return s;
}

// A cursor in globals: a while whose whole condition is a call, and a for whose bound is one.
var cursor = 0;
var cursorEnd = 0;

function hasMore()
{
    if (cursor < cursorEnd)
    {
        return 1;
    }
    return 0;
}

function nextValue()
{
    cursor++;
    return (cursor * 3) - (((cursor * 3) / 11) * 11);
}

function limitFor(r)
{
    return 5 + (r - ((r / 4) * 4));
}

function cursorWalk(n)
{
    var s = 0;
    for (var r = 0; r < n; r++)
    {
        cursor = r;
        cursorEnd = r + 6;
        while (hasMore())
        {
            s = s + nextValue();
        }
        for (var j = 0; j < limitFor(r); j++)
        {
            s = s + j;
        }
    }
    return s;
}

// A chain of five calls of two and three parameters, none recursive.
function stepE(a, b)
{
    return (a * 5) + b;
}

function stepD(a, b, c)
{
    var t = stepE(a + c, b);
    if (t > 1000)
    {
        t = t - 1000;
    }
    return t;
}

function stepC(a, b)
{
    return stepD(b, a, 3) + 1;
}

function stepB(a, b, c)
{
    var u = stepC(a, c);
    return u + (b / 2);
}

function stepA(a, b)
{
    return stepB(a, b, a + b) - b;
}

function chainDeep(n)
{
    var s = 0;
    for (var i = 0; i < n; i++)
    {
        s = s + stepA(i - ((i / 300) * 300), 7);
    }
    return s;
}

// Integers scaled by a float into a float total, both compared against limits.
function mixedTotals(n)
{
    var total = 0.0;
    var count = 0;
    var over = 0;
    var scale = 0.5;
    for (var i = 0; i < n; i++)
    {
        var k = i - ((i / 50) * 50);
        total = total + (k * scale);
        count = count + k;
        if (total > 500.0)
        {
            total = total - 500.0;
            over++;
        }
        if (count > 10000)
        {
            count = count - 10000;
            scale = scale + 0.25;
            if (scale > 2.0)
            {
                scale = 0.5;
            }
        }
    }
    return (over * 100000) + count;
}

// Two while loops, nested, left by a break, by either of two returns or by their conditions.
function hunt(seed)
{
    var x = seed;
    var rounds = 0;
    while (rounds < 40)
    {
        var y = 0;
        while (y < 30)
        {
            x = (x * 5) + 3;
            x = x - ((x / 1009) * 1009);
            if (x == 0)
            {
                return rounds * 100;
            }
            if (x < 10)
            {
                break;
            }
            if ((x > 1000) && (y > 20))
            {
                return (rounds * 100) + y;
            }
            y++;
        }
        if (y < 3)
        {
            break;
        }
        rounds++;
    }
    return rounds + x;
}

function huntAll(n)
{
    var s = 0;
    for (var i = 0; i < n; i++)
    {
        s = s + hunt(i);
    }
    return s;
}

// A long straight loop body, each temporary computed from earlier ones.
function blend(n)
{
    var s = 0;
    for (var i = 0; i < n; i++)
    {
        var a = i - ((i / 97) * 97);
        var b = a + 3;
        var c = b * 2;
        var d = c - a;
        var e = d + (b * 3);
        var f = e / 3;
        var g = f + a;
        var h = g * 2;
        var p = h - c;
        var q = p + d;
        var r = q / 2;
        var t = r + e;
        var u = t - f;
        var v = u + g;
        var w = v / 4;
        var x = w + h;
        var y = x - b;
        var z = y + (w * 2);
        s = s + (z - ((z / 1000) * 1000));
    }
    return s;
}

// A mutual recursion whose locals are worked on after each of its two calls.
function walkA(n, w)
{
    if (n < 2)
    {
        return w + n;
    }
    var a = walkB(n - 1, w + 1);
    var b = a * 3;
    b = b - ((b / 7) * 7);
    var c = walkB(n - 2, b);
    a = a + c;
    if (a > 100000)
    {
        a = a - 100000;
    }
    var k = 0;
    while (k < b)
    {
        a = a + 1;
        k++;
    }
    return a;
}

function walkB(n, w)
{
    if (n < 2)
    {
        return w + n;
    }
    var a = walkA(n - 1, w + 1);
    var b = a * 3;
    b = b - ((b / 7) * 7);
    var c = walkA(n - 2, b);
    a = a + c;
    if (a > 100000)
    {
        a = a - 100000;
    }
    var k = 0;
    while (k < b)
    {
        a = a + 1;
        k++;
    }
    return a;
}

function walkTree(n)
{
    return walkA(n, 0);
}

// An else-if chain whose every condition is a call of one to three parameters.
function multipleOf(v, m)
{
    if ((v - ((v / m) * m)) == 0)
    {
        return 1;
    }
    return 0;
}

function between(v, lo, hi)
{
    if ((v >= lo) && (v <= hi))
    {
        return 1;
    }
    return 0;
}

function lastDigit(v)
{
    return v - ((v / 10) * 10);
}

function classify(n)
{
    var s = 0;
    for (var i = 0; i < n; i++)
    {
        if (multipleOf(i, 15) == 1)
        {
            s = s + 15;
        }
        else if (multipleOf(i, 5) == 1)
        {
            s = s + 5;
        }
        else if (between(i - ((i / 100) * 100), 20, 39) == 1)
        {
            s = s + 2;
        }
        else if (lastDigit(i) == 7)
        {
            s = s + 7;
        }
        else if (multipleOf(i, 3) == 1)
        {
            s = s + 3;
        }
        else
        {
            s++;
        }
    }
    return s;
}

// A round played while global counters allow: turns, lives and energy read in loop conditions.
var lives = 0;
var turns = 0;
var energyLeft = 0;
var maxTurns = 0;
var actions = 0;

function hit(turn)
{
    if ((turn - ((turn / 6) * 6)) == 5)
    {
        lives--;
    }
    return lives;
}

function playRound(seed)
{
    lives = 3 + (seed - ((seed / 3) * 3));
    turns = 0;
    energyLeft = 0;
    maxTurns = 20 + (seed - ((seed / 7) * 7));
    while ((turns < maxTurns) && (lives > 0))
    {
        turns++;
        energyLeft = energyLeft + 4;
        while (energyLeft >= 3)
        {
            energyLeft = energyLeft - 3;
            actions++;
        }
        hit(turns + seed);
    }
    return (turns * 10) + lives;
}

function playRounds(n)
{
    actions = 0;
    var s = 0;
    for (var i = 0; i < n; i++)
    {
        s = s + playRound(i);
    }
    return s + actions;
}

// A flood fill over a 30 by 30 grid held by the host, its queue in the host's list too.
function floodWall(x, y)
{
    if ((x == 0) || (y == 0) || (x == 29) || (y == 29))
    {
        return 1;
    }
    var m = (x * 7) + (y * 13);
    if ((m - ((m / 11) * 11)) == 0)
    {
        return 1;
    }
    return 0;
}

function floodVisit(at, tail)
{
    if (item(at) == 0)
    {
        setItem(at, 2);
        setItem(1000 + tail, at);
        return tail + 1;
    }
    return tail;
}

function flood(n)
{
    var reached = 0;
    for (var r = 0; r < n; r++)
    {
        zero(2000);
        for (var y = 0; y < 30; y++)
        {
            for (var x = 0; x < 30; x++)
            {
                if (floodWall(x, y) == 1)
                {
                    setItem((y * 30) + x, 1);
                }
            }
        }
        var head = 0;
        var tail = floodVisit((15 * 30) + 14, 0);
        while (head < tail)
        {
            var at = item(1000 + head);
            head++;
            tail = floodVisit(at - 1, tail);
            tail = floodVisit(at + 1, tail);
            tail = floodVisit(at - 30, tail);
            tail = floodVisit(at + 30, tail);
        }
        reached = reached + tail;
    }
    return reached;
}

// Two players on a board of ladders and snakes, moved by a generator of dice in a global.
var seedValue = 1;

function roll(sides)
{
    seedValue = (seedValue * 1103515245) + 12345;
    var r = seedValue / 65536;
    return (r - ((r / sides) * sides)) + 1;
}

function jump(at)
{
    if (at == 3)
    {
        return 22;
    }
    else if (at == 5)
    {
        return 8;
    }
    else if (at == 11)
    {
        return 26;
    }
    else if (at == 20)
    {
        return 29;
    }
    else if (at == 17)
    {
        return 4;
    }
    else if (at == 19)
    {
        return 7;
    }
    else if (at == 27)
    {
        return 1;
    }
    else if (at == 21)
    {
        return 9;
    }
    return at;
}

function diceGame(n)
{
    seedValue = 1;
    var wins = 0;
    var moves = 0;
    for (var g = 0; g < n; g++)
    {
        var a = 0;
        var b = 0;
        var done = 0;
        while (done == 0)
        {
            a = jump(a + roll(6));
            moves++;
            if (a >= 30)
            {
                wins++;
                done = 1;
            }
            else
            {
                b = jump(b + roll(6));
                moves++;
                if (b >= 30)
                {
                    done = 1;
                }
            }
        }
    }
    return (wins * 100000) + moves;
}

// Noughts and crosses on the host's list: random moves, the lines checked after each.
function lineOwner(a, b, c)
{
    var v = item(a);
    if ((v != 0) && (item(b) == v) && (item(c) == v))
    {
        return v;
    }
    return 0;
}

function winner()
{
    var w = lineOwner(0, 1, 2);
    if (w == 0)
    {
        w = lineOwner(3, 4, 5);
    }
    if (w == 0)
    {
        w = lineOwner(6, 7, 8);
    }
    if (w == 0)
    {
        w = lineOwner(0, 3, 6);
    }
    if (w == 0)
    {
        w = lineOwner(1, 4, 7);
    }
    if (w == 0)
    {
        w = lineOwner(2, 5, 8);
    }
    if (w == 0)
    {
        w = lineOwner(0, 4, 8);
    }
    if (w == 0)
    {
        w = lineOwner(2, 4, 6);
    }
    return w;
}

function ticTacToe(n)
{
    var seed = 7;
    var xWins = 0;
    var oWins = 0;
    var draws = 0;
    for (var g = 0; g < n; g++)
    {
        zero(9);
        var player = 1;
        var placed = 0;
        var w = 0;
        while ((w == 0) && (placed < 9))
        {
            seed = (seed * 75) + 74;
            seed = seed - ((seed / 65537) * 65537);
            var at = seed - ((seed / 9) * 9);
            while (item(at) != 0)
            {
                at++;
                if (at == 9)
                {
                    at = 0;
                }
            }
            setItem(at, player);
            placed++;
            w = winner();
            player = 3 - player;
        }
        if (w == 1)
        {
            xWins++;
        }
        else if (w == 2)
        {
            oWins++;
        }
        else
        {
            draws++;
        }
    }
    return (xWins * 1000000) + (oWins * 1000) + draws;
}

// Events dispatched by a ten-way else-if chain to handlers that update globals.
var doors = 0;
var lamps = 0;
var steps = 0;
var gold = 0;

function onDoor(a)
{
    doors = doors + a;
    return 1;
}

function onLamp(a)
{
    lamps = lamps + 1;
    if (lamps > 50)
    {
        lamps = 0;
    }
    return 2;
}

function onStep(a, b)
{
    steps = steps + (a * b);
    return 3;
}

function onGold(a)
{
    gold = gold + (a / 2);
    return 4;
}

function dispatch(ev, arg)
{
    if (ev == 0)
    {
        return onDoor(arg);
    }
    else if (ev == 1)
    {
        return onLamp(arg);
    }
    else if (ev == 2)
    {
        return onStep(arg, 2);
    }
    else if (ev == 3)
    {
        return onGold(arg);
    }
    else if (ev == 4)
    {
        return onStep(arg, 3);
    }
    else if (ev == 5)
    {
        return onDoor(1);
    }
    else if (ev == 6)
    {
        return onGold(arg + 10);
    }
    else if (ev == 7)
    {
        return 0;
    }
    else if (ev == 8)
    {
        return onLamp(0);
    }
    return onStep(1, arg);
}

function events(n)
{
    doors = 0;
    lamps = 0;
    steps = 0;
    gold = 0;
    var s = 0;
    for (var i = 0; i < n; i++)
    {
        var e = (i * 7) + (i / 10);
        s = s + dispatch(e - ((e / 10) * 10), i - ((i / 32) * 32));
    }
    return s + doors + lamps + steps + gold;
}

// Rows of a triangle summed until the total hits a multiple of 97, left by a flag.
function triangle(n)
{
    var s = 0;
    for (var r = 0; r < n; r++)
    {
        var limit = 40 + (r - ((r / 13) * 13));
        var going = 1;
        var i = 1;
        while ((going == 1) && (i < limit))
        {
            for (var j = 0; j < i; j++)
            {
                s = s + (i - j);
            }
            if ((s - ((s / 97) * 97)) == 0)
            {
                going = 0;
            }
            i++;
        }
    }
    return s;
}

// Two strings handed to a function that compares them with each other.
function sameName(a, b)
{
    if (a == b)
    {
        return 1;
    }
    return 0;
}

function matchSlots(n)
{
    var hits = 0;
    var want = "gem";
    var have = "coin";
    for (var i = 0; i < n; i++)
    {
        var k = i - ((i / 5) * 5);
        if (k == 0)
        {
            have = "coin";
        }
        else if (k == 1)
        {
            have = "gem";
        }
        else if (k == 2)
        {
            have = want;
        }
        else if (k == 3)
        {
            have = "key";
        }
        else
        {
            have = "gem";
        }
        if ((i - ((i / 50) * 50)) == 0)
        {
            if (want == "gem")
            {
                want = "key";
            }
            else
            {
                want = "gem";
            }
        }
        hits = hits + (sameName(have, want) * 2) + sameName(want, "key");
    }
    return hits;
}

// Clicks tested against three rectangles by a call of six parameters.
function inRect(x, y, w, h, px, py)
{
    if ((px >= x) && (px < (x + w)) && (py >= y) && (py < (y + h)))
    {
        return 1;
    }
    return 0;
}

function clicks(n)
{
    var hits = 0;
    for (var i = 0; i < n; i++)
    {
        var px = (i * 37) - (((i * 37) / 640) * 640);
        var py = (i * 53) - (((i * 53) / 480) * 480);
        if (inRect(100, 100, 200, 150, px, py) == 1)
        {
            hits = hits + 1;
        }
        else if (inRect(350, 50, 100, 300, px, py) == 1)
        {
            hits = hits + 2;
        }
        else if (inRect(0, 400, 640, 80, px, py) == 1)
        {
            hits = hits + 3;
        }
    }
    return hits;
}

var qHead = 0;
var qTail = 0;
var qServed = 0;

function arrive(k)
{
    qTail = qTail + k;
    return qTail;
}

function serve()
{
    if (qHead < qTail)
    {
        qHead++;
        qServed = qServed + 1;
        return 1;
    }
    return 0;
}

function queueSim(n)
{
    qHead = 0;
    qTail = 0;
    qServed = 0;
    for (var i = 0; i < n; i++)
    {
        if ((i - ((i / 3) * 3)) == 0)
        {
            arrive(2);
        }
        serve();
    }
    return qServed + (qTail - qHead);
}

function priceOf(kind, qty)
{
    var base = 0;
    if (kind == 0)
    {
        base = 3;
    }
    else if (kind == 1)
    {
        base = 7;
    }
    else if (kind == 2)
    {
        base = 11;
    }
    else
    {
        base = 2;
    }
    if (qty > 10)
    {
        return (base * qty) - qty;
    }
    return base * qty;
}

function shop(n)
{
    var total = 0;
    var k = 0;
    while (k < n)
    {
        var kind = k - ((k / 4) * 4);
        var qty = (k - ((k / 17) * 17)) + 1;
        total = total + priceOf(kind, qty);
        k = k + 1;
    }
    return total - ((total / 1000000) * 1000000);
}

var moodName = "";

function mood(points)
{
    if (points > 80)
    {
        moodName = "happy";
        return 2;
    }
    if (points > 40)
    {
        moodName = "calm";
        return 1;
    }
    moodName = "grumpy";
    return 0;
}

function moods(n)
{
    var happy = 0;
    var calm = 0;
    for (var i = 0; i < n; i++)
    {
        mood(i - ((i / 100) * 100));
        if (moodName == "happy")
        {
            happy++;
        }
        else if (moodName == "calm")
        {
            calm++;
        }
    }
    return (happy * 3) + calm;
}

// A square root by bisection in a called function, its loop a while with an if / else.
function isqrt(v)
{
    var lo = 0;
    var hi = v;
    while (lo < hi)
    {
        var mid = (lo + hi + 1) / 2;
        if ((mid * mid) <= v)
        {
            lo = mid;
        }
        else
        {
            hi = mid - 1;
        }
    }
    return lo;
}

function roots(n)
{
    var s = 0;
    for (var i = 1; i <= n; i++)
    {
        s = s + isqrt(i * 7);
    }
    return s;
}

// A string local set in an else-if chain, handed with a number to a function that answers by
// comparing it with literals.
function kindPoints(kind, level)
{
    if (kind == "coin")
    {
        return level;
    }
    else if (kind == "ruby")
    {
        return level * 5;
    }
    else if (kind == "map")
    {
        if (level > 3)
        {
            return 50;
        }
        return 20;
    }
    return 0;
}

function kindScores(n)
{
    var total = 0;
    var kind = "coin";
    for (var i = 0; i < n; i++)
    {
        var r = i - ((i / 7) * 7);
        if (r < 3)
        {
            kind = "coin";
        }
        else if (r < 5)
        {
            kind = "ruby";
        }
        else if (r == 5)
        {
            kind = "map";
        }
        else
        {
            kind = "dust";
        }
        total = total + kindPoints(kind, r);
    }
    return total;
}

// Guard clauses of five parameters, one of them an `||`.
function valid(a, b, c, d, e)
{
    if (a < 0)
    {
        return 0;
    }
    if ((b < a) || (b > 90))
    {
        return 0;
    }
    if ((c + d) > e)
    {
        return 0;
    }
    return a + b + c + d;
}

function guards(n)
{
    var s = 0;
    for (var i = 0; i < n; i++)
    {
        var a = (i - ((i / 11) * 11)) - 2;
        var b = i - ((i / 97) * 97);
        s = s + valid(a, b, i - ((i / 13) * 13), 4, 15);
    }
    return s;
}

// A float clock and an integer count in globals, kept by a called function.
var clock = 0.0;
var ticks = 0;

function advance(dt)
{
    clock = clock + dt;
    if (clock >= 1.0)
    {
        clock = clock - 1.0;
        ticks = ticks + 1;
    }
    return ticks;
}

function timer(n)
{
    clock = 0.0;
    ticks = 0;
    var last = 0;
    for (var i = 0; i < n; i++)
    {
        if ((i - ((i / 3) * 3)) == 0)
        {
            last = advance(0.25);
        }
        else
        {
            last = advance(0.125);
        }
    }
    return last;
}
// A ball dropped and bouncing, its height and speed floats, bounces counted.
function bounce(n)
{
    var y = 10.0;
    var v = 0.0;
    var bounces = 0;
    for (var i = 0; i < n; i++)
    {
        v = v - 0.5;
        y = y + (v * 0.1);
        if (y < 0.0)
        {
            y = 0.0 - y;
            v = (0.0 - v) * 0.9;
            bounces++;
            if (v < 0.5)
            {
                y = 10.0;
                v = 0.0;
            }
        }
    }
    return bounces;
}

// A stock in globals, taken while a getter says some is left.
var stock = 0;
var taken = 0;

function left()
{
    return stock;
}

function take(k)
{
    if (k > stock)
    {
        k = stock;
    }
    stock = stock - k;
    taken = taken + k;
    return k;
}

function restock(n)
{
    taken = 0;
    var rounds = 0;
    while (rounds < n)
    {
        stock = 20 + (rounds - ((rounds / 9) * 9));
        while (left() > 0)
        {
            take(3);
        }
        rounds++;
    }
    return taken;
}

// The digits of each number summed by a function of one parameter.
function digitSum(v)
{
    var s = 0;
    while (v > 0)
    {
        var q = v / 10;
        s = s + (v - (q * 10));
        v = q;
    }
    return s;
}

function digits(n)
{
    var total = 0;
    for (var i = 0; i < n; i++)
    {
        total = total + digitSum(i);
    }
    return total;
}

// A greeting built from a name into a global, compared with what was expected.
var greeting = "";

function greet(name, polite)
{
    if (polite == 1)
    {
        greeting = "Good day, " + name;
        return 2;
    }
    greeting = "Hi " + name;
    return 1;
}

function greetings(n)
{
    var good = 0;
    var name = "Ada";
    for (var i = 0; i < n; i++)
    {
        if ((i - ((i / 2) * 2)) == 0)
        {
            name = "Ada";
        }
        else
        {
            name = "Bo";
        }
        greet(name, i - ((i / 3) * 3));
        if (greeting == "Good day, Ada")
        {
            good++;
        }
        else if (greeting == "Hi Bo")
        {
            good = good + 2;
        }
    }
    return good;
}

// Two fighters trade blows until one falls; a blow's damage comes from a function of three.
function attack(power, armor, roll)
{
    var damage = power - armor;
    if (roll == 0)
    {
        damage = damage * 2;
    }
    if (damage < 1)
    {
        damage = 1;
    }
    return damage;
}

function duels(n)
{
    var wins = 0;
    for (var d = 0; d < n; d++)
    {
        var hero = 20;
        var foe = 25 + (d - ((d / 10) * 10));
        var turn = 0;
        while (hero > 0 && foe > 0)
        {
            var hit = attack(7, 3, turn - ((turn / 4) * 4));
            if (hit >= foe)
            {
                foe = 0;
            }
            else
            {
                foe = foe - hit;
                hit = attack(6, 4, turn - ((turn / 5) * 5));
                if (hit >= hero)
                {
                    hero = 0;
                }
                else
                {
                    hero = hero - hit;
                }
            }
            turn++;
        }
        if (hero > 0)
        {
            wins++;
        }
    }
    return wins;
}

// A wallClock ticked second by second.
function wallClock(n)
{
    var sec = 0;
    var min = 0;
    var hour = 0;
    var days = 0;
    for (var i = 0; i < n; i++)
    {
        sec++;
        if (sec == 60)
        {
            sec = 0;
            min++;
            if (min == 60)
            {
                min = 0;
                hour++;
                if (hour == 24)
                {
                    hour = 0;
                    days++;
                }
            }
        }
    }
    return (days * 100000) + (hour * 1000) + (min * 10) + sec;
}

// The integer square root found by a recursive halving of three parameters.
function findRoot(target, lo, hi)
{
    if (lo >= hi)
    {
        return lo;
    }
    var mid = (lo + hi) / 2;
    if ((mid * mid) < target)
    {
        return halve(target, mid + 1, hi);
    }
    return halve(target, lo, mid);
}

function halve(target, lo, hi)
{
    return findRoot(target, lo, hi);
}

function intRoots(n)
{
    var s = 0;
    for (var i = 1; i <= n; i++)
    {
        s = s + findRoot(i, 0, i);
    }
    return s;
}

// Savings doubled by yearly interest, the interest a function of two floats.
function interest(balance, rate)
{
    return balance * rate;
}

function savings(n)
{
    var years = 0;
    for (var i = 0; i < n; i++)
    {
        var balance = 100.0;
        var rate = 0.05;
        while (balance < 200.0)
        {
            balance = balance + interest(balance, rate);
            years++;
        }
    }
    return years;
}

// A game's frames: every frame updates the timers, now and then something spawns.
var frame = 0;
var lastSpawn = 0;
var spawned = 0;
var monsters = 0;

function spawn()
{
    spawned++;
    monsters = monsters + 1;
    return monsters;
}

function update()
{
    frame++;
    if ((frame - lastSpawn) >= 30)
    {
        spawn();
        lastSpawn = frame;
    }
    if (monsters > 5)
    {
        monsters = monsters - 2;
    }
    return frame;
}

function spawns(n)
{
    frame = 0;
    lastSpawn = 0;
    spawned = 0;
    monsters = 0;
    for (var i = 0; i < n; i++)
    {
        update();
    }
    return spawned + monsters;
}
// A recursion 200 calls deep, counted back up on the way out, 2,000 times.
function depthA(n)
{
    if (n == 0)
    {
        return 0;
    }
    return depthB(n - 1) + 1;
}

function depthB(n)
{
    if (n == 0)
    {
        return 0;
    }
    return depthA(n - 1) + 1;
}

function deepRecursion(n)
{
    var s = 0;
    for (var i = 0; i < n; i++)
    {
        s = s + depthA(200);
    }
    return s;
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

local coins, keys, gems, score = 0, 0, 0, 0
local doorsOpened, chestsOpened, bonus = 0, 0, 0

local function pickCoin(value)
  coins = coins + 1
  score = score + value
  if coins > 20 then
    coins = coins - 20
    gems = gems + 1
    score = score + 50
  end
  return coins
end

local function pickKey()
  keys = keys + 1
  return keys
end

local function tryDoor()
  if keys > 0 then
    keys = keys - 1
    doorsOpened = doorsOpened + 1
    score = score + 10
    return true
  end
  score = score - 1
  return false
end

local function tryChest()
  if gems >= 2 and doorsOpened > 0 then
    gems = gems - 2
    chestsOpened = chestsOpened + 1
    bonus = bonus + chestsOpened * 3
    return true
  end
  return false
end

local function inventory(n)
  coins, keys, gems, score = 0, 0, 0, 0
  doorsOpened, chestsOpened, bonus = 0, 0, 0
  for i = 0, n - 1 do
    local k = i % 8
    if k < 5 then
      pickCoin(k + 1)
    elseif k == 5 then
      if (i // 8) % 3 == 0 then
        pickKey()
      end
    elseif k == 6 then
      tryDoor()
    else
      tryChest()
    end
  end
  return score + bonus * 7 + chestsOpened * 100 + coins + keys + gems
end

local function findItem(value, count)
  for i = 0, count - 1 do
    if item(i) == value then
      return i + 1
    end
  end
  return 0
end

local function hostSearch(n)
  fill(300)
  local found, misses = 0, 0
  for q = 0, n - 1 do
    local want = item(q * 7 % 300)
    if q % 4 == 3 then
      want = 100001
    end
    local at = findItem(want, 300)
    if at == 0 then
      misses = misses + 1
    else
      found = found + at
    end
  end
  return found + misses * 1000
end

local function firstAbove(limit, count)
  local i = 0
  while i < count and item(i) <= limit do
    i = i + 1
  end
  return i
end

local function scanAbove(n)
  fill(500)
  local s = 0
  for q = 0, n - 1 do
    s = s + firstAbove(99000 + q % 1000, 500)
  end
  return s
end

local function react(verb, noun)
  if verb == "look" then
    if noun == "door" then
      return 1
    elseif noun == "lamp" then
      return 2
    end
    return 3
  elseif verb == "take" then
    if noun == "key" then
      return 10
    elseif noun == verb then
      return 0
    end
    return 4
  elseif verb == "use" then
    if noun == "key" or noun == "lamp" then
      return 20
    end
    return 5
  end
  return 6
end

local function adventure(n)
  local verb, noun = "look", "door"
  local s = 0
  for i = 0, n - 1 do
    local v = i % 4
    local w = (i // 4) % 5
    if v == 0 then
      verb = "look"
    elseif v == 1 then
      verb = "take"
    elseif v == 2 then
      verb = "use"
    else
      verb = "walk"
    end
    if w == 0 then
      noun = "door"
    elseif w == 1 then
      noun = "key"
    elseif w == 2 then
      noun = "lamp"
    elseif w == 3 then
      noun = "take"
    else
      noun = "rope"
    end
    s = s + react(verb, noun)
  end
  return s
end

local cursor, cursorEnd = 0, 0

local function hasMore()
  return cursor < cursorEnd
end

local function nextValue()
  cursor = cursor + 1
  return cursor * 3 % 11
end

local function limitFor(r)
  return 5 + r % 4
end

local function cursorWalk(n)
  local s = 0
  for r = 0, n - 1 do
    cursor = r
    cursorEnd = r + 6
    while hasMore() do
      s = s + nextValue()
    end
    local j = 0
    while j < limitFor(r) do
      s = s + j
      j = j + 1
    end
  end
  return s
end

local function stepE(a, b)
  return a * 5 + b
end

local function stepD(a, b, c)
  local t = stepE(a + c, b)
  if t > 1000 then
    t = t - 1000
  end
  return t
end

local function stepC(a, b)
  return stepD(b, a, 3) + 1
end

local function stepB(a, b, c)
  local u = stepC(a, c)
  return u + b // 2
end

local function stepA(a, b)
  return stepB(a, b, a + b) - b
end

local function chainDeep(n)
  local s = 0
  for i = 0, n - 1 do
    s = s + stepA(i % 300, 7)
  end
  return s
end

local function mixedTotals(n)
  local total, count, over, scale = 0.0, 0, 0, 0.5
  for i = 0, n - 1 do
    local k = i % 50
    total = total + k * scale
    count = count + k
    if total > 500.0 then
      total = total - 500.0
      over = over + 1
    end
    if count > 10000 then
      count = count - 10000
      scale = scale + 0.25
      if scale > 2.0 then
        scale = 0.5
      end
    end
  end
  return over * 100000 + count
end

local function hunt(seed)
  local x = seed
  local rounds = 0
  while rounds < 40 do
    local y = 0
    while y < 30 do
      x = (x * 5 + 3) % 1009
      if x == 0 then
        return rounds * 100
      end
      if x < 10 then
        break
      end
      if x > 1000 and y > 20 then
        return rounds * 100 + y
      end
      y = y + 1
    end
    if y < 3 then
      break
    end
    rounds = rounds + 1
  end
  return rounds + x
end

local function huntAll(n)
  local s = 0
  for i = 0, n - 1 do
    s = s + hunt(i)
  end
  return s
end

local function blend(n)
  local s = 0
  for i = 0, n - 1 do
    local a = i % 97
    local b = a + 3
    local c = b * 2
    local d = c - a
    local e = d + b * 3
    local f = e // 3
    local g = f + a
    local h = g * 2
    local p = h - c
    local q = p + d
    local r = q // 2
    local t = r + e
    local u = t - f
    local v = u + g
    local w = v // 4
    local x = w + h
    local y = x - b
    local z = y + w * 2
    s = s + z % 1000
  end
  return s
end

local function walk(n, w)
  if n < 2 then
    return w + n
  end
  local a = walk(n - 1, w + 1)
  local b = a * 3 % 7
  local c = walk(n - 2, b)
  a = a + c
  if a > 100000 then
    a = a - 100000
  end
  for _ = 1, b do
    a = a + 1
  end
  return a
end

local function walkTree(n)
  return walk(n, 0)
end

local function multipleOf(v, m)
  return v % m == 0
end

local function between(v, lo, hi)
  return v >= lo and v <= hi
end

local function lastDigit(v)
  return v % 10
end

local function classify(n)
  local s = 0
  for i = 0, n - 1 do
    if multipleOf(i, 15) then
      s = s + 15
    elseif multipleOf(i, 5) then
      s = s + 5
    elseif between(i % 100, 20, 39) then
      s = s + 2
    elseif lastDigit(i) == 7 then
      s = s + 7
    elseif multipleOf(i, 3) then
      s = s + 3
    else
      s = s + 1
    end
  end
  return s
end

local lives, turns, energyLeft, maxTurns, actions = 0, 0, 0, 0, 0

local function hit(turn)
  if turn % 6 == 5 then
    lives = lives - 1
  end
  return lives
end

local function playRound(seed)
  lives = 3 + seed % 3
  turns = 0
  energyLeft = 0
  maxTurns = 20 + seed % 7
  while turns < maxTurns and lives > 0 do
    turns = turns + 1
    energyLeft = energyLeft + 4
    while energyLeft >= 3 do
      energyLeft = energyLeft - 3
      actions = actions + 1
    end
    hit(turns + seed)
  end
  return turns * 10 + lives
end

local function playRounds(n)
  actions = 0
  local s = 0
  for i = 0, n - 1 do
    s = s + playRound(i)
  end
  return s + actions
end

local function floodWall(x, y)
  if x == 0 or y == 0 or x == 29 or y == 29 then
    return true
  end
  return (x * 7 + y * 13) % 11 == 0
end

local function floodVisit(at, tail)
  if item(at) == 0 then
    setItem(at, 2)
    setItem(1000 + tail, at)
    return tail + 1
  end
  return tail
end

local function flood(n)
  local reached = 0
  for _ = 1, n do
    zero(2000)
    for y = 0, 29 do
      for x = 0, 29 do
        if floodWall(x, y) then
          setItem(y * 30 + x, 1)
        end
      end
    end
    local head = 0
    local tail = floodVisit(15 * 30 + 14, 0)
    while head < tail do
      local at = item(1000 + head)
      head = head + 1
      tail = floodVisit(at - 1, tail)
      tail = floodVisit(at + 1, tail)
      tail = floodVisit(at - 30, tail)
      tail = floodVisit(at + 30, tail)
    end
    reached = reached + tail
  end
  return reached
end

local seedValue = 1

local function roll(sides)
  seedValue = (seedValue * 1103515245 + 12345) & 0xFFFFFFFF
  return (seedValue // 65536) % sides + 1
end

local function jump(at)
  if at == 3 then
    return 22
  elseif at == 5 then
    return 8
  elseif at == 11 then
    return 26
  elseif at == 20 then
    return 29
  elseif at == 17 then
    return 4
  elseif at == 19 then
    return 7
  elseif at == 27 then
    return 1
  elseif at == 21 then
    return 9
  end
  return at
end

local function diceGame(n)
  seedValue = 1
  local wins, moves = 0, 0
  for _ = 1, n do
    local a, b = 0, 0
    local done = false
    while not done do
      a = jump(a + roll(6))
      moves = moves + 1
      if a >= 30 then
        wins = wins + 1
        done = true
      else
        b = jump(b + roll(6))
        moves = moves + 1
        if b >= 30 then
          done = true
        end
      end
    end
  end
  return wins * 100000 + moves
end

local function lineOwner(a, b, c)
  -- (The script's && evaluates both of its sides: its three cells are all read here too.)
  local v, w, x = item(a), item(b), item(c)
  if v ~= 0 and w == v and x == v then
    return v
  end
  return 0
end

local function winner()
  local w = lineOwner(0, 1, 2)
  if w == 0 then w = lineOwner(3, 4, 5) end
  if w == 0 then w = lineOwner(6, 7, 8) end
  if w == 0 then w = lineOwner(0, 3, 6) end
  if w == 0 then w = lineOwner(1, 4, 7) end
  if w == 0 then w = lineOwner(2, 5, 8) end
  if w == 0 then w = lineOwner(0, 4, 8) end
  if w == 0 then w = lineOwner(2, 4, 6) end
  return w
end

local function ticTacToe(n)
  local seed = 7
  local xWins, oWins, draws = 0, 0, 0
  for _ = 1, n do
    zero(9)
    local player, placed, w = 1, 0, 0
    while w == 0 and placed < 9 do
      seed = (seed * 75 + 74) % 65537
      local at = seed % 9
      while item(at) ~= 0 do
        at = at + 1
        if at == 9 then
          at = 0
        end
      end
      setItem(at, player)
      placed = placed + 1
      w = winner()
      player = 3 - player
    end
    if w == 1 then
      xWins = xWins + 1
    elseif w == 2 then
      oWins = oWins + 1
    else
      draws = draws + 1
    end
  end
  return xWins * 1000000 + oWins * 1000 + draws
end

local doors, lamps, steps, gold = 0, 0, 0, 0

local function onDoor(a)
  doors = doors + a
  return 1
end

local function onLamp(a)
  lamps = lamps + 1
  if lamps > 50 then
    lamps = 0
  end
  return 2
end

local function onStep(a, b)
  steps = steps + a * b
  return 3
end

local function onGold(a)
  gold = gold + a // 2
  return 4
end

local function dispatch(ev, arg)
  if ev == 0 then
    return onDoor(arg)
  elseif ev == 1 then
    return onLamp(arg)
  elseif ev == 2 then
    return onStep(arg, 2)
  elseif ev == 3 then
    return onGold(arg)
  elseif ev == 4 then
    return onStep(arg, 3)
  elseif ev == 5 then
    return onDoor(1)
  elseif ev == 6 then
    return onGold(arg + 10)
  elseif ev == 7 then
    return 0
  elseif ev == 8 then
    return onLamp(0)
  end
  return onStep(1, arg)
end

local function events(n)
  doors, lamps, steps, gold = 0, 0, 0, 0
  local s = 0
  for i = 0, n - 1 do
    s = s + dispatch((i * 7 + i // 10) % 10, i % 32)
  end
  return s + doors + lamps + steps + gold
end

local function triangle(n)
  local s = 0
  for r = 0, n - 1 do
    local limit = 40 + r % 13
    local going = true
    local i = 1
    while going and i < limit do
      for j = 0, i - 1 do
        s = s + (i - j)
      end
      if s % 97 == 0 then
        going = false
      end
      i = i + 1
    end
  end
  return s
end

local function sameName(a, b)
  if a == b then
    return 1
  end
  return 0
end

local function matchSlots(n)
  local hits = 0
  local want, have = "gem", "coin"
  for i = 0, n - 1 do
    local k = i % 5
    if k == 0 then
      have = "coin"
    elseif k == 1 then
      have = "gem"
    elseif k == 2 then
      have = want
    elseif k == 3 then
      have = "key"
    else
      have = "gem"
    end
    if i % 50 == 0 then
      if want == "gem" then
        want = "key"
      else
        want = "gem"
      end
    end
    hits = hits + sameName(have, want) * 2 + sameName(want, "key")
  end
  return hits
end

local function inRect(x, y, w, h, px, py)
  return px >= x and px < x + w and py >= y and py < y + h
end

local function clicks(n)
  local hits = 0
  for i = 0, n - 1 do
    local px = i * 37 % 640
    local py = i * 53 % 480
    if inRect(100, 100, 200, 150, px, py) then
      hits = hits + 1
    elseif inRect(350, 50, 100, 300, px, py) then
      hits = hits + 2
    elseif inRect(0, 400, 640, 80, px, py) then
      hits = hits + 3
    end
  end
  return hits
end

local qHead, qTail, qServed = 0, 0, 0
local function arrive(k)
  qTail = qTail + k
  return qTail
end
local function serve()
  if qHead < qTail then
    qHead = qHead + 1
    qServed = qServed + 1
    return 1
  end
  return 0
end
local function queueSim(n)
  qHead, qTail, qServed = 0, 0, 0
  for i = 0, n - 1 do
    if i % 3 == 0 then arrive(2) end
    serve()
  end
  return qServed + (qTail - qHead)
end
local function priceOf(kind, qty)
  local base
  if kind == 0 then base = 3 elseif kind == 1 then base = 7 elseif kind == 2 then base = 11 else base = 2 end
  if qty > 10 then return base * qty - qty end
  return base * qty
end
local function shop(n)
  local total = 0
  local k = 0
  while k < n do
    local kind = k % 4
    local qty = k % 17 + 1
    total = total + priceOf(kind, qty)
    k = k + 1
  end
  return total % 1000000
end
local moodName = ""
local function mood(points)
  if points > 80 then moodName = "happy" return 2 end
  if points > 40 then moodName = "calm" return 1 end
  moodName = "grumpy"
  return 0
end
local function moods(n)
  local happy, calm = 0, 0
  for i = 0, n - 1 do
    mood(i % 100)
    local m = moodName
    if m == "happy" then happy = happy + 1 elseif m == "calm" then calm = calm + 1 end
  end
  return happy * 3 + calm
end
local function isqrt(v)
  local lo, hi = 0, v
  while lo < hi do
    local mid = (lo + hi + 1) // 2
    if mid * mid <= v then lo = mid else hi = mid - 1 end
  end
  return lo
end
local function roots(n)
  local s = 0
  for i = 1, n do s = s + isqrt(i * 7) end
  return s
end
local function kindPoints(kind, level)
  if kind == "coin" then return level
  elseif kind == "ruby" then return level * 5
  elseif kind == "map" then
    if level > 3 then return 50 end
    return 20
  end
  return 0
end
local function kindScores(n)
  local total, kind = 0, "coin"
  for i = 0, n - 1 do
    local r = i % 7
    if r < 3 then kind = "coin" elseif r < 5 then kind = "ruby" elseif r == 5 then kind = "map" else kind = "dust" end
    total = total + kindPoints(kind, r)
  end
  return total
end
local function valid(a, b, c, d, e)
  if a < 0 then return 0 end
  if b < a or b > 90 then return 0 end
  if c + d > e then return 0 end
  return a + b + c + d
end
local function guards(n)
  local s = 0
  for i = 0, n - 1 do
    local a = i % 11 - 2
    local b = i % 97
    s = s + valid(a, b, i % 13, 4, 15)
  end
  return s
end
local clock, ticks = 0.0, 0
local function advance(dt)
  clock = clock + dt
  if clock >= 1.0 then
    clock = clock - 1.0
    ticks = ticks + 1
  end
  return ticks
end
local function timer(n)
  clock, ticks = 0.0, 0
  local last = 0
  for i = 0, n - 1 do
    if i % 3 == 0 then last = advance(0.25) else last = advance(0.125) end
  end
  return last
end
local function bounce(n)
  local y, v, bounces = 10.0, 0.0, 0
  for i = 0, n - 1 do
    v = v - 0.5
    y = y + v * 0.1
    if y < 0.0 then
      y = -y
      v = -v * 0.9
      bounces = bounces + 1
      if v < 0.5 then y = 10.0; v = 0.0 end
    end
  end
  return bounces
end
local stock, taken = 0, 0
local function left() return stock end
local function take(k)
  if k > stock then k = stock end
  stock = stock - k
  taken = taken + k
  return k
end
local function restock(n)
  taken = 0
  local rounds = 0
  while rounds < n do
    stock = 20 + rounds % 9
    while left() > 0 do take(3) end
    rounds = rounds + 1
  end
  return taken
end
local function digitSum(v)
  local s = 0
  while v > 0 do
    local q = v // 10
    s = s + (v - q * 10)
    v = q
  end
  return s
end
local function digits(n)
  local total = 0
  for i = 0, n - 1 do total = total + digitSum(i) end
  return total
end
local greeting = ""
local function greet(name, polite)
  if polite == 1 then
    greeting = "Good day, " .. name
    return 2
  end
  greeting = "Hi " .. name
  return 1
end
local function greetings(n)
  local good, name = 0, "Ada"
  for i = 0, n - 1 do
    if i % 2 == 0 then name = "Ada" else name = "Bo" end
    greet(name, i % 3)
    if greeting == "Good day, Ada" then good = good + 1
    elseif greeting == "Hi Bo" then good = good + 2 end
  end
  return good
end
local function attack(power, armor, roll)
  local damage = power - armor
  if roll == 0 then damage = damage * 2 end
  if damage < 1 then damage = 1 end
  return damage
end
local function duels(n)
  local wins = 0
  for d = 0, n - 1 do
    local hero, foe, turn = 20, 25 + d % 10, 0
    while hero > 0 and foe > 0 do
      local hit = attack(7, 3, turn % 4)
      if hit >= foe then
        foe = 0
      else
        foe = foe - hit
        hit = attack(6, 4, turn % 5)
        if hit >= hero then hero = 0 else hero = hero - hit end
      end
      turn = turn + 1
    end
    if hero > 0 then wins = wins + 1 end
  end
  return wins
end
local function wallClock(n)
  local sec, min, hour, days = 0, 0, 0, 0
  for i = 0, n - 1 do
    sec = sec + 1
    if sec == 60 then
      sec = 0
      min = min + 1
      if min == 60 then
        min = 0
        hour = hour + 1
        if hour == 24 then hour = 0; days = days + 1 end
      end
    end
  end
  return days * 100000 + hour * 1000 + min * 10 + sec
end
local halve
local function findRoot(target, lo, hi)
  if lo >= hi then return lo end
  local mid = (lo + hi) // 2
  if mid * mid < target then return halve(target, mid + 1, hi) end
  return halve(target, lo, mid)
end
halve = function(target, lo, hi) return findRoot(target, lo, hi) end
local function intRoots(n)
  local s = 0
  for i = 1, n do s = s + findRoot(i, 0, i) end
  return s
end
local function interest(balance, rate) return balance * rate end
local function savings(n)
  local years = 0
  for i = 0, n - 1 do
    local balance, rate = 100.0, 0.05
    while balance < 200.0 do
      balance = balance + interest(balance, rate)
      years = years + 1
    end
  end
  return years
end
local frame, lastSpawn, spawned, monsters = 0, 0, 0, 0
local function spawn()
  spawned = spawned + 1
  monsters = monsters + 1
  return monsters
end
local function update()
  frame = frame + 1
  if frame - lastSpawn >= 30 then
    spawn()
    lastSpawn = frame
  end
  if monsters > 5 then monsters = monsters - 2 end
  return frame
end
local function spawns(n)
  frame, lastSpawn, spawned, monsters = 0, 0, 0, 0
  for i = 0, n - 1 do update() end
  return spawned + monsters
end

local function depth(n)
  if n == 0 then
    return 0
  end
  return depth(n - 1) + 1
end

local function deepRecursion(n)
  local s = 0
  for i = 1, n do
    s = s + depth(200)
  end
  return s
end

entries = {
  bubbleSort = bubbleSort, sieve = sieve, matrixIndex = matrixIndex, life = life, labels = labels,
  roomCodes = roomCodes, binaryMatches = binaryMatches, fizzCount = fizzCount, hanoi = hanoi,
  rangeSum = rangeSum, loopCondCalls = loopCondCalls, tally = tally, stepsUntil = stepsUntil,
  deepExpr = deepExpr, pairSearch = pairSearch, clampCalls = clampCalls, floatLerp = floatLerp,
  insideCount = insideCount, pairsSkip = pairsSkip, countdown = countdown, ring = ring,
  mixHash = mixHash, battery = battery, inventory = inventory, hostSearch = hostSearch,
  scanAbove = scanAbove, adventure = adventure, cursorWalk = cursorWalk, chainDeep = chainDeep,
  mixedTotals = mixedTotals, huntAll = huntAll, blend = blend, walkTree = walkTree,
  classify = classify, playRounds = playRounds, flood = flood, diceGame = diceGame,
  ticTacToe = ticTacToe, events = events, triangle = triangle, matchSlots = matchSlots,
  clicks = clicks, queueSim = queueSim, shop = shop, moods = moods, roots = roots,
  kindScores = kindScores, guards = guards, timer = timer, bounce = bounce, restock = restock,
  digits = digits, greetings = greetings, duels = duels, wallClock = wallClock,
  intRoots = intRoots, savings = savings, spawns = spawns, deepRecursion = deepRecursion,
}
)";

// Binds the Kest script text to a type that needs no constructor arguments, so RegisterRows can be
// given the type alone. The script defines the row functions and their helpers, but calls fill,
// zero, item, setItem, sorted and add1 without defining them, so the host must supply those six.
// Every row function that uses globals or the host's list sets them up again before reading them:
// tally zeroes its three counters, flood calls zero(2000) for each round. A new row must do the
// same, or a repeated run would start from the last run's leftovers and return another answer.
struct Kest : script_lua::KestRuntime {
  // Hands over the whole script at once, so an edit to one function touches the source behind
  // every row. Remainders are spelled out and depend on integer division dropping the fraction:
  // for i = 13, i - ((i / 5) * 5) is 13 - 2 * 5 = 3. Recursion goes through pairs, and hanoiA and
  // hanoiB, rangeA and rangeB, walkA and walkB, and depthA and depthB must keep equal bodies apart
  // from the name they call. Changing one of a pair alone would alter the work on every other
  // level.
  Kest() : KestRuntime(kKestPrograms) {}
};
// Does the same for the Lua text, whose functions are all local to the chunk. Only the global
// table entries, filled at the very end, makes the row functions reachable from outside, so a new
// one must be added there under the name used in kRows. Lua allows 200 local variables in one
// function, and the top level of this chunk already declares about 175, counting functions and
// shared variables alike; further programs soon need a do block or a table. halve is declared
// before findRoot, because findRoot would otherwise look for a global of that name.
struct Lua : script_lua::LuaRuntime {
  // The Lua text has to return the same number as the script for the same argument. Lua's % and //
  // round down, so they are sure to match the spelled-out remainders only for values that are not
  // negative; guards takes its remainder first and subtracts 2 afterwards. roll masks its seed to
  // 32 bits because Lua integers have 64. From seed 1 the next seed is 1103527590, which divided
  // by 65536 gives 16838; its remainder by 6 is 2, so the first roll is 3 and jump sends that
  // player to 22.
  Lua() : LuaRuntime(kLuaPrograms) {}
};

using script_lua::Row;
// Each entry holds the row's name, the function to call, spelled the same in both programs, and
// the argument n. What n costs differs by function: bubbleSort makes up to 299 + 298 + ... + 1 =
// 44850 comparisons for 300, hanoi makes 65535 moves for 16 and twice as many with each further
// disk, and walkTree also grows exponentially. Some answers pack several counts into one number,
// which limits n: ticTacToe adds 1000000 per win of player 1, so 2148 such wins would pass the
// signed 32-bit range. As a worked answer, wallClock(1000000) is 11 days, 13:46:40, packed as
// 1113500.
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
    {"InventoryGlobals", "inventory", 100000}, {"HostSearchReturn", "hostSearch", 1000},
    {"HostCallInWhile", "scanAbove", 1000},   {"StringVerbNoun", "adventure", 30000},
    {"CallAsCondition", "cursorWalk", 10000}, {"CallChain5Deep", "chainDeep", 30000},
    {"FloatIntTotals", "mixedTotals", 200000}, {"NestedWhileExits", "huntAll", 2000},
    {"StraightTemps", "blend", 100000},       {"RecursionLocalsAfter", "walkTree", 22},
    {"ElseIfCallConditions", "classify", 50000}, {"GlobalsInConditions", "playRounds", 3000},
    {"HostFloodFill", "flood", 10},           {"DiceBoard", "diceGame", 2000},
    {"HostTicTacToe", "ticTacToe", 1000},     {"EventDispatch10", "events", 50000},
    {"TriangleFlagExit", "triangle", 1000},   {"StringParamsCompared", "matchSlots", 30000},
    {"HitTest6Params", "clicks", 50000},       {"QueueGlobals", "queueSim", 300000},
    {"ShopPrices", "shop", 300000},           {"MoodStrings", "moods", 200000},
    {"BisectRoots", "roots", 20000},          {"KindScores", "kindScores", 100000},
    {"GuardClauses5", "guards", 200000},      {"FloatTimer", "timer", 300000},
    {"BouncingBall", "bounce", 300000},       {"StockGetter", "restock", 20000},
    {"DigitSums", "digits", 100000},          {"GreetingJoin", "greetings", 50000},
    {"Duels", "duels", 5000},                 {"WallClock", "wallClock", 1000000},
    {"RootHalving3Params", "intRoots", 30000}, {"SavingsFloatCalls", "savings", 20000},
    {"SpawnTicks", "spawns", 300000}, {"DeepRecursion200", "deepRecursion", 2000},
};

// Exists for its initialiser, which runs before main, so the rows are already registered when the
// benchmark library starts looking for them. Nothing reads the value afterwards, hence
// maybe_unused to keep the compiler quiet. kRows is constexpr and therefore ready before this
// call, whatever the order of other initialisers. The template arguments name the Kest type first
// and the Lua type second; keep that order, since it is what ties each program text to its side of
// the pair.
[[maybe_unused]] const bool g_rowsRegistered = script_lua::RegisterRows<Kest, Lua>(kRows);

}  // namespace

// Expands to the program's main, so it has to stand outside the unnamed namespace above. It reads
// the library's command-line flags, then runs the registered benchmarks that the filter lets
// through; --benchmark_filter=HostSieve, for example, picks both halves of that pair, because the
// filter is a regular expression matched anywhere in the name.
BENCHMARK_MAIN();
