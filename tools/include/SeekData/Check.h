// "seekdata check": every kind of file the game reads is one row of a table {kind, matcher,
// check}. The first row whose matcher accepts the file's name reads the file with the game's
// own reader and describes what it found. A reader added to the game adds its row here.
#pragma once

#include <string>
#include <string_view>

struct CheckKind {
  const char* kind;
  // Takes the file's name (no folder) and answers whether this row reads it.
  bool (*matches)(std::string_view fileName);
  // Reads the file at path; true when the reader accepted it. found: what the reader found,
  // or the reason it refused the file.
  bool (*check)(const std::string& path, std::string* found);
};

// The row for a file name, or null when no reader of the game takes such a file.
const CheckKind* FindCheckKind(std::string_view fileName);

// Whether some reader of the game takes the file: by its name, or a compiled script by its
// first bytes.
bool IsGameFile(const std::string& path);

// Checks one file and returns its line (without the line break): "path: kind: found" or
// "path: kind: error: reason". *ok tells whether the reader accepted the file.
std::string CheckFile(const std::string& path, bool* ok);

// Whether the name ends in the extension (given in lower case), ASCII letters compared without
// case, as the game's file system does.
bool HasExtensionNoCase(std::string_view name, std::string_view extension);
