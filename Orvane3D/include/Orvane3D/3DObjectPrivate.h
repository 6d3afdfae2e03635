// C3DObjectPrivate: the second layer of every renderer 3D object. It gives the object its
// texture stages (one texture per entry and stage, each stage holding one reference on its
// texture), the handling of normal requests in Update, the procedural builders and the texture
// atlas builder.
//
// Texture references: a stage counts one reference on its texture (the texture's own
// AddRef / DecRef). The loading slots pass TEXTURE_HELD_BY_OBJECTS to the engine, so all the
// stages that hold one loaded texture count as one use of the engine's texture node; that use
// is given back when a stage lets go through ReleaseEntryTexture, when a loading slot replaces
// the texture of a stage, and at once when a loading slot names no existing entry or stage.
#pragma once

#include "Orvane3D/3DObject.h"

struct SphereParams;
struct DiscParams;
struct PlaneParams;
struct BoxParams;
struct AxesParams;
struct ViewConeParams;
struct TerrainParams;
struct TubeParams;
struct DishParams;

class C3DObjectPrivate : public C3DObject {
 public:
  using C3DObject::C3DObject;

  // 16: SetEntryTexture(texture, e, stage) for every entry e.
  void SetTexture(C3DTexture* texture, u32 stage) override;
  // 17: puts the texture (may be null) on a stage: the old texture gets DecRef, the new one
  // AddRef. Nothing when the stage already holds it, the stage is not below 4 or the entry not
  // below the entry count.
  void SetEntryTexture(C3DTexture* texture, u32 entry, u32 stage) override;
  // 55: unless the object is a screen or point-sprite object, computes the requested normals
  // (smooth before plain) and clears both request bits; then ApplyStates when apply is set.
  // Renderers call this first, then close their storage.
  void Update(u8 apply) override;
  // 62 / 63: plain and smooth vertex normals over the entries' triangles.
  void ComputeNormals() override;
  void ComputeSmoothNormals() override;

  // 65: an empty texture of the engine (not shared, not counted) on a stage of one entry, or of
  // every entry when entry is -1. ERR_FAILED when the engine gives none; else 0.
  i32 CreateTexture(u32 flags, u32 options, i32 entry, u32 stage) override;
  // 66 / 67: a texture from memory through the engine's shared loader (counted) on a stage of
  // every entry / of one entry (-1: every entry). Null data or size 0 clears the stage.
  // ERR_FAILED when the engine gives no texture (the stages unchanged); else 0.
  i32 MakeTextureFromAddress(u32 flags, u32 options, const u8* data, u32 size, u32 stage, const wchar* name) override;
  i32 MakeOneTextureFromAddress(u32 flags, u32 options, const u8* data, u32 size, i32 entry, u32 stage,
                                const wchar* name) override;
  // 68 / 69: the same from the packer's current entry.
  i32 LoadTextureFromPacker(u32 flags, u32 options, ResPacker* packer, u32 stage) override;
  i32 LoadOneTextureFromPacker(u32 flags, u32 options, ResPacker* packer, i32 entry, u32 stage) override;
  // 70 / 71: the same from a file; a null or empty path clears the stage.
  i32 LoadTextureFromFile(u32 flags, u32 options, const wchar* path, u32 stage) override;
  i32 LoadOneTextureFromFile(u32 flags, u32 options, const wchar* path, i32 entry, u32 stage) override;
  // 72: not supported: its log line (switch off) and ERR_FAILED.
  i32 SaveTextureToFile(const wchar* path) override;
  // 73: the stage's texture; null out of range.
  C3DTexture* GetEntryTexture(u32 entry, u32 stage) override;
  // 74: ReleaseEntryTexture(e, stage) for every entry; 0.
  i32 ReleaseTextures(u32 stage) override;
  // 75: takes the texture off the stage (DecRef) and gives one use back to the engine
  // (ReleaseTexture(texture, 0), whose answer is not needed); 0.
  i32 ReleaseEntryTexture(u32 entry, u32 stage) override;

