/*
 * Converts text between UTF-16 and UTF-8, where malformed input becomes U+FFFD instead of stopping
 * the conversion. Each direction decodes one code point at a time and hands it to an append helper
 * for the other encoding. The helpers check nothing, so the decoding loops must let no surrogate
 * or value past U+10FFFF through. The pointer overloads turn null into empty text and leave the
 * work to the view overloads.
 */
#include "OrvanePlatform/Text.h"

namespace platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    // Leaves at most 20 bits: the upper ten go into the high surrogate, the lower ten into the low
    // one.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 | (c >> 10));
    out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
  }
}

// What a lead byte announces: the continuation bytes it needs and the range its first
// continuation byte must fall in (narrower than 0x80-0xBF where that alone rules out
// overlong forms, surrogates and code points past U+10FFFF). needs < 0: never a lead byte.
struct Lead {
  int needs;
  unsigned char low, high;
};

Lead LeadOf(unsigned char b) {
  if (b < 0x80) return {0, 0, 0};
  if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
  if (b == 0xE0) return {2, 0xA0, 0xBF};
  if (b == 0xED) return {2, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF};
  if (b == 0xF0) return {3, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
  if (b == 0xF4) return {3, 0x80, 0x8F};
  // Left over are stray continuation bytes, C0 and C1, which could only spell overlong ASCII, and
  // F5 upwards, too large for Unicode.
  return {-1, 0, 0};
}

}  // namespace

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::string Utf16ToUtf8(const char16_t* text) {
  return text ? Utf16ToUtf8(std::u16string_view(text)) : std::string();
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Enough for any input, as no sequence yields more units than it has bytes.
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t i = 0;
  while (i < text.size()) {
    const Lead lead = LeadOf(s[i]);
    if (lead.needs < 0) {
      out += static_cast<char16_t>(kReplacement);
      ++i;
      continue;
    }
    // The mask keeps the lead's payload: 0x1F, 0x0F or 0x07 for one, two or three continuation
    // bytes.
    char32_t c = lead.needs == 0 ? s[i] : s[i] & (0x3F >> lead.needs);
    size_t next = i + 1;
    int taken = 0;
    for (; taken < lead.needs && next < text.size(); ++taken, ++next) {
      const unsigned char low = taken == 0 ? lead.low : 0x80, high = taken == 0 ? lead.high : 0xBF;
      if (s[next] < low || s[next] > high) break;
      c = (c << 6) | (s[next] & 0x3F);
    }
    if (taken < lead.needs) {
      out += static_cast<char16_t>(kReplacement);
    } else {
      AppendUtf16(out, c);
    }
    // After a break, next is the offending byte, which is read again as a lead: E2 82 41 gives one
    // U+FFFD, then "A".
    i = next;
  }
  return out;
}

std::u16string Utf8ToUtf16(const char* text) {
  return text ? Utf8ToUtf16(std::string_view(text)) : std::u16string();
}

}  // namespace platform
