// Wide (UTF-16) and narrow (8-bit) string functions used for names, paths and conversions.
// Duplicates are allocated with UtilsAlloc and freed by the caller with UtilsFree.
// Narrow to wide is zero extension (byte 0xE9 becomes U+00E9); wide to narrow keeps the low byte.
// A null string is accepted everywhere: it reads as empty (or gives null / "not equal" where the
// comment says so) and is never written to.
#pragma once

#include "OrvaneUtils/Types.h"

// Characters before the terminating zero; 0 for null.
u32 UtilsStrLenA(const char* s);
u32 UtilsStrLenW(const wchar* s);
// New string of the first n characters (n 0 = whole string; n is capped at the length);
// null when the allocation fails or s is null. The AtoW / WtoA forms convert as they copy.
wchar* UtilsStrDupW(const wchar* s, u32 n);
char* UtilsStrDupA(const char* s, u32 n);
wchar* UtilsStrDupAtoW(const char* s, u32 n);
char* UtilsStrDupWtoA(const wchar* s, u32 n);
// Finds the last c, replaces it by 0 and returns its position; null when absent.
wchar* UtilsStrCutAtLastW(wchar* s, wchar c);
char* UtilsStrCutAtLastA(char* s, char c);
// The extension with its dot when the last '.' follows the last '\\' and '/'; else "".
const wchar* UtilsGetFileExtensionW(const wchar* path);
// The part after the later of the last '\\' and '/'; the whole path without either; null for null.
const wchar* UtilsGetFileNameW(const wchar* path);
const char* UtilsGetFileNameA(const char* path);
// 0 when equal, -1 otherwise (no ordering); two nulls are equal, one null is not.
i32 UtilsStrEqualW(const wchar* a, const wchar* b);
i32 UtilsStrEqualA(const char* a, const char* b);
// 0 when one is a prefix of the other (also when a is empty), -1 at the first different byte.
i32 UtilsStrPrefixEqualA(const char* a, const char* b);
// 0 when equal with ASCII letters compared without case; ERR_FAILED otherwise.
i32 UtilsStrEqualNoCaseW(const wchar* a, const wchar* b);
// Bitwise complement of every character before the terminator, in place.
void UtilsStrInvertW(wchar* s);
void UtilsStrInvertA(char* s);
// Replaces every `from` by `to` in place; returns the number replaced.
u32 UtilsStrReplaceCharW(wchar* s, wchar from, wchar to);
u32 UtilsStrReplaceCharA(char* s, char from, char to);
// Occurrences of c before the terminator.
u32 UtilsStrCountCharW(const wchar* s, wchar c);
u32 UtilsStrCountCharA(const char* s, char c);
// Non-empty and only '-', '+' and '0'..'9'.
bool UtilsStrIsIntegerW(const wchar* s);
// Non-empty and only ASCII letters, digits and '_'.
bool UtilsStrIsIdentifierA(const char* s);
// Copies the low byte of each character, then a zero. The destination must hold the whole
// source; prefer the bounded forms below.
void UtilsStrCopyWtoA(const wchar* src, char* dst);
// Copies each byte zero-extended, then a zero.
void UtilsStrCopyAtoW(const char* src, wchar* dst);
// Bounded forms: write at most capacity - 1 characters and a zero (nothing when capacity is 0).
void UtilsStrCopyW(wchar* dst, u32 capacity, const wchar* src);
void UtilsStrCopyA(char* dst, u32 capacity, const char* src);
void UtilsStrCopyWtoA(const wchar* src, char* dst, u32 capacity);
void UtilsStrCopyAtoW(const char* src, wchar* dst, u32 capacity);
template <u32 N>
void UtilsStrCopyW(wchar (&dst)[N], const wchar* src) { UtilsStrCopyW(dst, N, src); }

// Integer conversion as the C runtime's wide string-to-long with a 32-bit long: leading blanks,
// one sign, decimal digits up to the first other character; saturates at INT32_MIN/INT32_MAX.
i32 UtilsStrToLongW(const wchar* s);
// Decimal conversion independent of the locale, accepting what atof accepts (leading blanks,
// sign, digits, '.', exponent, "inf"/"nan"), stopping at the first invalid character; 0.0 when
// nothing parses.
f64 UtilsStrToDoubleA(const char* s);
