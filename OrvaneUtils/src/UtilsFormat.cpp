/*
 * Expands printf-style formats against an array of typed arguments, for narrow and wide text
 * alike. FormatInto walks the format once: plain characters go straight to the sink, and a '%'
 * fills a Directive whose conversion letter picks the Put function that prints it. Arguments are
 * taken strictly in order through one ArgCursor, a '*' width or precision before the value itself.
 * Since an argument carries its own kind, length modifiers are skipped and an unsuitable kind
 * prints a fixed text instead of being misread. The two sinks share all of this code and differ
 * only in whether they can fill up.
 */
#include "OrvaneUtils/UtilsFormat.h"

#include <cstdio>
#include <string>
#include <type_traits>

namespace {

// ---- Output sinks ----------------------------------------------------------------------
// A sink takes UTF-16 code units; a narrow sink keeps the low byte of each.

template <class C>
struct BoundedSink {
  C* dest;
  u32 limit;  // characters that fit before the terminator
  u32 pos = 0;

  // Loops ask this to stop early, so a huge width costs no more than the room left in the buffer.
  bool Full() const { return pos >= limit; }
  void Put(u32 c) {
    // The limit is tested here too because some callers, such as the verbatim copy of an unknown
    // directive, put characters without asking Full() first.
    if (pos < limit) dest[pos++] = static_cast<C>(c);
  }
};

// Holds a reference, so the string must outlive the sink. It is never full; what bounds the
// padding here is the FORMAT_FIELD_MAX clamp on width and precision.
template <class C>
struct StringSink {
  std::basic_string<C>& out;

