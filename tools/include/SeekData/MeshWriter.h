// Writers of the mesh data the game reads: ".3dx" mesh images (with modifier tables),
// modifier streams, item modifier files ("%s_object_%d.ani.raw") and Wavefront OBJ text.
//
// They write exactly what the description says, without checks, so that damaged fixtures can
// be built as easily as good ones (counts come from the vector sizes; patch the bytes with
// PokeU32 to make them lie).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "SeekData/Bytes.h"

// The bit pattern of a float, for key words and vertex fields given as u32.
u32 FloatWord(f32 value);

struct ModifierKeyDesc {
  f32 duration = 1.0f;
  // The key's value words after the duration: scale / alpha 1 float; colour 1 u32; position /
  // rotation 3 floats; vertex kinds triangles x 9 floats or triangles x 6 floats.
  std::vector<u32> words;
};

struct ModifierDesc {
  u32 version = 2;
  u32 targetEntry = 0;
  f32 step = 1.0f;
  std::vector<std::pair<u32, f32>> positions;  // {key, time}
  bool vertexKind = false;                     // kinds 5 and 6: the triangle count word is written
  u32 triangles = 0;
  std::vector<ModifierKeyDesc> keys;
};

// A small modifier of a kind (0 to 6): two keys of 10 and 20 units, positions {0, 0} and
// {1, 0}; values: scale 1 then 2; position (0, 0, 0) then (1, 2, 3); rotation (0, 0, 0) then
// (0, 0, 1.5); alpha 0 then 1; colour 0xFF000000 then 0xFF0000FF; vertex positions one
// triangle (0,0,0) (1,0,0) (0,1,0), then the same raised by 1 in z; texture coordinates one
// triangle (0,0) (1,0) (0,1), then (0.5,0.5) (1,0.5) (0.5,1).
ModifierDesc MakeSampleModifier(u32 kind);

// A modifier stream as Save writes it: key count, version, target entry, step, positions, then
// the kind part.
Bytes BuildModifierStream(const ModifierDesc& modifier);
// An item modifier file: u32 item count, then per item seven slots in kind order, each the
// u32 0 (none) or a modifier stream (whose key count is the slot's tag).
using ModifierSlots = std::array<std::optional<ModifierDesc>, 7>;
Bytes BuildModifierFile(const std::vector<ModifierSlots>& items);

struct MeshEntryDesc {
  // source entry, link, base vertex, vertex count, start index, index count, primitive count,
  // primitive kind, cull mode
  std::array<u32, 9> words = {0, 0xFFFFFFFF, 0, 0, 0, 0, 0, 1, 0};
  std::array<u32, 3> params = {};
  std::optional<std::string> name;
  std::optional<std::string> texture;
  u32 textureFlags = 0;
  u32 textureOptions = 0;
  std::array<f32, 17> material = {1, 1, 1, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 20};
  ModifierSlots modifiers;  // written when the mesh has a modifier table
};

struct MeshVertexDesc {
  std::array<f32, 3> position = {};
  std::array<f32, 3> normal = {};
  u32 diffuse = 0xFFFFFFFF;
  u32 specular = 0xFF000000;
  std::array<f32, 2> uv = {};
};

struct MeshDesc {
  u32 format = 64;  // 32 or 64: the string form (other values are written as given)
  u32 flags = 0;    // section flags (MESH_* of the engine)
  u32 indexType = 0;
  std::vector<MeshEntryDesc> entries;
  std::vector<MeshVertexDesc> vertices;
  std::vector<u32> indexes;
  // With flag 0x2000000: true writes the block marker 7 and every entry's seven slots; false
  // writes the block marker 0.
  bool modifierTable = false;
};

// The ".3dx" image of a description.
Bytes BuildMesh3dx(const MeshDesc& mesh);
// A grid of columns x rows quads in the plane y = 0, one triangle-list entry with every vertex
// section: (columns + 1) x (rows + 1) vertices, 6 x columns x rows 32-bit indexes.
MeshDesc MakeGridMesh(u32 columns, u32 rows);

// Wavefront OBJ text as the reader takes it: UTF-16LE, the project's first line, then the body
// (8-bit text, each byte one character; "\n" line ends are written as they are).
Bytes BuildObjText(std::string_view body);
// The same text without the first line (the body is the whole file).
Bytes EncodeUtf16Le(std::string_view text);
