// C3DTexture: the renderer-independent part of a texture: size and pixel depth of the image the
// renderer holds, the resource name the engine shares it by, and a count of the 3D-object
// stages that draw with it. Back ends derive from it and hold the renderer texture.
//
// Textures are made, listed, shared by name and released by the engine (C3DEngine); nothing
// else deletes one.
//
// Pixel buffers handed to CreateTexture, UpdateTexture and GetPixel are tightly packed, first
// row at the bottom of the picture: 8 bits grey, 16 bits grey then alpha, 24 bits R G B, 32 bits
// R G B A. The texture does not keep them.
#pragma once

#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

struct CSharedInfos;
struct ResPacker;

// Creation flags and options the engine reads.
constexpr u32 TEXTURE_SHARED = 0x1;                      // flag: shared by name
constexpr u32 TEXTURE_HELD_BY_OBJECTS = 0x10000000;      // loader flag: object stages count as one use
constexpr u32 TEXTURE_OPTION_NAME_ONLY = 0x800;          // option: record the name, decode no image

class C3DTextureRaw;

class C3DTexture : public CRootObject {
 public:
  explicit C3DTexture(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}
  // Frees the name.
  ~C3DTexture() override;

  // Called by the engine after it stored the two flag words; 0.
  virtual i32 Create() { return 0; }
  // Forgets the image (bits per pixel, width, height = 0); 0. Back ends free the renderer
  // texture first.
  virtual i32 Release();
  // Sets the texture and its stage states for an object that draws with the render flags.
  virtual void ApplyStage(u32 renderFlags, u32 stage) { (void)renderFlags, (void)stage; }
  // Binds the texture to a stage.
  virtual void Bind(u32 stage) { (void)stage; }
  // Fills the texture from the frame buffer; the base has none: ERR_FAILED.
  virtual i32 CopyFromScreen(u8 subImage, u8 screenSize, u8 luminance, i32 level);
  // Frees the old name and stores a copy of the given one (null: no name).
  virtual void SetName(const wchar* name);
  // Back ends make the renderer texture from the pixels (may be null: an empty image), set the
  // size fields and then call this base, which records the name when it is not null (cut by
  // m_nNameSkip of the world data: -1 keeps the file-name part, n drops the first n characters).
  // 0, or the back end's failure.
  virtual i32 CreateTexture(u16 width, u16 height, u8 bitsPerPixel, const u8* pixels, const wchar* name);
  // Image loaders: decode an image (C3DTextureRaw: TGA, PNG, JPEG or raw, chosen by the name's
  // extension, checked and shrunk by the world's rules), then Release this texture and make the
  // renderer texture from the pixels with CreateTexture, which records the name. Also set:
  // m_nFirstPixel (pixel 0, 0 of the image, its bottom-left) and m_nAppliedShift.
  // A failed decode gives ERR_FAILED (the codec's own code is in m_nLastError where it stores
  // one) and leaves the texture, its image and its name as they were. When Release fails the
  // result is ERR_FAILED; otherwise CreateTexture's result.
  //
  // From size bytes at data; name selects the format and is the name recorded.
  virtual i32 MakeTextureFromAddress(const u8* data, u32 size, const wchar* name);
  // From the packer's current entry; the entry's name is recorded.
  virtual i32 LoadTextureFromPacker(ResPacker* packer);
  // From the file at path; the path is recorded.
  virtual i32 LoadTextureFromFile(const wchar* path);
  // True when the renderer holds an image (any of depth, width, height non-zero).
  virtual bool HasImage();
  // Forgets the image size without touching the renderer texture.
  virtual void ClearImage();
  // Back ends replace the texels of the image; the base has none: ERR_FAILED.
  virtual i32 UpdateTexture(u16 width, u16 height, u8 bitsPerPixel, const u8* pixels);
  // Count of the object stages that hold the texture. DecRef stops at 0.
  virtual void AddRef() { ++m_nRefCount; }
  virtual void DecRef();
  virtual u32 GetRefCount() { return m_nRefCount; }
  // Colour 0xAARRGGBB of pixel (x, y) of a buffer of the given depth (8, 16, 24 or 32; others
  // give 0); 0 for null pixels or a position outside the buffer.
  virtual u32 GetPixel(u16 width, u16 height, u8 bitsPerPixel, const u8* pixels, u16 x, u16 y);
  // Not supported: writes its log line and returns ERR_FAILED.
  virtual i32 LoadTextureFromPackerEx(void* unused);

  CSharedInfos* m_pSharedInfos;
  u32 m_nCreationFlags = 0;
  u32 m_nOptions = 0;
  u8 m_nBitsPerPixel = 0;
  u16 m_nWidth = 0;
  u16 m_nHeight = 0;
  wchar* m_szName = nullptr;
  u8 m_nAppliedShift = 0;
  u32 m_nFirstPixel = 0;
  u32 m_nRefCount = 0;

 private:
  // The shared end of the three loaders: hands a decoded image to the renderer and deletes it.
  i32 UploadImage(C3DTextureRaw* image, i32 decoded, const wchar* name);
};
