// C3DTextureRaw: an image as a plain pixel buffer. It decodes TGA (".tga"), PNG (".png"), JPEG
// (".jpg") and the engine's raw format (".raw") from memory, from the packer's current entry or
// from a file, checks the result against the renderer's size rules and shrinks it to the
// world's texture shift and the renderer's maximum size; it writes PNG and JPEG.
//
// Pixel layout, the same for every decoder and every user of the buffer: bytes per pixel =
// m_nBitsPerPixel / 8; rows of m_nWidth pixels follow one another without gaps; the first row in
// memory is the bottom row of the picture; channels: 8 bits grey, 16 bits grey then alpha,
// 24 bits R G B, 32 bits R G B A.
//
// Lifetime: made for one load or save, then Release (when it holds pixels) and delete. The
// destructor leaves the buffer alone, so a user that attached a buffer of its own may delete
// the object and free the buffer itself.
//
// Failures of the decoders and writers never end the process: a damaged, truncated or hostile
// file fails with a result code, reads nothing outside its own bytes and leaves the object as it
// was.
#pragma once

#include <cstdio>

#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

struct CSharedInfos;
struct ResPacker;
class ImageSource;

// Largest width or height a decoder accepts; a bigger header is refused before any allocation,
// so sizes never overflow and fit the 16-bit size fields.
constexpr u32 IMAGE_SIDE_MAX = 16384;
// Largest picture a decoder takes, as the buffer of a texture of 32 bits per pixel (the form a
// renderer holds it in): 4096 x 4096, the largest texture the game asks of a renderer (videos
// are bounded alike). With the renderer's limits known (m_nMaxTextureWidth/Height) the bound is
// its largest texture, four times that for each step of the texture shift, and never more than
// this. A header claiming a bigger picture is refused before the decoder allocates or works for
// it, so no image keeps a decoder busy for long. The decoded buffer itself holds only the
// picture's own channels.
constexpr u64 IMAGE_BUFFER_MAX = 64ull << 20;
// The engine's raw image: 256 x 256 pixels of R, G, B without a header.
constexpr u32 IMAGE_RAW_SIDE = 256;
constexpr u32 IMAGE_RAW_SIZE = IMAGE_RAW_SIDE * IMAGE_RAW_SIDE * 3;

// True for an exact power of two (1, 2, 4 ... 2^31); false for 0 and every other value.
bool IsPowerOfTwo(u32 value);

// The short reason of a picture's refusal for the codes the decoders store (ERR_IMAGE_* and the
// power-of-two codes): "truncated", "picture too large" ...; null for any other code.
const wchar* ImageRefusalReason(i32 code);

// The world's error text for a picture that could not be loaded: "Damaged file: <name>
// (<reason>)" when its bytes were found (found set: a memory block, a packer entry or a file
// was handed to a loader) and the decoder's refusal code is in m_nLastError, otherwise
// "Missing file: <name>". m_nLastError is left as it is.
void SetPictureLoadFailure(CSharedInfos* s, const wchar* name, bool found);

class C3DTextureRaw : public CRootObject {
 public:
  // Keeps the world data (read: m_bPow2Textures, m_nTextureShift, m_nMaxTextureWidth/Height;
  // written: m_nLastError); no image.
  explicit C3DTextureRaw(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}
  // Does not free the pixels (see the lifetime rule above).
  ~C3DTextureRaw() override = default;

  // Does nothing; 0.
  virtual i32 Init();
  // Frees the pixels and forgets the buffer; the size fields stay. 0.
  virtual i32 Release();
  // Stores the size and depth and copies width x height x bits / 8 bytes of source into a new
  // buffer. 0; ERR_FAILED when the allocation fails or source is null with a non-empty size.
  // A buffer already held is not freed.
  virtual i32 Create(u16 width, u16 height, u8 bitsPerPixel, const u8* source);
  // Stores the size, depth and buffer without copying; the object now owns pixels (freed by
  // Release). A buffer already held is not freed. 0.
  virtual i32 Attach(u16 width, u16 height, u8 bitsPerPixel, u8* pixels);

