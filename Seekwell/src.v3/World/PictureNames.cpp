#include "World/PictureNames.h"

#include <string>

namespace {
// One "%d": optional sign, then digits; false when there are none or the value leaves i32.
bool ReadNameNumber(const std::string& text, size_t* at, i32* value) {
  size_t i = *at;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t first = i;
  i64 number = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    number = number * 10 + (text[i] - '0');
    if (number > 0x7FFFFFFF) return false;
  }
  if (i == first) return false;
  *value = static_cast<i32>(negative ? -number : number);
  *at = i;
  return true;
}
}  // namespace

PictureSize ParseSizeFromFileName(const wchar* name) {
  PictureSize absent;
  if (!name) return absent;
  std::string copy;
  for (const wchar* c = name; *c; ++c) copy.push_back(*c < 0x80 ? static_cast<char>(*c) : '?');
  size_t dot = copy.rfind('.');
  if (dot == std::string::npos) return absent;
  copy.resize(dot);
  // Language parts such as ".fr" stand between the size and the extension.
  while ((dot = copy.rfind('.')) != std::string::npos && copy.size() - dot <= 3) copy.resize(dot);
  size_t at = dot != std::string::npos ? dot : copy.rfind('_');
  if (at == std::string::npos) return absent;
  ++at;
  PictureSize size;
  if (!ReadNameNumber(copy, &at, &size.nWidth) || at >= copy.size() || copy[at++] != 'x' ||
      !ReadNameNumber(copy, &at, &size.nHeight))
    return absent;
  return size.Present() ? size : absent;
}
