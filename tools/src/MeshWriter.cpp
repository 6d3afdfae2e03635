/*
 * Serializes mesh and modifier descriptions to bytes and builds small samples of both, along with
 * UTF-16 OBJ text. BuildMesh3dx writes counts, entries, vertices, indexes and modifiers in that
 * order, and mesh.flags decides which optional fields exist. BuildModifierStream supplies the body
 * of each modifier for both the mesh and the separate modifier file. The builders write a
 * description as it stands, without checking that its parts agree.
 */
#include "SeekData/MeshWriter.h"

#include <cstring>

#include "Orvane3D/3DObjectRaw.h"
#include "Orvane3D/WavefrontReader.h"

// Gives the bit pattern, not the rounded value: 1.0f becomes 0x3F800000. The copy avoids the
// undefined behaviour of reading a float through an integer pointer.
u32 FloatWord(f32 value) {
  u32 word;
  std::memcpy(&word, &value, 4);
  return word;
}

namespace {

void AppendF32(Bytes& out, f32 v) { AppendU32(out, FloatWord(v)); }

void AppendName(Bytes& out, u32 format, const std::optional<std::string>& name) {
  // Only MESH_FORMAT_32 writes a plain byte count and the bytes, with no terminator; there a
  // missing name and an empty one look the same, a 0.
  if (format != MESH_FORMAT_32) {
    AppendStringRecordA(out, name ? name->c_str() : nullptr, false);
    return;
  }
  AppendU32(out, name ? static_cast<u32>(name->size()) : 0);
  if (name) AppendBytes(out, name->data(), name->size());
}

}  // namespace

Bytes BuildModifierStream(const ModifierDesc& m) {
  Bytes out;
  AppendU32(out, static_cast<u32>(m.keys.size()));
  AppendU32(out, m.version);
  AppendU32(out, m.targetEntry);
  AppendF32(out, m.step);
  AppendU32(out, static_cast<u32>(m.positions.size()));
  for (const auto& [key, time] : m.positions) {
    AppendU32(out, key);
    AppendF32(out, time);
  }
  // Nothing in the stream says whether this word is present, so vertexKind has to agree with the
  // slot the modifier is put in.
  if (m.vertexKind) AppendU32(out, m.triangles);
  for (const ModifierKeyDesc& key : m.keys) {
    AppendF32(out, key.duration);
    // The words have no count either; a reader has to know their number from the kind.
    for (u32 word : key.words) AppendU32(out, word);
  }
  return out;
}

// Makes a modifier with two keys, a start and an end state. The kind sets the words per key: one
// for 0, 3 and 4, three for 1 and 2, nine for 5, six for 6, and none for other values.
ModifierDesc MakeSampleModifier(u32 kind) {
  ModifierDesc m;
  m.positions = {{0, 0.0f}, {1, 0.0f}};
  std::vector<f32> first, second;
  switch (kind) {
    case 0:
      first = {1.0f}, second = {2.0f};
      break;
    case 1:
      first = {0, 0, 0}, second = {1, 2, 3};
      break;
    case 2:
      first = {0, 0, 0}, second = {0, 0, 1.5f};
      break;
    case 3:
      first = {0.0f}, second = {1.0f};
      break;
    case 5:
      first = {0, 0, 0, 1, 0, 0, 0, 1, 0}, second = {0, 0, 1, 1, 0, 1, 0, 1, 1};
      break;
    case 6:
      first = {0, 0, 1, 0, 0, 1}, second = {0.5f, 0.5f, 1, 0.5f, 0.5f, 1};
      break;
    default:
      break;
  }
  m.keys = {{10.0f, {}}, {20.0f, {}}};
  // Kind 4 holds packed 32-bit words, so it bypasses FloatWord, which would convert them to float
  // bit patterns.
  if (kind == 4) {
    m.keys[0].words = {0xFF000000};
    m.keys[1].words = {0xFF0000FF};
  } else {
    for (f32 v : first) m.keys[0].words.push_back(FloatWord(v));
    for (f32 v : second) m.keys[1].words.push_back(FloatWord(v));
  }
  // Kinds 5 and 6 carry three floats or two floats for each of three corners, which matches a
  // triangle count of 1.
  m.vertexKind = kind == 5 || kind == 6;
  m.triangles = m.vertexKind ? 1 : 0;
  return m;
}

Bytes BuildModifierFile(const std::vector<ModifierSlots>& items) {
  Bytes out;
  AppendU32(out, static_cast<u32>(items.size()));
  for (const ModifierSlots& slots : items) {
    for (const std::optional<ModifierDesc>& slot : slots) {
      if (!slot) {
        // An empty slot is a single 0 where a stream would have its key count, so this file needs
        // no markers, unlike the modifier part of a mesh.
        AppendU32(out, 0);
        continue;
      }
      const Bytes stream = BuildModifierStream(*slot);
      AppendBytes(out, stream.data(), stream.size());
    }
  }
  return out;
}

