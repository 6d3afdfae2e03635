// The writer of a game object's element file "%s_object_%d.raw": header (version 478, view
// flags, memory size, name, element id range), one record per item, then the per-item value
// table, the rectangle table, the object's named positions, the chapter script flags and the
// sound names. Strings are a u32 byte count and the bytes, without terminator.
//
// WriteObjectFile writes exactly what the description holds, without checks, so that damaged
// fixtures are as easy to make as good ones; the counts come from the vector sizes unless an
// override is set.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SeekData/Bytes.h"
#include "SeekData/MeshWriter.h"

// A named row: the name is written after the coordinates in an item's position rows and
// before them in the object's position rows; an empty name is the unnamed row.
struct ObjectPositionRow {
  f32 x = 0, y = 0, z = 0;
  std::string name;
};

struct ObjectValueRow {
  f32 value = 0;
  std::string name;
};

struct ObjectAnimationRow {
  u32 startMode = 0;
  u8 flag = 0;
  f32 duration = 1.0f;
  u32 firstKey = 0;
  u32 lastKey = 0;
  std::string name;
};

struct ObjectRectRow {
  std::string name;
  u32 word = 0;
  f32 left = 0, top = 0, right = 0, bottom = 0;
};

struct ObjectEffectRecord {
  f32 period = 0.0f;  // seconds
  u8 lowAlpha = 0;
  u8 highAlpha = 255;
  f32 direction = 0.0f;  // degrees
};

// One item record, in the file's field order.
struct ObjectItemDesc {
  u8 flag = 0;
  u32 drawIndex = 0;
  u8 hidden = 0;
  u8 textureFlag = 0;
  u8 enabled = 1;
  u32 kind = 0;
  i32 parent = -1;
  u32 color = 0xFFFFFFFF;
  u32 effectKind = 0;
  ObjectEffectRecord effect;  // written when effectKind is not 0
  i32 id = -1;
  u32 textAlign = 0;
  i32 textBox = -1;
  i32 collisionRef = -1;
  i32 hitRect = -1;
  i32 highlightRef = -1;
  i32 obstructionRef = -1;
  i32 dragArea = -1;
  i32 word = -1;
  std::string name;
  std::vector<ObjectPositionRow> positions;
  std::vector<ObjectValueRow> rotations;
  std::vector<ObjectValueRow> scales;
  std::vector<ObjectAnimationRow> animations;
  u8 textureAnimMode = 0;
  std::vector<std::array<u32, 4>> subRects;
  std::array<f32, 4> design = {};  // left, top, right, bottom
  f32 width = 0, height = 0;
  f32 radius = 0;
  std::array<f32, 3> base = {};
  std::array<f32, 3> anchor = {};
  std::array<f32, 2> pivot = {};
  u32 word2 = 0;
  u8 textureAnimModeEnable = 0;
  u32 value = 0;  // the item's word of the value table
};

struct ObjectDescription {
  u32 version = 478;
  u8 alternateView = 0;
  u8 textureBias = 0;
  u32 memorySize = 0;
  std::string name;
  i32 minId = -1;
  i32 maxId = -1;
  std::vector<ObjectItemDesc> items;
  std::optional<u32> valueCount;  // written instead of the item count when set
  std::vector<ObjectRectRow> rects;
  std::vector<ObjectPositionRow> positions;
  std::vector<u8> chapters;
  std::vector<std::string> sounds;
};

// The element file of a description.
Bytes WriteObjectFile(const ObjectDescription& object);

// A render or collision mesh for an object: one entry per item, each a quad of the item's
// width and height centred on the origin (uv 0..1 from the top-left corner), with the item's
// texture when textures holds one for it (an empty name: none).
MeshDesc MakeItemMesh(const ObjectDescription& object, const std::vector<std::string>& textures = {});

// The text description read by "seekdata object" (ObjectTextSyntax says how it is written).
// false with *error ("line N: ...") on a line it cannot read.
bool ParseObjectText(std::string_view text, ObjectDescription* object, std::string* error);

// The syntax of the text description, for the usage text.
extern const char ObjectTextSyntax[];
