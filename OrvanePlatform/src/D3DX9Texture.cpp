// The D3DX texture helpers and the matrix product, and the CPU copy of the back buffer into a
// texture that back ends use unless they have a faster one.
#include <algorithm>
#include <cmath>

#include "D3D9Device.h"

namespace {

// Right and bottom are exclusive, so a rectangle ending exactly at width or height passes, while
// an empty or inverted one fails. CopyUnscaled indexes its pixels with no check of its own and
// relies on this test having passed.
bool RectInside(const RECT& r, UINT width, UINT height) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= static_cast<LONG>(width) &&
         r.bottom <= static_cast<LONG>(height);
}

// Blends the four 8-bit channels separately and rounds to nearest: 0 and 255 at t = 0.25 give
// 63.75, stored as 64. t must lie in 0..1, otherwise a channel could leave its byte and spill into
// its neighbour.
uint32_t Lerp(uint32_t a, uint32_t b, float t) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    float ca = static_cast<float>((a >> shift) & 0xFF), cb = static_cast<float>((b >> shift) & 0xFF);
    out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
  }
  return out;
}

// Does no bounds check; x and y must already lie inside the texture. A format other than A8L8 is
// written as four bytes.
void StoreTexel(D3D9TextureData& texture, UINT x, UINT y, uint32_t argb) {
  uint8_t* texel = texture.bits.data() + size_t{texture.pitch} * y + size_t{texture.bytesPerTexel} * x;
  uint8_t a = static_cast<uint8_t>(argb >> 24), r = static_cast<uint8_t>(argb >> 16);
  uint8_t g = static_cast<uint8_t>(argb >> 8), b = static_cast<uint8_t>(argb);
  if (texture.format == D3DFMT_A8L8) {
    // The weights add up to 256, so adding 128 and shifting by 8 is a rounded division. White
    // stays 255, and pure red (255, 0, 0) becomes 19763 >> 8 = 77.
    texel[0] = static_cast<uint8_t>((77u * r + 150u * g + 29u * b + 128u) >> 8);
    texel[1] = a;
  } else {
    texel[0] = b;
    texel[1] = g;
    texel[2] = r;
    texel[3] = texture.format == D3DFMT_X8R8G8B8 ? 0xFF : a;
  }
}

// Reverses StoreTexel. Luminance is repeated in red, green and blue, and because the weights there
// sum to 256, a grey value survives a load and store unchanged.
uint32_t LoadTexel(const D3D9TextureData& texture, UINT x, UINT y) {
  const uint8_t* texel = texture.bits.data() + size_t{texture.pitch} * y + size_t{texture.bytesPerTexel} * x;
  if (texture.format == D3DFMT_A8L8) {
    uint32_t l = texel[0];
    return (uint32_t{texel[1]} << 24) | (l << 16) | (l << 8) | l;
  }
  // The stored X byte is ignored, so such a texel reads as opaque whatever was written there.
  uint32_t a = texture.format == D3DFMT_X8R8G8B8 ? 0xFFu : texel[3];
  return (a << 24) | (uint32_t{texel[2]} << 16) | (uint32_t{texel[1]} << 8) | texel[0];
}

// Copies the source rectangle of top-down ARGB pixels (`pitch` pixels a row) into a destination
// rectangle of the same size, row by row: sampled at pixel centres, either filter takes every
// pixel as it is.
void CopyUnscaled(const uint32_t* pixels, UINT pitch, const RECT& source, D3D9TextureData& dest, const RECT& destRect) {
  const UINT width = static_cast<UINT>(source.right - source.left);
  for (LONG row = 0; row < source.bottom - source.top; ++row) {
    // The pitch counts pixels, not bytes: with a pitch of 640, row 2 and left 10 the run starts at
    // index 1290.
    const uint32_t* in = pixels + size_t{pitch} * static_cast<UINT>(source.top + row) + static_cast<UINT>(source.left);
    const UINT y = static_cast<UINT>(destRect.top + row);
    // Luminance has to be computed from three channels, so this format goes texel by texel instead
    // of through the byte copy below.
    if (dest.format == D3DFMT_A8L8) {
      for (UINT x = 0; x < width; ++x) StoreTexel(dest, static_cast<UINT>(destRect.left) + x, y, in[x]);
      continue;
    }
    // B, G, R, A bytes are the little-endian 0xAARRGGBB word; an X byte is stored as 0xFF.
    const uint32_t alpha = dest.format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u;
    uint8_t* out =
        dest.bits.data() + size_t{dest.pitch} * y + size_t{dest.bytesPerTexel} * static_cast<UINT>(destRect.left);
    for (UINT x = 0; x < width; ++x) {
      const uint32_t argb = in[x] | alpha;
      out[4 * x] = static_cast<uint8_t>(argb);
      out[4 * x + 1] = static_cast<uint8_t>(argb >> 8);
      out[4 * x + 2] = static_cast<uint8_t>(argb >> 16);
      out[4 * x + 3] = static_cast<uint8_t>(argb >> 24);
    }
  }
}

