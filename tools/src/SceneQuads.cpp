#include "SeekData/SceneQuads.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

#include "Orvane3D/3DObjectModifier.h"
#include "Orvane3D/3DObjectRaw.h"
#include "SeekData/ObjectWriter.h"

namespace {

constexpr u32 kMaxFrames = 256;
// Texture option of a mesh entry: the picture is blended by its alpha (the items stand on
// transparent ground).
constexpr u32 kTextureOptionAlphaBlend = 0x40;
// Texture flag of a mesh entry: one image level, no mipmaps. The pictures are drawn at about
// their own size, and a mipmap chain would first stretch them to powers of two.
constexpr u32 kTextureFlagSingleLevel = 0x8;

bool ParsePositive(const std::string& word, f32* out) {
  char* end = nullptr;
  const f32 v = std::strtof(word.c_str(), &end);
  if (word.empty() || !end || *end || !std::isfinite(v) || v <= 0.0f) return false;
  *out = v;
  return true;
}

// The quad's corners as the element files' item meshes lay them out, clockwise on screen from
// the top left (y grows downwards), with the texture coordinates of a frame: v 0 is the
// picture's top row.
struct Corner {
  f32 x, y, u, v;
};
std::array<Corner, 4> Corners(const SceneQuad& q, u32 frame) {
  const f32 hw = q.width * 0.5f, hh = q.height * 0.5f;
  const f32 u0 = static_cast<f32>(frame) / static_cast<f32>(q.frames);
  const f32 u1 = static_cast<f32>(frame + 1) / static_cast<f32>(q.frames);
  return {{{-hw, -hh, u0, 0.0f}, {hw, -hh, u1, 0.0f}, {hw, hh, u1, 1.0f}, {-hw, hh, u0, 1.0f}}};
}

// The two triangles of a quad, as corner numbers: the index list and the texture modifier's
// triangles follow the same order.
constexpr u32 kTriangles[6] = {0, 1, 2, 0, 2, 3};

}  // namespace

bool ParseSceneQuads(std::string_view text, std::vector<SceneQuad>* out, std::string* error) {
  std::vector<SceneQuad> items;
  std::set<std::string> names;
  std::istringstream lines{std::string(text)};
  std::string line;
  for (u32 number = 1; std::getline(lines, line); ++number) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty() || w[0][0] == '#') continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    SceneQuad q;
    if (w.size() != 4 && w.size() != 7) {
      *error = where + "NAME TEXTURE WIDTH HEIGHT [frames COUNT TICKS] expected";
      return false;
    }
    q.name = w[0];
    q.texture = w[1] == "-" ? std::string() : w[1];
    if (!ParsePositive(w[2], &q.width) || !ParsePositive(w[3], &q.height)) {
      *error = where + "sizes are positive numbers";
      return false;
    }
    if (w.size() == 7) {
      f32 count = 0.0f;
      if (w[4] != "frames" || !ParsePositive(w[5], &count) || count != std::floor(count) ||
          count > static_cast<f32>(kMaxFrames) || !ParsePositive(w[6], &q.ticks)) {
        *error = where + "frames COUNT TICKS takes 1 to 256 frames and a positive tick count";
        return false;
      }
      q.frames = static_cast<u32>(count);
    }
    if (!names.insert(q.name).second) {
      *error = where + "the name " + q.name + " is used twice";
      return false;
    }
    items.push_back(std::move(q));
  }
  if (items.empty()) {
    *error = "the list holds no item";
    return false;
  }
  *out = std::move(items);
  return true;
}

MeshDesc BuildSceneQuadMesh(const std::vector<SceneQuad>& items, bool render) {
  // The quads are those of the element files' items; an animated item shows its first frame.
  ObjectDescription object;
  std::vector<std::string> textures;
  for (const SceneQuad& q : items) {
    ObjectItemDesc item;
    item.width = q.width;
    item.height = q.height;
    object.items.push_back(item);
    textures.push_back(render ? q.texture : std::string());
  }
  MeshDesc mesh = MakeItemMesh(object, textures);
  mesh.flags |= MESH_ENTRY_NAMES;
  for (u32 i = 0; i < items.size(); ++i) {
    mesh.entries[i].name = items[i].name;
    if (mesh.entries[i].texture) {
      mesh.entries[i].textureOptions = kTextureOptionAlphaBlend;
      mesh.entries[i].textureFlags = kTextureFlagSingleLevel;
    }
    const auto corners = Corners(items[i], 0);
    for (u32 c = 0; c < 4; ++c) mesh.vertices[4 * i + c].uv = {corners[c].u, corners[c].v};
  }
  return mesh;
}

Bytes BuildSceneQuadModifiers(const std::vector<SceneQuad>& items) {
  std::vector<ModifierSlots> rows(items.size());
  for (u32 i = 0; i < items.size(); ++i) {
    const SceneQuad& q = items[i];
    if (q.frames < 2) continue;
    ModifierDesc m;
    m.targetEntry = i;
    // One position per frame: a play range given in frames (the element file's animation rows)
    // then runs at the frames' own pace.
    m.step = q.ticks;
    m.vertexKind = true;
    m.triangles = 2;
    for (u32 f = 0; f < q.frames; ++f) {
      m.positions.push_back({f, 0.0f});
      ModifierKeyDesc key;
      key.duration = q.ticks;
      const auto corners = Corners(q, f);
      for (u32 corner : kTriangles) {
        key.words.push_back(FloatWord(corners[corner].u));
        key.words.push_back(FloatWord(corners[corner].v));
      }
      m.keys.push_back(std::move(key));
    }
    rows[i][MODIFIER_VERTEX_TEXTURE] = std::move(m);
  }
  return BuildModifierFile(rows);
}
