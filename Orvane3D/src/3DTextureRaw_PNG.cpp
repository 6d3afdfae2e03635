// C3DTextureRaw: the PNG decoder and writer over libpng. Every libpng error returns through
// the recovery point of the call (png_jmpbuf) as ERR_FAILED; nothing between setjmp and a
// longjmp has a destructor, and buffers made after the recovery point are held in volatile
// pointers that the recovery branch frees.
#include <csetjmp>

#include <png.h>

#include "Orvane3D/3DTextureRaw.h"
#include "Orvane3D/ImageSource.h"
#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

// The ancillary chunks the engine has no use for (only the palette's transparency is read).
// libpng would allocate the length that their header claims, which a file of a few hundred
// bytes can set to gigabytes (it only warns about it): they are skipped unread instead, as
// unknown chunks are.
const png_byte kIgnoredChunks[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf\0pCAL\0sCAL\0tIME\0pHYs\0sBIT\0bKGD\0"
                                   "hIST\0cHRM\0gAMA\0sRGB\0oFFs\0sTER";
constexpr int kIgnoredChunkCount = 18;

// libpng reads through the image's source: a request past the end of the image's bytes is a
// damaged file, never a read beyond them.
void PNGReadCallback(png_structp png, png_bytep out, size_t count) {
  auto* source = static_cast<ImageSource*>(png_get_io_ptr(png));
  if (count > 0xFFFFFFFFu || !source->Read(out, static_cast<u32>(count))) png_error(png, "truncated image");
}

// A failed image is reported by the result code; libpng's own messages stay off the console.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

u32 BytesPerPixelOf(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 0;
  }
}

int ColorTypeOf(u8 bitsPerPixel) {
  switch (bitsPerPixel) {
    case 16: return PNG_COLOR_TYPE_GRAY_ALPHA;
    case 24: return PNG_COLOR_TYPE_RGB;
    case 32: return PNG_COLOR_TYPE_RGB_ALPHA;
    default: return PNG_COLOR_TYPE_GRAY;
  }
}

}  // namespace

i32 C3DTextureRaw::ReadPNG(ImageSource& source) {
  u8 first = 0;
  if (!source.Read(&first, 1) || png_sig_cmp(&first, 0, 1) != 0) return ERR_FAILED;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!png) return ERR_FAILED;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return ERR_FAILED;
  }
  u8* volatile pixels = nullptr;
  png_bytep* volatile rows = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    UTILS_FREE(rows);
    UTILS_FREE(pixels);
    png_destroy_read_struct(&png, &info, nullptr);
    return ERR_FAILED;
  }
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnoredChunks, kIgnoredChunkCount);
  png_set_sig_bytes(png, 1);
  png_set_read_fn(png, &source, PNGReadCallback);
  png_read_info(png, info);

  const int bitDepth = png_get_bit_depth(png, info);
  const int colorType = png_get_color_type(png, info);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (bitDepth == 16) {
    png_set_strip_16(png);
  } else if (bitDepth < 8) {
    png_set_packing(png);
  }
  // Interlaced images are read whole by png_read_image once libpng runs the passes itself.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  png_uint_32 width = 0, height = 0;
  int depth = 0, outType = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &outType, nullptr, nullptr, nullptr);
  const u32 bytes = BytesPerPixelOf(outType);
  if (width > IMAGE_SIDE_MAX || height > IMAGE_SIDE_MAX || !BufferFits(width, height)) {
    Refuse(ERR_IMAGE_TOO_LARGE);
    png_error(png, "image too large");
  }
  const u32 stride = width * bytes;
  if (bytes == 0 || width == 0 || height == 0 || png_get_rowbytes(png, info) != stride) {
    png_error(png, "image not taken");
  }

  pixels = static_cast<u8*>(UTILS_ALLOC(stride * height));
  rows = static_cast<png_bytep*>(UTILS_ALLOC(height * static_cast<u32>(sizeof(png_bytep))));
  if (!pixels || !rows) {
    UTILS_FREE(rows);
    UTILS_FREE(pixels);
    png_destroy_read_struct(&png, &info, nullptr);
    SetLastError(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  // The picture's top row lands last in memory: the engine's buffers are bottom-up.
  for (u32 i = 0; i < height; ++i) rows[i] = pixels + static_cast<size_t>(height - 1 - i) * stride;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  UTILS_FREE(rows);
  Adopt(static_cast<u16>(width), static_cast<u16>(height), static_cast<u8>(8 * bytes), pixels);
  return ERR_OK;
}

i32 C3DTextureRaw::WritePNG(const wchar* path, u8 topDown) {
  const u32 bytes = m_nBitsPerPixel / 8u;
  // Rows are read width bytes per pixel apart: a buffer without whole bytes per pixel would be
  // read past its end.
  if (!m_pPixels || m_nWidth == 0 || m_nHeight == 0 || bytes == 0) return ERR_FAILED;
  FILE* file = _wfopen(path, u"wb");
  if (!file) {
    SetLastError(ERR_FILE_NOT_CREATED);
    return ERR_FILE_NOT_CREATED;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  png_infop endInfo = info ? png_create_info_struct(png) : nullptr;
  if (!endInfo) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return ERR_FAILED;
  }
  png_bytep* volatile rows = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    UTILS_FREE(rows);
    png_destroy_info_struct(png, &endInfo);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return ERR_FAILED;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, m_nWidth, m_nHeight, 8, ColorTypeOf(m_nBitsPerPixel), PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  rows = static_cast<png_bytep*>(UTILS_ALLOC(m_nHeight * static_cast<u32>(sizeof(png_bytep))));
  if (!rows) {
    png_destroy_info_struct(png, &endInfo);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    SetLastError(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  const size_t stride = static_cast<size_t>(m_nWidth) * bytes;
  for (u32 i = 0; i < m_nHeight; ++i) rows[i] = m_pPixels + (topDown ? i : m_nHeight - 1u - i) * stride;
  png_write_image(png, rows);
  UTILS_FREE(rows);
  rows = nullptr;
  png_write_end(png, nullptr);
  png_destroy_info_struct(png, &endInfo);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 ? ERR_OK : ERR_FAILED;
}
