/*
 * Draws solid, gradient and patterned pictures in memory and encodes them as PNG, JPEG, TGA or
 * headerless RAW bytes. The encoders share DrawnImage, which holds 8-bit samples packed without
 * gaps, top row first. PNG and JPEG go through libpng and libjpeg, whose errors come back by
 * longjmp, so objects with destructors are kept out of the code being jumped over. Those two
 * encoders report a misfit by returning false and leave *out alone, EncodeRAW returns empty bytes,
 * and EncodeTGA checks nothing.
 */
#include "SeekData/ImageWriter.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace {

// ---- PNG ----------------------------------------------------------------------------------

void PngAppend(png_structp png, png_bytep data, size_t size) {
  // The io pointer is the buffer EncodePNG gave to png_set_write_fn; libpng calls this repeatedly
  // with consecutive pieces of the file.
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}
void PngFlush(png_structp) {}
// libpng requires its error handler not to return; the jump lands at the setjmp in EncodePNG.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

int PngColorType(u32 channels) {
  switch (channels) {
    case 1: return PNG_COLOR_TYPE_GRAY;
    case 2: return PNG_COLOR_TYPE_GRAY_ALPHA;
    case 3: return PNG_COLOR_TYPE_RGB;
    default: return PNG_COLOR_TYPE_RGB_ALPHA;
  }
}

// The rows as libpng takes them for the options: packed low-depth samples, 16-bit samples
// big-endian, or palette indexes (the palette and its alpha filled in).
bool PngRows(const DrawnImage& image, const PngOptions& o, std::vector<Bytes>* rows, std::vector<png_color>* palette,
             Bytes* alpha) {
  // PngOptionsFit must have passed before this runs: the pixel reads and shifts below rely on its
  // limits for size, channels and depth.
  const u32 depth = o.bitDepth;
  for (u32 y = 0; y < image.height; ++y) {
    Bytes row;
    if (o.palette) {
      Bytes indexes;
      for (u32 x = 0; x < image.width; ++x) {
        const u8* p = image.At(x, y);
        // Three-channel pictures count as opaque, so their alpha list is all 255 and EncodePNG
        // writes no tRNS chunk.
        const u8 a = image.channels == 4 ? p[3] : 255;
        u32 i = 0;
        // Linear search over all four values, so one colour with two alphas takes two entries. The
        // palette grows across rows, and indexes already given out stay valid because entries are
        // only appended.
        while (i < palette->size() &&
               !((*palette)[i].red == p[0] && (*palette)[i].green == p[1] && (*palette)[i].blue == p[2] && (*alpha)[i] == a)) {
          ++i;
        }
        if (i == palette->size()) {
          // Checked before adding: at depth 2 the palette holds four entries, and a fifth colour
          // fails the whole encoding.
          if (i == (1u << depth)) return false;
          palette->push_back({p[0], p[1], p[2]});
          alpha->push_back(a);
        }
        indexes.push_back(static_cast<u8>(i));
      }
      // Rounded up to whole bytes: 5 pixels at depth 2 are 10 bits, so 2 bytes. The zero fill
      // matters because the samples are ORed in.
      row.assign((image.width * depth + 7) / 8, 0);
      for (u32 x = 0; x < image.width; ++x) {
        const u32 bit = x * depth;
        // The leftmost pixel takes the highest bits. At depth 2, x = 1 starts at bit 2 and is
        // shifted left by 8 - 2 - 2 = 4.
        row[bit / 8] |= static_cast<u8>(indexes[x] << (8 - depth - bit % 8));
      }
    } else if (depth < 8) {
      row.assign((image.width * depth + 7) / 8, 0);
      for (u32 x = 0; x < image.width; ++x) {
        const u32 bit = x * depth;
        // Keeps the top bits of the sample: at depth 4, 0xAB becomes 0xA, and for x = 1 it lands
        // in the low half of the byte. Only channel 0 is read because low depths require one
        // channel.
        row[bit / 8] |= static_cast<u8>((image.At(x, y)[0] >> (8 - depth)) << (8 - depth - bit % 8));
      }
    } else {
      const u8* p = image.At(0, y);
      for (u32 i = 0; i < image.width * image.channels; ++i) {
        row.push_back(p[i]);
        // Doubling the byte scales exactly, 0xAB to 0xABAB and 255 to 65535, and makes the byte
        // order irrelevant.
        if (depth == 16) row.push_back(p[i]);
      }
    }
    rows->push_back(std::move(row));
  }
  return true;
}

