// C3DObjectPrivate: the second layer of every renderer 3D object. It gives the object its
// texture stages (one texture per entry and stage, each stage holding one reference on its
// texture), the handling of normal requests in Update, and the procedural builders.
//
// Texture references: a stage counts one reference on its texture (the texture's own
// AddRef / DecRef). The loading slots pass TEXTURE_HELD_BY_OBJECTS to the engine, so all the
// stages that hold one loaded texture count as one use of the engine's texture node; that use
// is given back when a stage lets go through ReleaseEntryTexture, when a loading slot replaces
// the texture of a stage, and at once when a loading slot names no existing entry or stage.
#pragma once

#include "Orvane3D/3DObject.h"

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

  // 85: a procedural shape by type (1 to 10); other types ERR_FAILED, nothing changed.
  i32 MakePrimitive(u32 type, void* parameters) override;
  // 86 / 87: union of objects, normal lines.
  i32 MakeFromObjects(C3DObject** objects, u32 count, const wchar* textureFolder) override;
  i32 MakeNormalLines(C3DObject** objects, u32 count, f32 length, u32 color) override;

 private:
  // Puts a texture from the engine on the stage of one entry or every entry (-1), then gives
  // back to the engine the textures it replaced, and the new one when no stage took it.
  void PlaceLoadedTexture(C3DTexture* texture, i32 entry, u32 stage);
};
