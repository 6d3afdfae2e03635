// The meshes of a scene object built from a list of flat items: every item is one textured
// quad centred on its own origin (the element file places it), so the render mesh, the
// collision mesh and the item modifier file all follow from the list.
//
// List text, one item per line (blank lines and lines starting with '#' are skipped):
//   NAME TEXTURE WIDTH HEIGHT [frames COUNT TICKS]
// NAME and TEXTURE are single words (TEXTURE is the packer entry of the item's picture, "-"
// for none); WIDTH and HEIGHT are the quad's size in design pixels. "frames" makes the item a
// texture animation over a strip of COUNT frames laid side by side in its picture, each shown
// for TICKS frame units (1/30 s): the quad shows the first frame and the item's vertex texture
// modifier steps through the others.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "SeekData/MeshWriter.h"

struct SceneQuad {
  std::string name;
  std::string texture;  // empty: none
  f32 width = 0.0f;
  f32 height = 0.0f;
  u32 frames = 1;
  f32 ticks = 0.0f;  // frame units per frame of the animation
};

// The items of a list, in order. false (error names the line) for a malformed line, a size
// that is not a positive number, a frame count of 0 or above 256, a tick count that is not
// positive, a repeated name, or an empty list.
bool ParseSceneQuads(std::string_view text, std::vector<SceneQuad>* out, std::string* error);

// The render mesh (textures of one level, blended by their alpha, and uv) or the collision
// mesh (no textures) of the items: entry i is item i, four vertices and two triangles, no
// culling.
MeshDesc BuildSceneQuadMesh(const std::vector<SceneQuad>& items, bool render);
// The item modifier file of the items: one slot row per item; an animated item has its vertex
// texture modifier, one key per frame.
Bytes BuildSceneQuadModifiers(const std::vector<SceneQuad>& items);