// The pixel count must match the dimensions exactly, since PngRows reads whole rows by pointer. A
// palette needs colour channels because three bytes are read per pixel, and depths below 8 without
// one are limited to gray, as PNG itself demands.
bool PngOptionsFit(const DrawnImage& image, const PngOptions& o) {
  const u32 d = o.bitDepth;
  if (image.width == 0 || image.height == 0 || image.channels < 1 || image.channels > 4) return false;
  if (image.pixels.size() != static_cast<size_t>(image.width) * image.height * image.channels) return false;
  if (o.palette) return image.channels >= 3 && (d == 1 || d == 2 || d == 4 || d == 8);
  if (d == 1 || d == 2 || d == 4) return image.channels == 1;
  return d == 8 || d == 16;
}

// ---- JPEG ---------------------------------------------------------------------------------

struct JpegErrors {
  // Must stay the first member: libjpeg only knows the address of pub, and JpegErrorExit casts it
  // back to the whole struct.
  jpeg_error_mgr pub;
  std::jmp_buf recovery;
};

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->recovery, 1); }
void JpegQuiet(j_common_ptr) {}

// The encoded bytes, or false. Kept apart from the Bytes result so that nothing with a
// destructor lives between setjmp and longjmp.
bool JpegCompress(const DrawnImage& image, const JpegOptions& o, const u8* samples, u32 components,
                  unsigned char** data, unsigned long* size) {
  // Zeroed so that the cleanup after an early error finds no leftover pointers.
  jpeg_compress_struct cinfo{};
  JpegErrors errors;
  cinfo.err = jpeg_std_error(&errors.pub);
  // Set after jpeg_std_error, which fills in every handler and would overwrite these. The setjmp
  // must in turn come before the first call that can fail.
  errors.pub.error_exit = JpegErrorExit;
  errors.pub.output_message = JpegQuiet;
  if (setjmp(errors.recovery)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  // With *data null and *size 0, as EncodeJPEG passes them, libjpeg allocates the output with
  // malloc and reports it through both pointers; the caller frees it.
  jpeg_mem_dest(&cinfo, data, size);
  cinfo.image_width = image.width;
  cinfo.image_height = image.height;
  cinfo.input_components = static_cast<int>(components);
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  // The defaults depend on in_color_space, so that is set first; quality and progression then
  // adjust what the defaults filled in.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, static_cast<int>(o.quality), TRUE);
  if (o.progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  const u32 stride = image.width * components;
  // jpeg_write_scanlines advances next_scanline itself, so the loop needs no counter.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<u8*>(samples + static_cast<size_t>(cinfo.next_scanline) * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

// Comment segments (FF FE, length, bytes) of extra bytes in all; extra is 0 or at least 4.
void AppendComments(Bytes& out, u32 extra) {
  while (extra > 0) {
    // 65537 is the largest segment: 2 marker bytes plus a 16-bit length of at most 65535, which
    // includes its own 2 bytes.
    u32 take = extra < 65537 ? extra : 65537;
    // A rest of 1 to 3 bytes could not hold a segment. For extra = 65539, take drops from 65537 to
    // 65533 and leaves 6 instead of 2.
    if (extra - take > 0 && extra - take < 4) take -= 4;
    const u32 length = take - 2;  // the length field counts itself
    AppendU8(out, 0xFF);
    AppendU8(out, 0xFE);
    AppendU8(out, static_cast<u8>(length >> 8));
    AppendU8(out, static_cast<u8>(length));
    // Marker and length use 4 bytes, so a take of 4 makes a valid empty comment.
    out.insert(out.end(), take - 4, static_cast<u8>('.'));
    extra -= take;
  }
}

// ---- TGA ----------------------------------------------------------------------------------

void AppendTgaPixel(Bytes& out, const u8* p, u32 channels) {
  // TGA stores blue, green, red, then alpha. Reading p[2] means a picture needs at least three
  // channels.
  AppendU8(out, p[2]);
  AppendU8(out, p[1]);
  AppendU8(out, p[0]);
  if (channels == 4) AppendU8(out, p[3]);
}

}  // namespace

DrawnImage DrawSolid(u32 width, u32 height, u32 channels, const u8* color) {
  DrawnImage image{width, height, channels, {}};
  image.pixels.reserve(static_cast<size_t>(width) * height * channels);
  for (u32 i = 0; i < width * height; ++i) image.pixels.insert(image.pixels.end(), color, color + channels);
  return image;
}

DrawnImage DrawGradient(u32 width, u32 height, u32 channels, const u8* top, const u8* bottom) {
  DrawnImage image{width, height, channels, Bytes(static_cast<size_t>(width) * height * channels)};
  for (u32 y = 0; y < height; ++y) {
    // Weight of the bottom colour, 0 in the first row and 255 in the last: three rows get 0, 127
    // and 255. A single row is all top colour, which also avoids dividing by zero.
    const u32 weight = height > 1 ? y * 255 / (height - 1) : 0;
    for (u32 x = 0; x < width; ++x) {
      // Adding 127 rounds to nearest: from 0 to 10 at weight 127 gives (1270 + 127) / 255 = 5.
      for (u32 c = 0; c < channels; ++c)
        image.At(x, y)[c] = static_cast<u8>((top[c] * (255 - weight) + bottom[c] * weight + 127) / 255);
    }
  }
  return image;
}

// Wraps modulo 256: x = 30, y = 5, c = 1 sums to 325 and gives 69. It depends on nothing but its
// arguments, so a sample can be recomputed without the picture.
u8 PatternByte(u32 x, u32 y, u32 c) { return static_cast<u8>(x * 7 + y * 13 + c * 50); }

DrawnImage DrawPattern(u32 width, u32 height, u32 channels) {
  DrawnImage image{width, height, channels, Bytes(static_cast<size_t>(width) * height * channels)};
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      for (u32 c = 0; c < channels; ++c) image.At(x, y)[c] = PatternByte(x, y, c);
    }
  }
  return image;
}

