// Procedural shapes of a plain 3D object: the shape numbers of C3DObject::MakePrimitive and the
// parameter record each shape reads. The caller fills the record and keeps it; a builder reads it
// during the call and writes some clamped values back (said at the field). Colours are 32-bit
// ARGB, lengths f32, angles f32 radians.
//
// Every builder replaces the object's geometry (InitConstruct), keeps its matrix, textures,
// colour and flags, and answers 0, or ERR_FAILED when the parameters are out of range (checked
// before anything changes) or the geometry cannot be made.
//
// The entry's cull mode of a filled shape follows the render flags: RENDER_CULL_NONE gives 0,
// else RENDER_CULL_CW gives 2, else RENDER_CULL_CCW gives 1, else 0. The axes and the view cone
// use -1 (drawn as 1).
#pragma once

#include "OrvaneUtils/Types.h"

enum PrimitiveType : u32 {
  PRIMITIVE_SPHERE = 1,       // SphereParams
  PRIMITIVE_HALF_SPHERE = 2,  // SphereParams: rings span half a turn
  PRIMITIVE_DISC = 3,         // DiscParams: fan about a centre vertex
  PRIMITIVE_PLANE = 4,        // PlaneParams: grid of quads
  PRIMITIVE_BOX = 5,          // BoxParams: six 4-vertex strips
  PRIMITIVE_AXES = 6,         // AxesParams: three lines from the origin
  PRIMITIVE_VIEW_CONE = 7,    // ViewConeParams: fan from an apex behind the origin
  PRIMITIVE_TERRAIN = 8,      // TerrainParams: random tiling height field
  PRIMITIVE_TUBE = 9,         // TubeParams: open wall of a truncated cone
  PRIMITIVE_DISH = 10,        // DishParams: rings about a centre vertex
};

// Sphere and half sphere: (n+1)(n-1) + 2n vertices, 6n(n-1) indexes, one triangle list;
// normals written, normal requests cleared.
struct SphereParams {
  f32 fRadius;
  u32 nSegments;  // n, clamped to 3..255 and written back
  u32 nDiffuse;
  u32 nSpecular;
};

// Disc: n+2 vertices (centre, rim whose last vertex repeats the first), one triangle fan;
// normals written, normal requests cleared.
struct DiscParams {
  f32 fDiameter;
  u32 nSegments;    // n, raised to 3 when smaller and written back
  f32 fHeight;      // rim at -height/2, centre at +height/2 along the axis
  u32 nAxis;        // 0: normal (0, 0, -1); 1: (1, 0, 0); 2: (0, 1, 0); others refused
  u32 nTextureMode; // 0 or 1: planar texture coordinates; other values: (0, 0)
  u32 nDiffuse;
  u32 nSpecular;
  f32 fUScale;
  f32 fVScale;
};

// Plane: (c+1)(r+1) vertices, 6cr indexes, one triangle list; normals written, normal requests
// cleared.
struct PlaneParams {
  f32 fWidth;
  f32 fDepth;
  u32 nColumns;  // c, at least 1
  u32 nRows;     // r, at least 1
  u32 nAxis;     // 0: plane z = 0; 1: plane x = 0; 2: plane y = 0; others refused
  u32 nDiffuse;
  u32 nSpecular;
  f32 fUScale;
  f32 fVScale;
};

// Box: 24 vertices, 24 indexes, six entries (one 4-vertex strip per face); normals written,
// normal requests cleared.
struct BoxParams {
  f32 fHalfX;
  f32 fHalfY;
  f32 fHalfZ;
  u32 nLayout;  // 0 and 1: seen from outside (two texture layouts); 2: seen from inside
  u32 nDiffuse;
  u32 nSpecular;
  f32 fTextureA;
  f32 fTextureB;
};

// Axes: 6 vertices, one line list of 3 lines.
struct AxesParams {
  f32 fLength;
  u32 nColorX;
  u32 nColorY;
  u32 nColorZ;
};

// View cone: sides + 2 vertices, one triangle fan. Four sides give the screen-shaped rectangle
// of a camera: radius tan(angle) x length, stretched in y by the virtual screen's aspect. Other
// side counts give a round rim of radius angle x length / 2.
struct ViewConeParams {
  u32 nSides;
  f32 fBack;    // apex at z = -back
  f32 fLength;  // rim at z = length - back
  f32 fAngle;
  u32 nApexColor;
  u32 nRimColor;
};

// Terrain: (n+1)^2 vertices, 6n^2 indexes, one triangle list with plain normals averaged across
// opposite borders so that copies tile. Draws (n+1)^2 numbers from the world's random source.
struct TerrainParams {
  f32 fSize;          // edge length of the square
  i32 nCells;         // n, quads per side, at least 1
  f32 fMidLevel;      // height of a field value of 50
  f32 fZeroLevel;     // height of a field value of 0
  u8 bKeepBorders;    // 0: the border is flattened to height 0
  u32 nUnused1;
  u32 nUnused2;
  f32 fUScale;
  f32 fVScale;
};

// Tube: 2n vertices, one triangle strip (columns of a top and a bottom point).
struct TubeParams {
  f32 fTopDiameter;
  f32 fBottomDiameter;
  f32 fHeight;
  u32 nBuilt;        // set to 1 by the builder; not read
  u32 nSegments;     // n, raised to 3 when smaller and written back
  u32 nAxis;         // 0 or 1: along y; 2: along z; others refused
  u32 nTextureMode;  // 0: u runs 1 to 0 round the wall; 1: top (1, 0), bottom (0, 0); others refused
  u32 nDiffuse;
  u32 nSpecular;
  f32 fUScale;
  f32 fV;            // v of the bottom points in mode 0
};

// Dish: (S+1)n + 1 vertices (the last n unused), 3(2S-1)n indexes, one triangle list. Each ring
// after the first closes the fraction `ring factor` of the remaining distance to the diameter and
// to the height.
struct DishParams {
  f32 fDiameter;
  u32 nSegments;    // n, at least 1
  f32 fHeight;
  f32 fRingFactor;
  u32 nRings;       // S, at least 1
  u32 nAxis;        // as the disc; rings rise along +z (axis 0), +x (axis 1), +y (axis 2)
  u32 nDiffuse;
  u32 nSpecular;
};