  static constexpr bool Full() { return false; }
  void Put(u32 c) { out.push_back(static_cast<C>(c)); }
};

// ---- One conversion --------------------------------------------------------------------

struct Directive {
  bool left = false;   // '-'
  bool plus = false;   // '+'
  bool space = false;  // ' '
  bool alt = false;    // '#'
  bool zero = false;   // '0'
  u32 width = 0;
  i32 precision = -1;  // -1 = none
  char conv = 0;
};

template <class Sink>
void PutRepeated(Sink& sink, u32 c, u32 n) {
  for (u32 i = 0; i < n && !sink.Full(); ++i) sink.Put(c);
}

template <class Sink>
void PutNarrow(Sink& sink, const char* s, u32 n) {
  // The cast through u8 stops sign extension: byte 0xE9 reaches a wide sink as 0x00E9, not 0xFFE9.
  for (u32 i = 0; i < n && !sink.Full(); ++i) sink.Put(static_cast<u8>(s[i]));
}

template <class Sink>
void PutWide(Sink& sink, const wchar* s, u32 n) {
  for (u32 i = 0; i < n && !sink.Full(); ++i) sink.Put(s[i]);
}

// Pads a field of `length` characters to the width; `body` writes the characters. Windows
// pads with zeros for the '0' flag on every conversion; integers clear it themselves.
template <class Sink, class Body>
void PutField(Sink& sink, const Directive& directive, u32 length, Body body) {
  // The comparison guards the unsigned subtraction: width 3 with length 5 would otherwise wrap to
  // about four billion.
  const u32 pad = directive.width > length ? directive.width - length : 0;
  if (!directive.left) PutRepeated(sink, directive.zero ? '0' : ' ', pad);
  body();
  // Padding on the right is made of blanks even with the '0' flag, since zeros there would read as
  // part of the text.
  if (directive.left) PutRepeated(sink, ' ', pad);
}

template <class Sink>
void PutNarrowText(Sink& sink, const Directive& directive, const char* s) {
  u32 n = 0;
  // The precision is tested before s[n] is read, so "%.4s" reads at most four characters and works
  // on text without a terminator.
  const u32 max = directive.precision < 0 ? UINT32_MAX : static_cast<u32>(directive.precision);
  while (n < max && s[n]) ++n;
  PutField(sink, directive, n, [&] { PutNarrow(sink, s, n); });
}

template <class Sink>
void PutWideText(Sink& sink, const Directive& directive, const wchar* s) {
  u32 n = 0;
  const u32 max = directive.precision < 0 ? UINT32_MAX : static_cast<u32>(directive.precision);
  while (n < max && s[n]) ++n;
  PutField(sink, directive, n, [&] { PutWide(sink, s, n); });
}

template <class Sink>
void PutMismatch(Sink& sink, const Directive& directive) {
  // Width and alignment still apply to the mismatch text, but the precision is dropped so that it
  // is not cut short, and the zero flag so that it is padded with blanks.
  Directive plain = directive;
  plain.precision = -1;
  plain.zero = false;
  PutNarrowText(sink, plain, FORMAT_MISMATCH_TEXT);
}

bool IsIntegerKind(FormatArg::Kind k) {
  using K = FormatArg::Kind;
  return k == K::Signed || k == K::Unsigned || k == K::WideChar || k == K::NarrowChar || k == K::Pointer;
}

// The value of an integer argument as a sign and a magnitude, as a signed conversion prints it.
void SignedValue(const FormatArg& a, bool* negative, u64* magnitude) {
  using K = FormatArg::Kind;
  // The negation is done in u64 because the lowest i64 has no positive counterpart: 0 - 2^63 gives
  // the magnitude 2^63, where negating a.i itself would overflow.
  if (a.kind == K::Signed || a.kind == K::NarrowChar) {
    *negative = a.i < 0;
    *magnitude = *negative ? 0 - static_cast<u64>(a.i) : static_cast<u64>(a.i);
  } else {
    *negative = false;
    *magnitude = a.kind == K::Pointer ? reinterpret_cast<uintptr_t>(a.p) : a.u;
  }
}

// The bits an unsigned conversion prints: a negative signed value in two's complement at the
// argument's own size.
u64 UnsignedValue(const FormatArg& a) {
  using K = FormatArg::Kind;
  if (a.kind == K::Pointer) return reinterpret_cast<uintptr_t>(a.p);
  if (a.kind == K::Signed || a.kind == K::NarrowChar) {
    const u64 bits = static_cast<u64>(a.i);
    // A 2-byte -1 is masked with 0xFFFF and prints as ffff, not as sixteen f's. Eight bytes skip
    // the mask because a shift by 64 is undefined.
    return a.bytes >= 8 ? bits : bits & ((u64{1} << (a.bytes * 8)) - 1);
  }
  return a.u;
}

// Lays an integer out as blanks, prefix, zeros and digits, with any left-aligned padding last. All
// lengths are worked out before anything is written, as the sink cannot go back. The directive is
// taken by value because 'p' rewrites it.
template <class Sink>
void PutInteger(Sink& sink, Directive directive, const FormatArg& a) {
  bool negative = false;
  u64 value = 0;
  u32 base = 10;
  bool upper = false;
  const bool isSigned = directive.conv == 'd' || directive.conv == 'i';
  if (isSigned) {
    SignedValue(a, &negative, &value);
  } else {
    value = UnsignedValue(a);
    if (directive.conv == 'o') base = 8;
    if (directive.conv == 'x' || directive.conv == 'X') base = 16;
    upper = directive.conv == 'X';
  }
  if (directive.conv == 'p') {
    // Windows prints a pointer as upper-case hexadecimal of the pointer's full width.
    base = 16;
    upper = true;
    // With 8-byte pointers 0x1A prints as 000000000000001A. Setting a precision also turns off
    // zero padding below, so a larger width is filled with blanks.
    directive.precision = static_cast<i32>(sizeof(void*) * 2);
    directive.alt = false;
  }

  // The longest case is a 64-bit value in octal, which takes 22 digits.
  char digits[24];
  u32 n = 0;
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  // Digits come out lowest first and are written backwards at the end. A value of 0 yields none;
  // the default precision of 1 then supplies the single '0', while "%.0d" of 0 prints nothing.
  for (u64 v = value; v != 0; v /= base) digits[n++] = set[v % base];

  const u32 precision = directive.precision < 0 ? 1 : static_cast<u32>(directive.precision);
  u32 zeros = precision > n ? precision - n : 0;
  // '#' makes octal start with a zero unless the precision has already added one: 8 gives the
  // digits 10 and prints as 010.
  if (directive.alt && base == 8 && zeros == 0 && (n == 0 || digits[n - 1] != '0')) zeros = 1;

  char prefix[2];
  u32 prefixLength = 0;
  if (isSigned) {
    // At most one sign character is used, and '+' wins over the blank flag.
    if (negative) prefix[prefixLength++] = '-';
    else if (directive.plus) prefix[prefixLength++] = '+';
    else if (directive.space) prefix[prefixLength++] = ' ';
  } else if (directive.alt && base == 16 && value != 0) {
    // Zero never gets here, so "%#x" of 0 prints a bare 0.
    prefix[prefixLength++] = '0';
    prefix[prefixLength++] = upper ? 'X' : 'x';
  }

  const u32 length = prefixLength + zeros + n;
  const u32 pad = directive.width > length ? directive.width - length : 0;
  // Zeros go after the prefix: "%05d" of -42 has length 3 and pad 2, giving -0042. An explicit
  // precision or '-' cancels this, so "%08.3d" of 5 is five blanks and 005.
  const bool padZeros = directive.zero && !directive.left && directive.precision < 0;
  if (!directive.left && !padZeros) PutRepeated(sink, ' ', pad);
  PutNarrow(sink, prefix, prefixLength);
  if (padZeros) PutRepeated(sink, '0', pad);
  PutRepeated(sink, '0', zeros);
  while (n > 0 && !sink.Full()) sink.Put(static_cast<u8>(digits[--n]));
  if (directive.left) PutRepeated(sink, ' ', pad);
}

// Floats go through the C runtime's own conversion (one number, no width: padding is done
// here so a large width never needs a large buffer). The process never changes its locale,
// so the decimal point is '.'.
template <class Sink>
void PutFloat(Sink& sink, const Directive& directive, f64 value) {
  // The longest format built here, with all three flags and the terminator, takes 8 characters.
  char format[16];
  u32 f = 0;
  format[f++] = '%';
  if (directive.plus) format[f++] = '+';
  if (directive.space) format[f++] = ' ';
  if (directive.alt) format[f++] = '#';
  format[f++] = '.';
  format[f++] = '*';
  format[f++] = directive.conv;
  format[f] = 0;
  // The precision is always passed through the '*', so a missing one becomes 6 for 'a' and 'A' as
  // well.
  const int precision = directive.precision < 0 ? 6 : directive.precision;

  char local[128];
  std::string large;
  const char* text = local;
  int length = std::snprintf(local, sizeof local, format, precision, value);
  if (length < 0) return;
  // snprintf returns the full length without the terminator, so 127 characters fit and 128 do not.
  // "%f" of 1e300 needs 308 and is converted a second time into a string of the exact size plus
  // one.
  if (static_cast<size_t>(length) >= sizeof local) {
    large.resize(static_cast<size_t>(length) + 1);
    std::snprintf(large.data(), large.size(), format, precision, value);
    text = large.data();
  }

  const u32 n = static_cast<u32>(length);
  const u32 pad = directive.width > n ? directive.width - n : 0;
  // Infinity minus itself and NaN minus itself are both NaN, which never equals 0, so these two
  // are padded with blanks even under the '0' flag.
  const bool finite = value - value == 0;
  if (directive.zero && !directive.left && finite) {
    // Zeros go between the sign and the digits.
    const u32 sign = (text[0] == '-' || text[0] == '+' || text[0] == ' ') ? 1 : 0;
    // "%08.2f" of -3.5 gives the text -3.50, so pad is 3 and the result is -0003.50.
    PutNarrow(sink, text, sign);
    PutRepeated(sink, '0', pad);
    PutNarrow(sink, text + sign, n - sign);
    return;
  }
  if (!directive.left) PutRepeated(sink, ' ', pad);
  PutNarrow(sink, text, n);
  if (directive.left) PutRepeated(sink, ' ', pad);
}

template <class Sink>
void PutChar(Sink& sink, const Directive& directive, const FormatArg* a) {
  using K = FormatArg::Kind;
  // A missing argument leaves 0, which is still written as a one-character field. In a bounded
  // buffer that zero ends the text for anyone reading it as a C string.
  u32 c = 0;
  if (a) {
    // A narrow character passes through u8 so that a negative char is not sign-extended; the
    // integer kinds are cut to 16 bits, one UTF-16 unit.
    if (a->kind == K::NarrowChar) c = static_cast<u8>(a->i);
    else if (a->kind == K::WideChar || a->kind == K::Unsigned) c = static_cast<u16>(a->u);
    else if (a->kind == K::Signed) c = static_cast<u16>(a->i);
    else return PutMismatch(sink, directive);
  }
  PutField(sink, directive, 1, [&] { sink.Put(c); });
}

template <class Sink>
void PutString(Sink& sink, const Directive& directive, const FormatArg* a) {
  using K = FormatArg::Kind;
  // The argument's kind, not 's' against 'S' or a length modifier, decides how the text is read,
  // so a narrow string works in a wide format and the reverse.
  if (a && a->kind == K::WideString && a->ws) return PutWideText(sink, directive, a->ws);
  if (a && a->kind == K::NarrowString && a->ns) return PutNarrowText(sink, directive, a->ns);
  const bool isNull = !a || (a->kind == K::WideString && !a->ws) || (a->kind == K::NarrowString && !a->ns) ||
                      (a->kind == K::Pointer && !a->p);
  // The precision applies here as well, so "%.3s" of a null string prints "(nu". A non-null
  // pointer is never followed as text; it goes to the mismatch below.
  if (isNull) return PutNarrowText(sink, directive, "(null)");
  PutMismatch(sink, directive);
}

// ---- The format walk -------------------------------------------------------------------

struct ArgCursor {
  const FormatArg* args;
  u32 count;
  u32 next = 0;

