// C3DTextureRaw: the TGA decoder. Only true-colour images without an ID or a colour map, at
// origin 0,0, are taken, stored plain (type 2) or run-length coded (type 10), at 24 or 32 bits.
// Rows are kept in stored order (bottom-up for the usual lower-left origin; the descriptor byte
// is not looked at).
#include <cstring>

#include "Orvane3D/3DTextureRaw.h"
#include "Orvane3D/ImageSource.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

const u8 kHeaderUncompressed[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const u8 kHeaderRunLength[12] = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Stored B, G, R(, A) to R, G, B(, A).
void StorePixel(u8* out, const u8* stored, u32 bytes) {
  out[0] = stored[2];
  out[1] = stored[1];
  out[2] = stored[0];
  if (bytes == 4) out[3] = stored[3];
}

}  // namespace

i32 C3DTextureRaw::ReadTGA(ImageSource& source) {
  u8 header[12], info[6];
  if (!source.Read(header, sizeof header)) return ERR_FAILED;
  const bool runLength = std::memcmp(header, kHeaderRunLength, sizeof header) == 0;
  if (!runLength && std::memcmp(header, kHeaderUncompressed, sizeof header) != 0) return ERR_FAILED;
  if (!source.Read(info, sizeof info)) return ERR_FAILED;
  const u16 width = static_cast<u16>(info[0] | info[1] << 8);
  const u16 height = static_cast<u16>(info[2] | info[3] << 8);
  const u8 depth = info[4];
  if (width == 0 || height == 0 || (depth != 24 && depth != 32)) return ERR_FAILED;
  if (width > IMAGE_SIDE_MAX || height > IMAGE_SIDE_MAX || !BufferFits(width, height)) {
    return Refuse(ERR_IMAGE_TOO_LARGE);
  }
  const i32 result = runLength ? ReadTGARLE(source, width, height, depth) : ReadTGAUncompressed(source, width, height, depth);
  return result < 0 ? ERR_FAILED : ERR_OK;
}

i32 C3DTextureRaw::ReadTGAUncompressed(ImageSource& source, u16 width, u16 height, u8 bitsPerPixel) {
  const u32 bytes = bitsPerPixel / 8u;
  const u32 size = static_cast<u32>(width) * height * bytes;
  // A body shorter than the header promises fails anyway; refusing it first spares the buffer.
  if (size > source.Remaining()) return Refuse(ERR_IMAGE_TRUNCATED);
  u8* pixels = static_cast<u8*>(UTILS_ALLOC(size));
  if (!pixels) {
    SetLastError(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  if (!source.Read(pixels, size)) {
    UTILS_FREE(pixels);
    return ERR_FAILED;
  }
  for (u8* p = pixels; p < pixels + size; p += bytes) {
    const u8 b = p[0];
    p[0] = p[2];
    p[2] = b;
  }
  Adopt(width, height, bitsPerPixel, pixels);
  return ERR_OK;
}

i32 C3DTextureRaw::ReadTGARLE(ImageSource& source, u16 width, u16 height, u8 bitsPerPixel) {
  const u32 bytes = bitsPerPixel / 8u;
  const u32 count = static_cast<u32>(width) * height;
  // A packet of 1 + bytes carries at most 128 pixels: a body too short for the image even at
  // that rate is refused before the buffer is made.
  if (static_cast<u64>((count + 127) / 128) * (1 + bytes) > source.Remaining()) {
    return Refuse(ERR_IMAGE_TRUNCATED);
  }
  u8* pixels = static_cast<u8*>(UTILS_ALLOC(count * bytes));
  if (!pixels) {
    SetLastError(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  u8 stored[4];
  u32 done = 0;
  while (done < count) {
    u8 packet;
    if (!source.Read(&packet, 1)) break;
    const bool run = packet >= 128;
    const u32 n = run ? packet - 127u : packet + 1u;
    if (n > count - done) break;
    if (run) {
      if (!source.Read(stored, bytes)) break;
      for (u32 i = 0; i < n; ++i) StorePixel(pixels + (done + i) * bytes, stored, bytes);
    } else {
      u32 i = 0;
      for (; i < n && source.Read(stored, bytes); ++i) StorePixel(pixels + (done + i) * bytes, stored, bytes);
      if (i < n) break;
    }
    done += n;
  }
  if (done < count) {
    UTILS_FREE(pixels);
    return ERR_FAILED;
  }
  Adopt(width, height, bitsPerPixel, pixels);
  return ERR_OK;
}