Bytes BuildMesh3dx(const MeshDesc& mesh) {
  Bytes out;
  const u32 f = mesh.flags;
  AppendU32(out, static_cast<u32>(mesh.entries.size()));
  AppendU32(out, static_cast<u32>(mesh.vertices.size()));
  AppendU32(out, static_cast<u32>(mesh.indexes.size()));
  AppendU32(out, mesh.format);
  AppendU32(out, f);
  for (const MeshEntryDesc& e : mesh.entries) {
    for (u32 w : e.words) AppendU32(out, w);
    if (f & MESH_ENTRY_PARAMS) {
      for (u32 p : e.params) AppendU32(out, p);
    }
    if (f & MESH_ENTRY_NAMES) AppendName(out, mesh.format, e.name);
    if (f & MESH_TEXTURE_NAMES) AppendName(out, mesh.format, e.texture);
    if (f & MESH_TEXTURE_FLAGS) AppendU32(out, e.textureFlags);
    if (f & MESH_TEXTURE_OPTIONS) AppendU32(out, e.textureOptions);
    if (f & MESH_MATERIALS) {
      for (f32 m : e.material) AppendF32(out, m);
    }
  }
  for (const MeshVertexDesc& v : mesh.vertices) {
    if (f & MESH_POSITIONS) {
      for (f32 c : v.position) AppendF32(out, c);
    }
    if (f & MESH_NORMALS) {
      for (f32 c : v.normal) AppendF32(out, c);
    }
    if (f & MESH_DIFFUSE) AppendU32(out, v.diffuse);
    if (f & MESH_SPECULAR) AppendU32(out, v.specular);
    if (f & MESH_UV) {
      for (f32 c : v.uv) AppendF32(out, c);
    }
  }
  // The index type is written only when there are indexes; an empty list leaves no trace beyond
  // the 0 in the header.
  if (!mesh.indexes.empty()) {
    AppendU32(out, mesh.indexType);
    for (u32 i : mesh.indexes) {
      // Type 1 stores 16 bits, so indexes above 65535 would lose their upper half; every other
      // type stores 32.
      if (mesh.indexType == 1) {
        AppendU16(out, static_cast<u16>(i));
      } else {
        AppendU32(out, i);
      }
    }
  }
  if (f & MESH_MODIFIERS) {
    // With the flag set but no table, this single 0 is the whole modifier part.
    AppendU32(out, mesh.modifierTable ? MESH_MODIFIER_MARKER : 0);
    for (const MeshEntryDesc& e : mesh.entries) {
      if (!mesh.modifierTable) break;
      AppendU32(out, MESH_MODIFIER_MARKER);
      for (const std::optional<ModifierDesc>& slot : e.modifiers) {
        // Each slot has its own marker or 0, and the stream follows only after a marker.
        AppendU32(out, slot ? MESH_MODIFIER_MARKER : 0);
        if (!slot) continue;
        const Bytes stream = BuildModifierStream(*slot);
        AppendBytes(out, stream.data(), stream.size());
      }
    }
  }
  return out;
}

// A flat grid at height 0 with unit cells and (columns + 1) * (rows + 1) vertices: 2 by 1 gives 6
// vertices, 4 triangles and 12 indexes.
MeshDesc MakeGridMesh(u32 columns, u32 rows) {
  MeshDesc mesh;
  mesh.flags = MESH_POSITIONS | MESH_NORMALS | MESH_DIFFUSE | MESH_SPECULAR | MESH_UV | MESH_MATERIALS |
               MESH_TEXTURE_NAMES | MESH_TEXTURE_FLAGS | MESH_TEXTURE_OPTIONS;
  mesh.indexType = 2;
  for (u32 r = 0; r <= rows; ++r) {
    for (u32 c = 0; c <= columns; ++c) {
      MeshVertexDesc v;
      v.position = {static_cast<f32>(c), 0.0f, static_cast<f32>(r)};
      v.normal = {0.0f, 1.0f, 0.0f};
      // The divisor falls back to 1 so that a grid without columns or rows does not divide by
      // zero.
      v.uv = {static_cast<f32>(c) / static_cast<f32>(columns ? columns : 1),
              static_cast<f32>(r) / static_cast<f32>(rows ? rows : 1)};
      mesh.vertices.push_back(v);
    }
  }
  for (u32 r = 0; r < rows; ++r) {
    for (u32 c = 0; c < columns; ++c) {
      // a and b are neighbours in one row, d and e the vertices below them. With two columns, the
      // first cell is 0, 1, 3, 4 and gives the triangles 0 3 1 and 1 3 4.
      const u32 a = r * (columns + 1) + c, b = a + 1, d = a + columns + 1, e = d + 1;
      for (u32 i : {a, d, b, b, d, e}) mesh.indexes.push_back(i);
    }
  }
  MeshEntryDesc entry;
  const u32 indexes = static_cast<u32>(mesh.indexes.size());
  // One entry spans the whole mesh: the fourth word is the vertex count, the sixth the index count
  // and the seventh the triangle count.
  entry.words = {0, 0xFFFFFFFF, 0, static_cast<u32>(mesh.vertices.size()), 0, indexes, indexes / 3, 1, 0};
  mesh.entries.push_back(entry);
  return mesh;
}

// Widens each byte to one unit, which is right for ASCII only; a multi-byte UTF-8 character would
// become several units. The cast to u8 prevents sign extension.
Bytes EncodeUtf16Le(std::string_view text) {
  Bytes out;
  for (char c : text) AppendU16(out, static_cast<u8>(c));
  return out;
}

// The header is already wide text and is copied unit by unit; the body follows after one line
// break and has to bring its own.
Bytes BuildObjText(std::string_view body) {
  Bytes out;
  for (const wchar* c = WAVEFRONT_HEADER_SEEKWELL; *c; ++c) AppendU16(out, *c);
  for (char c : std::string_view("\r\n")) AppendU16(out, static_cast<u8>(c));
  const Bytes rest = EncodeUtf16Le(body);
  AppendBytes(out, rest.data(), rest.size());
  return out;
}