// Scales the source rectangle of top-down ARGB pixels (`pitch` pixels a row) into the
// destination rectangle of the texture, sampling at pixel centres.
void CopyScaled(const uint32_t* pixels, UINT pitch, const RECT& source, D3D9TextureData& dest, const RECT& destRect,
                bool linear) {
  // Compares sizes, not positions: the two rectangles may sit at different places.
  if (source.right - source.left == destRect.right - destRect.left &&
      source.bottom - source.top == destRect.bottom - destRect.top) {
    CopyUnscaled(pixels, pitch, source, dest, destRect);
    return;
  }
  const float sw = static_cast<float>(source.right - source.left), sh = static_cast<float>(source.bottom - source.top);
  const float dw = static_cast<float>(destRect.right - destRect.left);
  const float dh = static_cast<float>(destRect.bottom - destRect.top);
  // Clamps to the source rectangle rather than to the whole image, so filtering at an edge repeats
  // the border pixel and does not bleed in pixels from outside the requested area.
  auto at = [&](LONG x, LONG y) {
    x = std::clamp(x, source.left, source.right - 1);
    y = std::clamp(y, source.top, source.bottom - 1);
    return pixels[size_t{pitch} * static_cast<UINT>(y) + static_cast<UINT>(x)];
  };
  for (LONG y = destRect.top; y < destRect.bottom; ++y) {
    // Maps the centre of a destination row into source rows. Shrinking 4 rows to 2 gives 0.5 * 4 /
    // 2 = 1.0 for the first and 3.0 for the second.
    float fy = (static_cast<float>(y - destRect.top) + 0.5f) * sh / dh;
    for (LONG x = destRect.left; x < destRect.right; ++x) {
      float fx = (static_cast<float>(x - destRect.left) + 0.5f) * sw / dw;
      uint32_t value;
      if (!linear) {
        // fx and fy are positive here, so the cast rounds down as needed.
        value = at(source.left + static_cast<LONG>(fx), source.top + static_cast<LONG>(fy));
      } else {
        // Moves to coordinates where whole numbers are pixel centres. Stretching 2 pixels to 4,
        // the first column has fx = 0.25 and px = -0.25: floor gives -1 and tx = 0.75, and
        // clamping turns both neighbours into pixel 0. A plain cast would give 0 and a negative
        // tx.
        float px = fx - 0.5f, py = fy - 0.5f;
        float x0 = std::floor(px), y0 = std::floor(py);
        LONG ix = source.left + static_cast<LONG>(x0), iy = source.top + static_cast<LONG>(y0);
        float tx = px - x0, ty = py - y0;
        uint32_t top = Lerp(at(ix, iy), at(ix + 1, iy), tx);
        uint32_t bottom = Lerp(at(ix, iy + 1), at(ix + 1, iy + 1), tx);
        value = Lerp(top, bottom, ty);
      }
      StoreTexel(dest, static_cast<UINT>(x), static_cast<UINT>(y), value);
    }
  }
}

}  // namespace

// Reads the whole back buffer even for a small source rectangle. destRect is not checked here; the
// caller must have done so, as D3DXLoadSurfaceFromSurface does.
HRESULT D3D9BackEnd::CopyBackBuffer(const RECT& source, D3D9TextureData& dest, const RECT& destRect, bool linear) {
  std::vector<uint32_t> pixels;
  UINT width = 0, height = 0;
  HRESULT result = ReadBackBuffer(&pixels, &width, &height);
  if (result < 0) return result;
  // The rectangle is tested against the size just read, and the vector must hold all its rows
  // before CopyScaled indexes it.
  if (!RectInside(source, width, height) || pixels.size() < size_t{width} * height) return D3DERR_INVALIDCALL;
  CopyScaled(pixels.data(), width, source, dest, destRect, linear);
  return D3D_OK;
}

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture9** texture) {
  if (!device || !texture) return D3DERR_INVALIDCALL;
  // The layer's textures have one level whatever was asked for.
  return device->CreateTexture(width, height, 1, usage, format, pool, texture, nullptr);
}

