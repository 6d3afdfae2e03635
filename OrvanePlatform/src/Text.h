// UTF-16 <-> UTF-8 conversion at the OS boundary (paths, titles, boxes, stderr).
// The layer sits below the utility library, so it carries its own small converter.
#pragma once

#include <string>

namespace platform {

// Converts null-terminated UTF-16 text to UTF-8. A lone surrogate becomes U+FFFD.
// Null text gives an empty string.
std::string Utf16ToUtf8(const char16_t* text);
std::string Utf16ToUtf8(const std::u16string& text);

// Converts UTF-8 text to UTF-16. Each byte of a malformed or overlong sequence becomes U+FFFD.
// Null text gives an empty string.
std::u16string Utf8ToUtf16(const char* text);

}  // namespace platform
