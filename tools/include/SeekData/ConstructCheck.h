// "seekdata check" row for level constructions "%s_construct.raw", read with the game's own
// construction reader: the raw-file header, the identifier words, the chapters and the object
// table, every object created through the game's factory. The objects' own element files are
// checked as files of their own kind.
#pragma once

#include <string>
#include <string_view>

#include "OrvaneUtils/Types.h"

bool IsConstructFile(std::string_view fileName);
// found: the signature, identifier, chapters and objects, or the reader's refusal. The file's
// own signature is taken as the game's, so a construction of any game can be checked.
bool CheckConstructFile(const std::string& path, std::string* found);

// The signature stored in a raw file's header (u16 version, u32 length, the signature and its
// zero), when it can be the game's: it fits capacity bytes with its zero.
bool ReadRawSignature(const std::string& path, char* out, u32 capacity);
