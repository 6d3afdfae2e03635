/*
 * Helpers for null-terminated narrow and wide strings. Most public functions are thin wrappers
 * around one template, so a change in a template reaches both character widths. Conversions map
 * one character to one character without decoding any encoding. Duplicates are allocated with
 * UTILS_ALLOC and belong to the caller, while the file name and extension functions return
 * pointers that must not be freed. Comparisons tell only equal from different and give no
 * ordering.
 */
#include "OrvaneUtils/UtilsString.h"

#include <climits>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <type_traits>

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

template <class C>
u32 StrLen(const C* s) {
  if (!s) return 0;
  u32 n = 0;
  while (s[n]) ++n;
  return n;
}

// Length of the first n characters, capped at the string's own length (n 0 = whole string),
// so a caller's n never makes a copy read past the terminator.
template <class C>
u32 CappedLen(const C* s, u32 n) {
  const u32 len = StrLen(s);
  return (n == 0 || n > len) ? len : n;
}

// Serves all four duplicate functions. Null gives null, but an empty string gives an allocated
// empty string. Going through the unsigned type stops sign extension: byte 0xE9 becomes 0x00E9,
// not 0xFFE9. In the other direction 0x0141 becomes 0x41.
template <class To, class From>
To* DupConvert(const From* s, u32 n) {
  if (!s) return nullptr;
  const u32 len = CappedLen(s, n);
  To* out = static_cast<To*>(UTILS_ALLOC((len + 1) * sizeof(To)));
  if (!out) return nullptr;
  for (u32 i = 0; i < len; ++i) {
    // Narrow to wide zero-extends; wide to narrow keeps the low byte.
    out[i] = static_cast<To>(static_cast<std::make_unsigned_t<From>>(s[i]));
  }
  out[len] = 0;
  return out;
}

// Shortens the string in place and returns the cut position, or null with the string untouched
// when the character is absent. Cutting "a/b/c" at '/' leaves "a/b", and the result plus one
// points at "c".
template <class C>
C* CutAtLast(C* s, C c) {
  if (!s) return nullptr;
  C* last = nullptr;
  for (C* p = s; *p; ++p) {
    if (*p == c) last = p;
  }
  if (last) *last = 0;
  return last;
}

// Points into the given path, just after its last separator of either kind; a path ending in a
// separator gives an empty name.
template <class C>
const C* FileName(const C* path) {
  if (!path) return nullptr;
  const C* name = path;
  for (const C* p = path; *p; ++p) {
    if (*p == C('\\') || *p == C('/')) name = p + 1;
  }
  return name;
}