  // Past the end this returns null without moving, and callers then print a default: 0, 0.0, a
  // zero character or "(null)".
  const FormatArg* Take() { return next < count ? &args[next++] : nullptr; }
  // A '*' takes an integer argument; anything else counts as 0.
  i64 TakeInt() {
    const FormatArg* a = Take();
    if (!a || !IsIntegerKind(a->kind)) return 0;
    bool negative;
    u64 magnitude;
    SignedValue(*a, &negative, &magnitude);
    // Clamping before the sign is put back holds '*' values to the same ceiling that ReadNumber
    // puts on written digits.
    if (magnitude > FORMAT_FIELD_MAX) magnitude = FORMAT_FIELD_MAX;
    return negative ? -static_cast<i64>(magnitude) : static_cast<i64>(magnitude);
  }
};

// Reads decimal digits and leaves p on the first other character. The clamp sits inside the loop,
// so the rest of an overlong number is still consumed and not taken for the conversion. No digits
// read as 0, which makes "%.f" mean precision 0.
template <class C>
u32 ReadNumber(const C*& p) {
  u32 v = 0;
  for (; *p >= C('0') && *p <= C('9'); ++p) {
    v = v * 10 + static_cast<u32>(*p - C('0'));
    if (v > FORMAT_FIELD_MAX) v = FORMAT_FIELD_MAX;
  }
  return v;
}

template <class C>
void SkipLengthModifiers(const C*& p) {
  for (;;) {
    const C c = *p;
    if (c == C('h') || c == C('l') || c == C('L') || c == C('q') || c == C('j') || c == C('z') || c == C('t') ||
        c == C('w')) {
      ++p;
    } else if (c == C('I')) {
      ++p;
      // p[1] is read only after p[0] has matched a digit, so the lookahead cannot pass the
      // terminator. A lone 'I' is skipped on its own.
      if ((p[0] == C('6') && p[1] == C('4')) || (p[0] == C('3') && p[1] == C('2'))) p += 2;
    } else {
      return;
    }
  }
}

template <class C, class Sink>
void FormatInto(Sink& sink, const C* format, const FormatArg* args, u32 count) {
  if (!format) return;
  ArgCursor cursor{args, count};
  const C* p = format;
  while (*p && !sink.Full()) {
    if (*p != C('%')) {
      // The unsigned cast keeps a narrow byte above 0x7F from being sign-extended when it widens
      // to u32.
      sink.Put(static_cast<std::make_unsigned_t<C>>(*p++));
      continue;
    }
    // The start is kept so that an unknown or cut-off directive can be copied out whole.
    const C* start = p++;
    Directive directive;
    for (;; ++p) {
      if (*p == C('-')) directive.left = true;
      else if (*p == C('+')) directive.plus = true;
      else if (*p == C(' ')) directive.space = true;
      else if (*p == C('#')) directive.alt = true;
      else if (*p == C('0')) directive.zero = true;
      else break;
    }
    if (*p == C('*')) {
      ++p;
      const i64 w = cursor.TakeInt();
      // A negative '*' width means left alignment: -8 gives width 8 with the '-' flag set.
      if (w < 0) directive.left = true;
      directive.width = static_cast<u32>(w < 0 ? -w : w);
    } else {
      directive.width = ReadNumber(p);
    }
    if (*p == C('.')) {
      ++p;
      if (*p == C('*')) {
        ++p;
        const i64 prec = cursor.TakeInt();
        // A negative '*' precision counts as none given, unlike a 0.
        directive.precision = prec < 0 ? -1 : static_cast<i32>(prec);
      } else {
        directive.precision = static_cast<i32>(ReadNumber(p));
      }
    }
    SkipLengthModifiers(p);
    const C conv = *p;
    // This must come before the ++p below, which would step past the terminator.
    if (conv == 0) {
      // A directive cut short by the end of the format is copied as it stands.
      for (const C* q = start; q < p; ++q) sink.Put(static_cast<std::make_unsigned_t<C>>(*q));
      break;
    }
    ++p;
    // The narrowed copy is used only once the switch has matched the full character, so a wide
    // character whose low byte happens to be 'd' is still unknown.
    directive.conv = static_cast<char>(conv);
    switch (conv) {
      case C('%'):
        // Flags and width have no effect here, and no value argument is taken.
        sink.Put('%');
        break;
      case C('d'): case C('i'): case C('u'): case C('o'): case C('x'): case C('X'): case C('p'): {
        const FormatArg* a = cursor.Take();
        if (!a) {
          // A missing argument is printed as a signed 0, so width, flags and precision still shape
          // the field.
          FormatArg zero{};
          zero.kind = FormatArg::Kind::Signed;
          PutInteger(sink, directive, zero);
        } else if (IsIntegerKind(a->kind) || (conv == C('p') && a->kind != FormatArg::Kind::Float)) {
          // "%p" of a string prints its address.
          FormatArg v = *a;
          // Only 'p' lets a string through to this point; relabelling it makes UnsignedValue
          // return the address.
          if (v.kind == FormatArg::Kind::WideString || v.kind == FormatArg::Kind::NarrowString) {
            v.kind = FormatArg::Kind::Pointer;
          }
          PutInteger(sink, directive, v);
        } else {
          PutMismatch(sink, directive);
        }
        break;
      }
      case C('f'): case C('F'): case C('e'): case C('E'): case C('g'): case C('G'): case C('a'): case C('A'): {
        const FormatArg* a = cursor.Take();
        if (!a) {
          PutFloat(sink, directive, 0.0);
        } else if (a->kind == FormatArg::Kind::Float) {
          PutFloat(sink, directive, a->f);
        } else if (IsIntegerKind(a->kind) && a->kind != FormatArg::Kind::Pointer) {
          // Integers are accepted for float conversions, going through the magnitude so that the
          // full u64 range converts. Above 2^53 the result is rounded.
          bool negative;
          u64 magnitude;
          SignedValue(*a, &negative, &magnitude);
          const f64 v = static_cast<f64>(magnitude);
          PutFloat(sink, directive, negative ? -v : v);
        } else {
          PutMismatch(sink, directive);
        }
        break;
      }
      case C('c'): case C('C'):
        PutChar(sink, directive, cursor.Take());
        break;
      case C('s'): case C('S'):
        PutString(sink, directive, cursor.Take());
        break;
      default:
        // Unknown conversions, "%n" among them, write nothing through an argument.
        for (const C* q = start; q < p; ++q) sink.Put(static_cast<std::make_unsigned_t<C>>(*q));
        // The value argument was not taken, so the next directive gets it: "%y %d" with 7 prints
        // "%y 7".
        break;
    }
  }
}

template <class C>
u32 FormatBounded(C* dest, u32 capacity, const C* format, const FormatArg* args, u32 count) {
  // Capacity 0 must leave here, since capacity - 1 below would wrap to a huge limit.
  if (!dest || capacity == 0) return 0;
  BoundedSink<C> sink{dest, capacity - 1};
  FormatInto(sink, format, args, count);
  // The terminator always has its reserved place, and a null format yields an empty string. The
  // count returned is what was stored, not the length the full text would have had.
  dest[sink.pos] = 0;
  return sink.pos;
}

// The result may contain zero characters, from a "%c" without an argument for instance, so its
// size() is the true length.
template <class C>
std::basic_string<C> FormatToString(const C* format, const FormatArg* args, u32 count) {
  std::basic_string<C> out;
  StringSink<C> sink{out};
  FormatInto(sink, format, args, count);
  return out;
}

}  // namespace

u32 UtilsFormatArgs(wchar* dest, u32 capacity, const wchar* format, const FormatArg* args, u32 count) {
  return FormatBounded(dest, capacity, format, args, count);
}

u32 UtilsFormatArgs(char* dest, u32 capacity, const char* format, const FormatArg* args, u32 count) {
  return FormatBounded(dest, capacity, format, args, count);
}

std::u16string UtilsFormatArgsToString(const wchar* format, const FormatArg* args, u32 count) {
  return FormatToString(format, args, count);
}

std::string UtilsFormatArgsToString(const char* format, const FormatArg* args, u32 count) {
  return FormatToString(format, args, count);
}
