// The parts of the generator's plain-text descriptions ("key = value" lines): trimming and the
// blank-separated words of a value.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

inline std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

inline std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    const size_t start = i;
    while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    if (i > start) words.emplace_back(s.substr(start, i - start));
  }
  return words;
}

// Walks the "key = value" lines of a description: a '#' starts a comment, blank lines are
// skipped. `each(key, value)` answers an error message, empty to go on; the first one comes
// back in *error as "line N: message", and the walk answers false.
template <class Each>
bool ForEachKeyValue(std::string_view text, std::string* error, Each each) {
  size_t lineNumber = 0;
  size_t at = 0;
  while (at <= text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const size_t equals = line.find('=');
    const std::string message = equals == std::string_view::npos
                                    ? std::string("expected 'key = value'")
                                    : each(std::string(Trim(line.substr(0, equals))), Trim(line.substr(equals + 1)));
    if (!message.empty()) {
      *error = "line " + std::to_string(lineNumber) + ": " + message;
      return false;
    }
  }
  return true;
}