bool EncodePNG(const DrawnImage& image, const PngOptions& options, Bytes* out) {
  if (!PngOptionsFit(image, options)) return false;
  std::vector<Bytes> rows;
  std::vector<png_color> palette;
  Bytes alpha;
  if (!PngRows(image, options, &rows, &palette, &alpha)) return false;
  std::vector<png_bytep> pointers;
  // libpng reads the rows through these pointers, so rows must not be changed or freed before
  // png_write_image is done.
  for (Bytes& row : rows) pointers.push_back(row.data());
  Bytes encoded;

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // libpng errors below return here. All containers are declared above this point, so the plain
  // return still destroys them.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &encoded, PngAppend, PngFlush);
  const int colorType = options.palette ? PNG_COLOR_TYPE_PALETTE : PngColorType(image.channels);
  png_set_IHDR(png, info, image.width, image.height, static_cast<int>(options.bitDepth), colorType,
               options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (options.palette) {
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    bool anyAlpha = false;
    // The tRNS chunk is written only if some palette entry is not fully opaque.
    for (u8 a : alpha) anyAlpha |= a != 255;
    if (anyAlpha) png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
  }
  png_write_info(png, info);
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  *out = std::move(encoded);
  return true;
}

bool EncodeJPEG(const DrawnImage& image, const JpegOptions& options, Bytes* out) {
  // 65500 is libjpeg's own limit for either dimension.
  if (image.width == 0 || image.height == 0 || image.width > 65500 || image.height > 65500) return false;
  if (image.pixels.size() != static_cast<size_t>(image.width) * image.height * image.channels) return false;
  if (options.cmyk ? image.channels != 3 : (image.channels != 1 && image.channels != 3)) return false;
  Bytes cmyk;
  const u8* samples = image.pixels.data();
  u32 components = image.channels;
  if (options.cmyk) {
    // Plain complement with black left at 0: RGB 255, 0, 0 becomes 0, 255, 255, 0. This is why the
    // cmyk option requires a three-channel picture.
    for (size_t i = 0; i < image.pixels.size(); i += 3) {
      cmyk.insert(cmyk.end(), {static_cast<u8>(255 - image.pixels[i]), static_cast<u8>(255 - image.pixels[i + 1]),
                               static_cast<u8>(255 - image.pixels[i + 2]), 0});
    }
    samples = cmyk.data();
    components = 4;
  }
  unsigned char* data = nullptr;
  unsigned long size = 0;
  const bool ok = JpegCompress(image, options, samples, components, &data, &size);
  if (!ok || size < 2) {
    std::free(data);
    return false;
  }
  Bytes encoded(data, data + 2);  // the start-of-image marker
  if (options.paddedSize != 0) {
    // paddedSize is the exact size wanted, and 0 asks for no padding. From 1000 encoded bytes,
    // 1000 adds nothing, 1004 adds one empty comment, while 1003 and 999 fail because no segment
    // fits the difference. The comments go right after the start-of-image marker, where decoders
    // skip them.
    const u64 extra = options.paddedSize >= size ? options.paddedSize - size : 0;
    if (options.paddedSize < size || (extra > 0 && extra < 4)) {
      std::free(data);
      return false;
    }
    AppendComments(encoded, static_cast<u32>(extra));
  }
  encoded.insert(encoded.end(), data + 2, data + size);
  std::free(data);
  *out = std::move(encoded);
  return true;
}

// Needs three or four channels and dimensions that fit 16 bits. Type 10 is run-length true colour
// and type 2 is uncompressed.
Bytes EncodeTGA(const DrawnImage& image, bool runLength) {
  Bytes out;
  const u8 header[12] = {0, 0, static_cast<u8>(runLength ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
  AppendBytes(out, header, sizeof header);
  AppendU16(out, static_cast<u16>(image.width));
  AppendU16(out, static_cast<u16>(image.height));
  AppendU8(out, static_cast<u8>(image.channels * 8));
  // A descriptor with clear origin bits means lower-left, which the row order below has to match.
  AppendU8(out, 0);
  const u32 channels = image.channels;
  for (u32 row = 0; row < image.height; ++row) {
    const u32 y = image.height - 1 - row;  // lower-left origin: the bottom row first
    u32 x = 0;
    while (x < image.width) {
      if (!runLength) {
        AppendTgaPixel(out, image.At(x++, y), channels);
        continue;
      }
      // Runs of equal pixels, else a literal stretch up to the next run; packets stay in a row.
      u32 run = 1;
      while (x + run < image.width && run < 128 && std::memcmp(image.At(x, y), image.At(x + run, y), channels) == 0) ++run;
      if (run > 1) {
        // High bit set plus the count minus one: a run of 2 gives 129, a run of 128 gives 255.
        AppendU8(out, static_cast<u8>(127 + run));
        AppendTgaPixel(out, image.At(x, y), channels);
        x += run;
        continue;
      }
      // Stops before two equal pixels so that they get a run packet of their own: the row A B C C
      // becomes a literal of 2 and a run of 2. It always takes at least the current pixel, so x
      // advances.
      u32 literal = 1;
      while (x + literal < image.width && literal < 128 &&
             !(x + literal + 1 < image.width &&
               std::memcmp(image.At(x + literal, y), image.At(x + literal + 1, y), channels) == 0)) {
        ++literal;
      }
      AppendU8(out, static_cast<u8>(literal - 1));
      for (u32 i = 0; i < literal; ++i) AppendTgaPixel(out, image.At(x + i, y), channels);
      x += literal;
    }
  }
  return out;
}

// The format has no header to record a size, so anything but 256 x 256 with three channels yields
// empty bytes. Rows go out bottom first.
Bytes EncodeRAW(const DrawnImage& image) {
  Bytes out;
  if (image.width != 256 || image.height != 256 || image.channels != 3 || image.pixels.size() != 256u * 256u * 3u) {
    return out;
  }
  for (u32 row = 0; row < 256; ++row) AppendBytes(out, image.At(0, 255 - row), 256 * 3);
  return out;
}