template <class C>
i32 StrEqual(const C* a, const C* b) {
  // Covers two null pointers as well, so the next line sees at most one null.
  if (a == b) return 0;
  if (!a || !b) return -1;
  while (*a && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b ? 0 : -1;
}

// A second call restores the text as long as no character has all its bits set, because such a
// character turns into a terminator.
template <class C>
void Invert(C* s) {
  if (!s) return;
  for (; *s; ++s) *s = static_cast<C>(~*s);
}

// Replacing with 0 splits the string: the scan steps past each terminator it writes, so "a,b,c"
// becomes three strings and returns 2.
template <class C>
u32 ReplaceChar(C* s, C from, C to) {
  if (!s || from == 0) return 0;
  u32 n = 0;
  for (; *s; ++s) {
    if (*s == from) {
      *s = to;
      ++n;
    }
  }
  return n;
}

template <class C>
u32 CountChar(const C* s, C c) {
  if (!s || c == 0) return 0;
  u32 n = 0;
  for (; *s; ++s) n += (*s == c);
  return n;
}

// Cuts the text to fit and terminates it: capacity 4 turns "hello" into "hel". A null source gives
// an empty string.
template <class To, class From>
void CopyConvert(To* dst, u32 capacity, const From* src) {
  if (!dst || capacity == 0) return;
  u32 i = 0;
  if (src) {
    for (; src[i] && i + 1 < capacity; ++i) {
      dst[i] = static_cast<To>(static_cast<std::make_unsigned_t<From>>(src[i]));
    }
  }
  dst[i] = 0;
}

wchar AsciiLower(wchar c) { return (c >= u'A' && c <= u'Z') ? static_cast<wchar>(c + 32) : c; }

bool IsBlank(u32 c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

u32 UtilsStrLenA(const char* s) { return StrLen(s); }
u32 UtilsStrLenW(const wchar* s) { return StrLen(s); }

wchar* UtilsStrDupW(const wchar* s, u32 n) { return DupConvert<wchar>(s, n); }
char* UtilsStrDupA(const char* s, u32 n) { return DupConvert<char>(s, n); }
wchar* UtilsStrDupAtoW(const char* s, u32 n) { return DupConvert<wchar>(s, n); }
char* UtilsStrDupWtoA(const wchar* s, u32 n) { return DupConvert<char>(s, n); }

wchar* UtilsStrCutAtLastW(wchar* s, wchar c) { return CutAtLast(s, c); }
char* UtilsStrCutAtLastA(char* s, char c) { return CutAtLast(s, c); }

const wchar* UtilsGetFileExtensionW(const wchar* path) {
  static const wchar kEmpty[1] = {0};
  if (!path) return kEmpty;
  const wchar* dot = nullptr;
  for (const wchar* p = path; *p; ++p) {
    // A separator discards dots seen in folder names, so "a.b/c" has no extension, while
    // "x.tar.gz" gives ".gz" with its dot.
    if (*p == u'.') dot = p;
    else if (*p == u'\\' || *p == u'/') dot = nullptr;
  }
  return dot ? dot : kEmpty;
}

const wchar* UtilsGetFileNameW(const wchar* path) { return FileName(path); }
const char* UtilsGetFileNameA(const char* path) { return FileName(path); }

i32 UtilsStrEqualW(const wchar* a, const wchar* b) { return StrEqual(a, b); }
i32 UtilsStrEqualA(const char* a, const char* b) { return StrEqual(a, b); }

// Equal as soon as either string runs out, so "ab" matches "abcd" in both argument orders and an
// empty string matches any non-null one.
i32 UtilsStrPrefixEqualA(const char* a, const char* b) {
  if (!a || !b) return (a == b) ? 0 : -1;
  for (; *a && *b; ++a, ++b) {
    if (*a != *b) return -1;
  }
  return 0;
}

i32 UtilsStrEqualNoCaseW(const wchar* a, const wchar* b) {
  if (!a || !b) return (a == b) ? ERR_OK : ERR_FAILED;
  for (; *a && *b; ++a, ++b) {
    if (AsciiLower(*a) != AsciiLower(*b)) return ERR_FAILED;
  }
  // The loop stops at the shorter string; only two that end together are equal.
  return (*a == 0 && *b == 0) ? ERR_OK : ERR_FAILED;
}

void UtilsStrInvertW(wchar* s) { Invert(s); }
void UtilsStrInvertA(char* s) { Invert(s); }

u32 UtilsStrReplaceCharW(wchar* s, wchar from, wchar to) { return ReplaceChar(s, from, to); }
u32 UtilsStrReplaceCharA(char* s, char from, char to) { return ReplaceChar(s, from, to); }
u32 UtilsStrCountCharW(const wchar* s, wchar c) { return CountChar(s, c); }
u32 UtilsStrCountCharA(const char* s, char c) { return CountChar(s, c); }

bool UtilsStrIsIntegerW(const wchar* s) {
  if (!s || !*s) return false;
  for (; *s; ++s) {
    if (!(*s == u'-' || *s == u'+' || (*s >= u'0' && *s <= u'9'))) return false;
  }
  return true;
}

bool UtilsStrIsIdentifierA(const char* s) {
  if (!s || !*s) return false;
  for (; *s; ++s) {
    const char c = *s;
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// This overload and the next have no real bound: the destination must hold the source's length
// plus a terminator.
void UtilsStrCopyWtoA(const wchar* src, char* dst) { CopyConvert(dst, UINT32_MAX, src); }
void UtilsStrCopyAtoW(const char* src, wchar* dst) { CopyConvert(dst, UINT32_MAX, src); }
void UtilsStrCopyW(wchar* dst, u32 capacity, const wchar* src) { CopyConvert(dst, capacity, src); }
void UtilsStrCopyA(char* dst, u32 capacity, const char* src) { CopyConvert(dst, capacity, src); }
void UtilsStrCopyWtoA(const wchar* src, char* dst, u32 capacity) { CopyConvert(dst, capacity, src); }
void UtilsStrCopyAtoW(const char* src, wchar* dst, u32 capacity) { CopyConvert(dst, capacity, src); }

i32 UtilsStrToLongW(const wchar* s) {
  if (!s) return 0;
  while (IsBlank(*s)) ++s;
  bool negative = false;
  if (*s == u'-' || *s == u'+') negative = (*s++ == u'-');
  // Accumulate the magnitude in 64 bits and stop growing once past the 32-bit range, so any
  // number of digits saturates instead of wrapping.
  const i64 limit = negative ? -static_cast<i64>(INT32_MIN) : INT32_MAX;
  i64 value = 0;
  // For "99999999999" the value passes the limit at the tenth digit, the remaining digit is
  // skipped, and the result becomes 2147483647. Parsing stops at the first non-digit, so "-42abc"
  // gives -42.
  for (; *s >= u'0' && *s <= u'9'; ++s) {
    if (value <= limit) value = value * 10 + (*s - u'0');
  }
  if (value > limit) value = limit;
  return static_cast<i32>(negative ? -value : value);
}

f64 UtilsStrToDoubleA(const char* s) {
  if (!s) return 0.0;
  // A C locale of our own: the process locale may use another decimal separator.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  // Text after the number is ignored, and a string without a number gives 0.
  return strtod_l(s, nullptr, cLocale);
}
