/*
 * Makes smaller versions of pictures for the lower quality levels. QualityShift turns a quality
 * name into a number of halvings, IsScaledForQuality tells which entries take part, and
 * ShrinkPictureFile decodes a file, passes it through ShrinkImage and encodes it again in the
 * format its name asks for.
 */
#include "SeekData/QualityScale.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "Orvane3D/3DTextureRaw.h"
#include "OrvaneUtils/RegisterModules.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "SeekData/Check.h"
#include "SeekData/ImageCheck.h"
#include "World/PictureNames.h"

namespace {

// Shifts beyond this leave nothing of a picture the game could show.
constexpr u32 kShiftMax = 8;

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The source pixels a new pixel of one axis covers, with the share of each (the shares add up
// to 1).
struct Tap {
  u32 index;
  float weight;
};
// Going from 5 to 2 pixels, the step is 2.5: new pixel 0 covers old pixels 0 and 1 with 0.4 each
// and half of pixel 2 with 0.2, and new pixel 1 takes the other half with pixels 3 and 4.
std::vector<std::vector<Tap>> AxisTaps(u32 from, u32 to) {
  std::vector<std::vector<Tap>> taps(to);
  const double step = static_cast<double>(from) / to;
  for (u32 i = 0; i < to; ++i) {
    const double start = i * step, end = (i + 1) * step;
    for (u32 k = static_cast<u32>(start); k < from && k < end; ++k) {
      const double covered = std::min<double>(end, k + 1) - std::max<double>(start, k);
      if (covered > 0.0) taps[i].push_back({k, static_cast<float>(covered / step)});
    }
  }
  return taps;
}

// Adding a half makes the truncating cast round to nearest; the clamp keeps the value within a
// byte.
u8 ToByte(float v) { return static_cast<u8>(std::clamp(v + 0.5f, 0.0f, 255.0f)); }

}  // namespace

// Takes the quality without the dot that the suffixes are compared with; an unknown one gives
// kNoQuality.
u32 QualityShift(std::string_view quality) {
  const std::u16string suffix = u"." + UtilsUtf8ToUtf16(quality);
  for (const AssetQualityInfo& row : g_aAssetQualities) {
    if (row.szSuffix[0] && suffix == row.szSuffix) return row.nShift;
  }
  return kNoQuality;
}

bool IsScaledForQuality(std::string_view entryName) {
  if (!StartsWith(entryName, "textures/") && !StartsWith(entryName, "levels/")) return false;
  // The engine's raw format has one size only.
  if (!IsImageFile(entryName) || HasExtensionNoCase(entryName, ".raw")) return false;
  return !ParseSizeFromFileName(UtilsUtf8ToUtf16(entryName).c_str()).Present();
}

// Averages the area each new pixel covers. Sizes round to nearest and never fall below 1: a width
// of 100 with shift 3 gives (100 + 4) >> 3 = 13. Shift 0 and empty pictures come back unchanged.
DrawnImage ShrinkImage(const DrawnImage& image, u32 shift) {
  if (shift == 0 || image.width == 0 || image.height == 0) return image;
  shift = std::min(shift, kShiftMax);
  const u32 half = (1u << shift) / 2;
  DrawnImage out;
  out.width = std::max(1u, (image.width + half) >> shift);
  out.height = std::max(1u, (image.height + half) >> shift);
  out.channels = image.channels;
  out.pixels.resize(static_cast<size_t>(out.width) * out.height * out.channels);
  const auto across = AxisTaps(image.width, out.width), down = AxisTaps(image.height, out.height);
  const bool alpha = image.channels == 2 || image.channels == 4;
  const u32 colours = alpha ? image.channels - 1 : image.channels;
  for (u32 y = 0; y < out.height; ++y) {
    for (u32 x = 0; x < out.width; ++x) {
      float sum[4] = {}, alphaSum = 0.0f, plain[4] = {};
      for (const Tap& row : down[y]) {
        for (const Tap& column : across[x]) {
          const float w = row.weight * column.weight;
          const u8* p = image.At(column.index, row.index);
          // Colours are weighted by alpha so that invisible pixels don't tint the edges. An opaque
          // red pixel and a clear black one in equal shares give full red with alpha 128, not dark
          // red.
          const float a = alpha ? p[colours] * w : w;
          for (u32 c = 0; c < colours; ++c) {
            sum[c] += p[c] * a;
            plain[c] += p[c] * w;
          }
          alphaSum += a;
        }
      }
      u8* q = out.At(x, y);
      // Where all covered pixels are fully transparent there is no alpha to divide by, and the
      // plain average stands in.
      for (u32 c = 0; c < colours; ++c) q[c] = ToByte(alphaSum > 0.0f ? sum[c] / alphaSum : plain[c]);
      if (alpha) q[colours] = ToByte(alphaSum);
    }
  }
  return out;
}

// Replaces data only once the encoding has succeeded. The extension picks the encoder, so a
// picture that decodes but is not named .png, .jpg or .tga ends in the second error.
bool ShrinkPictureFile(std::string_view name, u32 shift, Bytes* data, std::string* error) {
  // The game's own decoder, without the game's size rules: the picture as the file holds it.
  auto shared = std::make_unique<CSharedInfos>();
  C3DTextureRaw raw(shared.get());
  if (data->size() > 0xFFFFFFFFu ||
      raw.MakeFromAddress(data->data(), static_cast<u32>(data->size()), UtilsUtf8ToUtf16(name).c_str()) < 0) {
    *error = "not a picture the game can read";
    return false;
  }
  DrawnImage image;
  image.width = raw.m_nWidth;
  image.height = raw.m_nHeight;
  image.channels = raw.m_nBitsPerPixel / 8u;
  image.pixels.resize(static_cast<size_t>(image.width) * image.height * image.channels);
  const size_t rowBytes = static_cast<size_t>(image.width) * image.channels;
  for (u32 y = 0; y < image.height; ++y)  // the decoder's rows run bottom-up
    std::memcpy(image.At(0, y), raw.m_pPixels + (image.height - 1 - y) * rowBytes, rowBytes);
  // The rows have been copied into image by now, so the decoder's pixels are no longer needed.
  raw.Release();

  const DrawnImage shrunk = ShrinkImage(image, shift);
  Bytes encoded;
  bool ok = false;
  if (HasExtensionNoCase(name, ".png")) {
    ok = EncodePNG(shrunk, PngOptions{}, &encoded);
  } else if (HasExtensionNoCase(name, ".jpg")) {
    ok = EncodeJPEG(shrunk, JpegOptions{}, &encoded);
  } else if (HasExtensionNoCase(name, ".tga")) {
    encoded = EncodeTGA(shrunk, false);
    ok = !encoded.empty();
  }
  if (!ok) {
    *error = "the shrunk picture cannot be encoded";
    return false;
  }
  *data = std::move(encoded);
  return true;
}
