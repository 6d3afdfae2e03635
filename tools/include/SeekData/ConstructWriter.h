// Writer of the level construction "%s_construct.raw", the file that lists every chapter and
// every game object (interfaces and levels) of a game. Little-endian, field after field:
//
//   u16 raw version (478), u32 signature length L (its zero included), L signature bytes,
//   u32 construction version (478), u32 construction identifier, u32 construction value,
//   u32 chapter count C, C x {u32 chapter id, u32 level object index},
//   u32 object count N, seven u32 object indices (start level, labels, popups, toolbox,
//   tutorial object, hint, click effects; 0xFFFFFFFF none),
//   N x {u32 type id, u32 object index, u32 construct id}.
//
// Every field is written as given, so tests can describe damaged files as well; the text
// description (ParseConstructText) only makes sound ones.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "SeekData/Bytes.h"

struct ConstructChapter {
  u32 id;
  u32 level;  // object index of the level the chapter opens
};

struct ConstructObject {
  u32 type;         // a type id of the object-type table (257 MENU ... 525 TUBING)
  u32 index;        // the object's index: its position in the object list
  u32 constructId;  // handed to the object's constructor
};

constexpr u32 CONSTRUCT_VERSION = 478;
constexpr u32 CONSTRUCT_NONE = 0xFFFFFFFF;

struct ConstructDescription {
  std::string signature = "Seekwell";  // the raw-file signature (the application name)
  u16 rawVersion = CONSTRUCT_VERSION;
  u32 version = CONSTRUCT_VERSION;
  u32 constructionId = 0;
  u32 constructValue = 0;
  std::vector<ConstructChapter> chapters;
  // start level, labels, popups, toolbox, tutorial object, hint, click effects
  u32 objectIndices[7] = {CONSTRUCT_NONE, CONSTRUCT_NONE, CONSTRUCT_NONE, CONSTRUCT_NONE,
                          CONSTRUCT_NONE, CONSTRUCT_NONE, CONSTRUCT_NONE};
  std::vector<ConstructObject> objects;
};

// The raw-file header that the game's raw files begin with: u16 version, u32 length of the
// signature with its zero, the signature and its zero.
void AppendRawHeader(Bytes& out, u16 version, std::string_view signature);

// The file's bytes.
Bytes WriteConstruction(const ConstructDescription& description);

// Parses the text description of "seekdata construct" (syntax in ConstructTextSyntax). false
// with a message naming the line when the text is not a sound construction.
bool ParseConstructText(std::string_view text, ConstructDescription* out, std::string* error);

// The syntax of the text description, for the usage text.
extern const char* const ConstructTextSyntax;
