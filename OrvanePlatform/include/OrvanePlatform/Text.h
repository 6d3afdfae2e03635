// The project's one UTF-16 <-> UTF-8 converter, for text that crosses the OS boundary
// (paths, titles, boxes, stderr, the log file). The platform layer is the lowest layer, so
// it owns the converter; the utility library's UtilsUtf16ToUtf8 / UtilsUtf8ToUtf16 forward here.
//
// Bad input never stops a conversion; it becomes U+FFFD:
// - UTF-16: each unpaired surrogate unit (a high one not followed by a low one, or a lone
//   low one) becomes one U+FFFD.
// - UTF-8: each maximal invalid subpart becomes one U+FFFD, and reading resumes at the first
//   byte that cannot continue it. A subpart is a lead byte followed by as many continuation
//   bytes as could still start a valid sequence, so a sequence cut short gives one U+FFFD,
//   while a byte that never starts one (0x80-0xBF alone, 0xC0, 0xC1, 0xF5-0xFF), an overlong
//   form, an encoded surrogate and a code point past U+10FFFF give one U+FFFD per byte that
//   is not part of a valid prefix. This is the rule Unicode recommends, so other tools show
//   the same number of replacement characters for the same bytes.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string Utf16ToUtf8(std::u16string_view text);
// Null-terminated text; null gives an empty string.
std::string Utf16ToUtf8(const char16_t* text);

std::u16string Utf8ToUtf16(std::string_view text);
// Null-terminated text; null gives an empty string.
std::u16string Utf8ToUtf16(const char* text);

}  // namespace platform
