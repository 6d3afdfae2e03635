// The project's formatter: printf-style formats with the Windows conventions the system's
// format strings are written in. In a wide format "%s" takes a wide string and "%S" a narrow
// one; in a narrow format the reverse. "%hs" is always narrow and "%ls" always wide.
//
// It is bounded (it never writes past the capacity it is given and always terminates when the
// capacity is not 0) and type-safe: the arguments travel as tagged values, so a format that
// does not match its arguments prints a placeholder instead of reading the wrong thing.
// Supported: d i u x X o c C s S f F e E g G p %, flags - + space # 0, width and precision
// (also *), length modifiers h hh l ll I64 (accepted and ignored: the argument's own type
// decides). A missing argument prints "(null)" for strings and 0 for numbers; an argument of a
// kind the conversion cannot print (a string for "%d", a number for "%s") prints
// FORMAT_MISMATCH_TEXT. Integers print their own value: an unsigned argument of "%d" prints
// unsigned, a negative argument of "%x", "%o" or "%u" prints its two's complement at its own
// size. Floating conversions also take integers. Width and precision are capped at
// FORMAT_FIELD_MAX. Unknown conversions (including "%n") are copied to the output unchanged.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "OrvanePlatform/Text.h"
#include "OrvaneUtils/Types.h"

// Printed in place of an argument the conversion cannot print.
constexpr const char FORMAT_MISMATCH_TEXT[] = "(?)";
constexpr u32 FORMAT_FIELD_MAX = 65535;

struct FormatArg {
  // NarrowChar is a plain `char`: a number for "%d", a byte for "%c" and "%C".
  enum class Kind : u8 { Signed, Unsigned, Float, WideString, NarrowString, Pointer, WideChar, NarrowChar };
  Kind kind;
  u8 bytes;  // size of an integer argument, for the two's complement of "%x" and "%u"
  union {
    i64 i;
    u64 u;
    f64 f;
    const wchar* ws;
    const char* ns;
    const void* p;
  };
};

template <class T>
FormatArg MakeFormatArg(const T& v) {
  using D = std::decay_t<T>;
  FormatArg a;
  a.bytes = static_cast<u8>(sizeof(D) < 8 ? sizeof(D) : 8);
  if constexpr (std::is_same_v<D, char>) {
    a.kind = FormatArg::Kind::NarrowChar;
    a.i = static_cast<i64>(v);
  } else if constexpr (std::is_same_v<D, wchar>) {
    a.kind = FormatArg::Kind::WideChar;
    a.u = static_cast<u64>(v);
  } else if constexpr (std::is_same_v<D, bool>) {
    a.kind = FormatArg::Kind::Signed;
    a.i = v ? 1 : 0;
  } else if constexpr (std::is_enum_v<D>) {
    a.kind = FormatArg::Kind::Signed;
    a.i = static_cast<i64>(v);
  } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
    a.kind = FormatArg::Kind::Signed;
    a.i = static_cast<i64>(v);
  } else if constexpr (std::is_integral_v<D>) {
    a.kind = FormatArg::Kind::Unsigned;
    a.u = static_cast<u64>(v);
  } else if constexpr (std::is_floating_point_v<D>) {
    a.kind = FormatArg::Kind::Float;
    a.f = static_cast<f64>(v);
  } else if constexpr (std::is_same_v<D, const wchar*> || std::is_same_v<D, wchar*>) {
    a.kind = FormatArg::Kind::WideString;
    a.ws = v;
  } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*> ||
                       std::is_same_v<D, const u8*> || std::is_same_v<D, u8*>) {
    a.kind = FormatArg::Kind::NarrowString;
    a.ns = reinterpret_cast<const char*>(v);
  } else if constexpr (std::is_same_v<D, std::u16string>) {
    a.kind = FormatArg::Kind::WideString;
    a.ws = v.c_str();
  } else if constexpr (std::is_same_v<D, std::string>) {
    a.kind = FormatArg::Kind::NarrowString;
    a.ns = v.c_str();
  } else if constexpr (std::is_pointer_v<D> || std::is_null_pointer_v<D>) {
    a.kind = FormatArg::Kind::Pointer;
    a.p = v;
  } else {
    static_assert(sizeof(D) == 0, "type not supported by the formatter");
  }
  return a;
}

// Core formatters: write at most capacity - 1 characters and a terminator; return the number
// of characters written (without the terminator). Narrow output keeps the low byte of each
// wide character.
u32 UtilsFormatArgs(wchar* dest, u32 capacity, const wchar* format, const FormatArg* args, u32 count);
u32 UtilsFormatArgs(char* dest, u32 capacity, const char* format, const FormatArg* args, u32 count);
// Unbounded forms into an owning string.
std::u16string UtilsFormatArgsToString(const wchar* format, const FormatArg* args, u32 count);
std::string UtilsFormatArgsToString(const char* format, const FormatArg* args, u32 count);

// UtilsSprintf(dest, capacity, format, ...) -> characters written.
template <class... A>
i32 UtilsSprintf(wchar* dest, u32 capacity, const wchar* format, const A&... args) {
  const FormatArg packed[sizeof...(A) + 1] = {MakeFormatArg(args)...};
  return static_cast<i32>(UtilsFormatArgs(dest, capacity, format, packed, sizeof...(A)));
}
// The capacity is deduced for arrays: UtilsSprintf(m_szLastError, u"Missing file: %s", path).
template <size_t N, class... A>
i32 UtilsSprintf(wchar (&dest)[N], const wchar* format, const A&... args) {
  return UtilsSprintf(static_cast<wchar*>(dest), static_cast<u32>(N), format, args...);
}
template <class... A>
i32 UtilsSprintfA(char* dest, u32 capacity, const char* format, const A&... args) {
  const FormatArg packed[sizeof...(A) + 1] = {MakeFormatArg(args)...};
  return static_cast<i32>(UtilsFormatArgs(dest, capacity, format, packed, sizeof...(A)));
}
template <size_t N, class... A>
i32 UtilsSprintfA(char (&dest)[N], const char* format, const A&... args) {
  return UtilsSprintfA(static_cast<char*>(dest), static_cast<u32>(N), format, args...);
}
template <class... A>
std::u16string UtilsFormat(const wchar* format, const A&... args) {
  const FormatArg packed[sizeof...(A) + 1] = {MakeFormatArg(args)...};
  return UtilsFormatArgsToString(format, packed, sizeof...(A));
}
template <class... A>
std::string UtilsFormatA(const char* format, const A&... args) {
  const FormatArg packed[sizeof...(A) + 1] = {MakeFormatArg(args)...};
  return UtilsFormatArgsToString(format, packed, sizeof...(A));
}

// UTF-16 <-> UTF-8 at the OS boundary (log file, stderr, titles, paths), through the
// platform layer's converter (OrvanePlatform/Text.h states its rule for bad input).
inline std::string UtilsUtf16ToUtf8(std::u16string_view text) { return platform::Utf16ToUtf8(text); }
inline std::u16string UtilsUtf8ToUtf16(std::string_view text) { return platform::Utf8ToUtf16(text); }