  // Decoders. The extension of the name (ignoring the case of ASCII letters) picks the format:
  // ".tga", ".png", ".jpg" or ".raw"; any other gives ERR_FAILED. After a successful decode:
  // when m_bPow2Textures is set, a side that is not a power of two fails with
  // ERR_NOT_POWER_OF_TWO_MEMORY (memory) or ERR_NOT_POWER_OF_TWO (packer, file), also stored in
  // m_nLastError; then DownScale runs (its failure: ERR_FAILED). A decoder's own failure is
  // returned as it is: ERR_FAILED for a refused or damaged image, ERR_OUT_OF_MEMORY (stored)
  // when a buffer cannot be allocated (ERR_FAILED from a TGA). A refused image stores its
  // cause: ERR_IMAGE_TRUNCATED, ERR_IMAGE_TOO_LARGE, ERR_IMAGE_DAMAGED or ERR_IMAGE_FORMAT (an
  // extension of no decoder). Each load first forgets a refusal code an earlier picture left in
  // m_nLastError, so that such a code names the picture of the last load. A failed decode
  // keeps the pixels of an earlier one.
  //
  // Decodes size bytes at data; name only selects the format.
  virtual i32 MakeFromAddress(const u8* data, u32 size, const wchar* name);
  // Decodes the packer's current entry (the file positioned on its data, at most its data
  // size read); the entry's name selects the format. The file is not closed. ERR_FAILED for a
  // null packer.
  virtual i32 LoadFromPacker(ResPacker* packer);
  // Decodes the file at path. ERR_FILE_NOT_FOUND (stored) when it cannot be opened.
  virtual i32 LoadFromFile(const wchar* path);
  // Writes the image to path as PNG (".png") or JPEG (".jpg", 24 bits only); topDown tells
  // that memory row 0 is the top of the picture (else the engine's bottom-up layout).
  // 0; ERR_FAILED for another extension, no pixels, a depth the format cannot take or a codec
  // error; ERR_FILE_NOT_CREATED (stored) when the file cannot be created; ERR_OUT_OF_MEMORY.
  virtual i32 SaveToFile(const wchar* path, u8 topDown);

  // Shrinks the image by the world's texture shift and to the renderer's maximum size by box
  // averages (truncating), when the four sides involved are powers of two; records the shift
  // applied in m_nAppliedShift. 0 (also when nothing is to be done); ERR_FAILED when the new
  // buffer cannot be allocated (the image unchanged). The name is not used.
  i32 DownScale(const wchar* name);

  CSharedInfos* m_pSharedInfos;
  u8 m_nBitsPerPixel = 0;
  u16 m_nWidth = 0;
  u16 m_nHeight = 0;
  u8 m_nAppliedShift = 0;
  u8* m_pPixels = nullptr;

 private:
  enum class Origin { Memory, Packer, File };
  // The decoders: each reads the image from the source and on success replaces the size,
  // depth and buffer (a buffer already held is freed). 0 or a failure code.
  i32 ReadTGA(ImageSource& source);
  i32 ReadTGAUncompressed(ImageSource& source, u16 width, u16 height, u8 bitsPerPixel);
  i32 ReadTGARLE(ImageSource& source, u16 width, u16 height, u8 bitsPerPixel);
  i32 ReadPNG(ImageSource& source);
  i32 ReadJPEG(FILE* file, const u8* data, u32 size);
  i32 ReadRAW(ImageSource& source);
  // Picks the decoder by the name's extension (the file or the block as the input).
  i32 Decode(const wchar* name, FILE* file, const u8* data, u32 size);
  // The checks that follow a successful decode.
  i32 CheckAndScale(i32 decoded, Origin origin);
  // Records why the decode under way refuses the picture (an ERR_IMAGE_* code); ERR_FAILED.
  i32 Refuse(i32 cause);
  // Clears an image refusal code that an earlier load left in m_nLastError.
  void ForgetRefusal();
  i32 WritePNG(const wchar* path, u8 topDown);
  i32 WriteJPEG(const wchar* path, u8 topDown);
  // Whether a picture of width x height may be decoded: as a 32-bit texture it fits what the
  // renderer could hold (IMAGE_BUFFER_MAX at most).
  bool BufferFits(u32 width, u32 height) const;
  // Makes pixels the image (freeing the old buffer).
  void Adopt(u16 width, u16 height, u8 bitsPerPixel, u8* pixels);
  // Stores the code in m_nLastError; it is also the cause of the decode under way.
  void SetLastError(i32 code);

  // Why the decode under way failed, once a decoder said so (0 until then).
  i32 m_nCause = 0;
};