// Takes one of two routes: a source that belongs to a texture is unpacked to ARGB and scaled here,
// while a source without one stands for the back buffer and goes to the back end. Palettes and
// colour keys are refused.
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* destSurface, const PALETTEENTRY* destPalette,
                                   const RECT* destRect, IDirect3DSurface9* sourceSurface,
                                   const PALETTEENTRY* sourcePalette, const RECT* sourceRect, DWORD filter,
                                   D3DCOLOR colorKey) {
  // Every surface of this layer is a D3D9Surface.
  auto* dest = static_cast<D3D9Surface*>(destSurface);
  auto* source = static_cast<D3D9Surface*>(sourceSurface);
  if (!dest || !source || destPalette || sourcePalette || colorKey != 0) return D3DERR_INVALIDCALL;
  D3D9Texture* target = dest->Texture();
  // The destination has to be a texture; the back buffer can be a source but not a target.
  if (!target || target->Locked() || dest->Device() != source->Device()) return D3DERR_INVALIDCALL;
  D3D9Device* device = dest->Device();
  D3D9TextureData& data = target->Data();
  RECT to = destRect ? *destRect : RECT{0, 0, static_cast<LONG>(data.width), static_cast<LONG>(data.height)};
  if (!RectInside(to, data.width, data.height)) return D3DERR_INVALIDCALL;
  // The low byte selects the filter. Anything but none and point, the default included, is sampled
  // bilinearly.
  DWORD kind = filter == D3DX_DEFAULT ? D3DX_FILTER_TRIANGLE : (filter & 0xFF);
  bool linear = kind != D3DX_FILTER_NONE && kind != D3DX_FILTER_POINT;

  HRESULT result;
  if (D3D9Texture* from = source->Texture()) {
    if (from->Locked()) return D3DERR_INVALIDCALL;
    const D3D9TextureData& in = from->Data();
    RECT area = sourceRect ? *sourceRect : RECT{0, 0, static_cast<LONG>(in.width), static_cast<LONG>(in.height)};
    if (!RectInside(area, in.width, in.height)) return D3DERR_INVALIDCALL;
    // Unpacking the whole source first also lets source and destination be the same texture: the
    // scaling reads the old pixels even where the rectangles overlap.
    std::vector<uint32_t> pixels(size_t{in.width} * in.height);
    for (UINT y = 0; y < in.height; ++y) {
      for (UINT x = 0; x < in.width; ++x) pixels[size_t{in.width} * y + x] = LoadTexel(in, x, y);
    }
    if (device->Logging()) device->Log("LoadSurfaceFromSurface %s %s", target->Name().c_str(), from->Name().c_str());
    CopyScaled(pixels.data(), in.width, area, data, to, linear);
    result = D3D_OK;
  } else {
    RECT area = sourceRect ? *sourceRect
                           : RECT{0, 0, static_cast<LONG>(device->BackBufferWidth()),
                                  static_cast<LONG>(device->BackBufferHeight())};
    if (!RectInside(area, device->BackBufferWidth(), device->BackBufferHeight())) return D3DERR_INVALIDCALL;
    if (device->Logging()) device->Log("LoadSurfaceFromSurface %s RT", target->Name().c_str());
    result = device->BackEnd().CopyBackBuffer(area, data, to, linear);
  }
  // Reached by both routes; a failed back buffer copy does not report a change.
  if (result >= 0) target->Changed();
  return result;
}

// Computes a times b with rows of a against columns of b. The result is built in a local, so out
// may point to the same matrix as a or b.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  // With a missing input, out comes back with its contents untouched.
  if (!out || !a || !b) return out;
  D3DXMATRIX product;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a->m[row][k] * b->m[k][column];
      product.m[row][column] = sum;
    }
  }
  *out = product;
  return out;
}