  // 85: a procedural shape by type (PrimitiveType, 1 to 10) from its record (3DObjectPrimitive.h).
  // ERR_FAILED, nothing changed, for another type, a null record or parameters out of range;
  // ERR_FAILED when the geometry cannot be made; else 0.
  i32 MakePrimitive(u32 type, void* parameters) override;
  // 86: replaces the geometry with the union of the objects: positions through each object's
  // matrix in force, indexes copied, entries re-based (source entry and link moved by the entries
  // of the objects before), textures shared (one more use each) when textureFolder is null, else
  // loaded again from textureFolder followed by each texture's name. The inputs are only locked
  // and updated. ERR_FAILED, nothing changed, when objects is null, an input is null or is this
  // object, or the counts overflow; ERR_FAILED when the geometry cannot be released or made;
  // ERR_OUT_OF_MEMORY (also left in m_nLastError) when the work table cannot be allocated;
  // ERR_FAILED when a texture failed to load again (the merge completes); else 0.
  i32 MakeFromObjects(C3DObject** objects, u32 count, const wchar* textureFolder) override;
  // 87: replaces the geometry with one line list: per vertex of the inputs, a line from its
  // position through the input's matrix along its (untransformed) normal times length, in the
  // given diffuse colour. ERR_FAILED, nothing changed, for the bad inputs of MakeFromObjects;
  // ERR_FAILED when the geometry cannot be released or made; else 0.
  i32 MakeNormalLines(C3DObject** objects, u32 count, f32 length, u32 color) override;
  // 88: packs the stage-0 texture regions that the selected entries use (selection: one byte
  // per entry, 0 leaves the entry alone) into pages of at most maxPageWidth x maxPageHeight
  // pixels, tallest region first; equal regions of one texture share one place. Entries without
  // a stage-0 texture, or whose exclusion record (seven pointers per entry, exclusions may be
  // null) has its seventh pointer set, are left alone. The sources are read from the world's
  // data folder followed by each texture's name. The atlas is made only when force is set or the
  // pages hold fewer pixels than the sources, and no page exceeds the maximum size; then every
  // page is written as a 32-bit PNG to folder followed by pageNameFormat (one integer: the page
  // number from 0), every vertex of the entries gets its texture coordinates on its page once,
  // the page is loaded as the entries' stage-0 texture (flags 1, options 0x52) and Update(1)
  // runs. 0 also when no atlas was made (the object unchanged). Nothing changes on failure:
  // ERR_FAILED for a null format or selection; a source's load failure (ERR_FILE_NOT_FOUND...);
  // a page's save failure; ERR_OUT_OF_MEMORY (also in m_nLastError). ERR_FAILED when a page
  // written could not be loaded back (the coordinates are already moved).
  i32 BuildTextureAtlas(const wchar* folder, const wchar* pageNameFormat, void* const* exclusions, const u8* selection,
                        u16 maxPageWidth, u16 maxPageHeight, u8 force) override;

 private:
  // The builders behind MakePrimitive: 0 or ERR_FAILED.
  i32 MakeSphere(SphereParams* p);
  i32 MakeHalfSphere(SphereParams* p);
  i32 MakeDisc(DiscParams* p);
  i32 MakePlane(const PlaneParams* p);
  i32 MakeBox(const BoxParams* p);
  i32 MakeAxes(const AxesParams* p);
  i32 MakeViewCone(const ViewConeParams* p);
  i32 MakeTerrain(const TerrainParams* p);
  i32 MakeTube(TubeParams* p);
  i32 MakeDish(const DishParams* p);
  // The sphere and half sphere: thetaScale 1 or 0.5, sign 1 or -1 on x and z.
  i32 BuildSphere(SphereParams* p, f32 thetaScale, f32 sign);
  // The entry's cull mode of a filled shape from the render flags.
  u32 BuilderCullMode() const;
  // Averages the terrain's normals across opposite borders so that copies tile.
  void TileTerrainNormals(u32 cells);

  // Normal steps: the face normal of (a, b, c) added to each corner's normal, which is then
  // renormalised / added to the running sum, which is then multiplied by the corner's weight.
  void AccumulateFaceNormal(u32 a, u32 b, u32 c);
  void AddWeightedFaceNormal(u32 a, u32 b, u32 c, f32 wa, f32 wb, f32 wc);
  void NormalizeVertexNormal(u32 vertex);
  // Gives the vertices of the entry that share a position exactly the mean of their normals.
  void WeldEntryNormals(u32 entry);
  // Smooth normals of one entry (counts, weighted sums, normalise, weld).
  void SmoothEntryNormals(u32 entry);
  // Every vertex normal becomes (0, 0, 0).
  void ClearNormals();

  // Puts a texture from the engine on the stage of one entry or every entry (-1), then gives
  // back to the engine the textures it replaced, and the new one when no stage took it.
  void PlaceLoadedTexture(C3DTexture* texture, i32 entry, u32 stage);
};
