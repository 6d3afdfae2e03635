/*
 * Owns one Direct3D 9 texture: fills it from pictures in memory, sets up a texture stage to draw
 * with it, and copies the render target into it. CreateTexture makes a new single-level texture
 * and UpdateTexture rewrites the existing one; both use Fill and ConvertPixels, which turn a
 * bottom-up picture of 8, 16, 24 or 32 bits into top-down device texels. The width, height and
 * depth stored by CreateTexture are what UpdateTexture checks a new picture against. ApplyStage
 * turns the option bits and render flags into blend, stage and sampler states.
 */
#include "Orvane3D_DX90/3DTexture_DX90.h"

#include "Orvane3D/3DObject.h"
#include "Orvane3D_DX90/3DDevice_DX90.h"
#include "OrvanePlatform/D3D9.h"
#include "OrvanePlatform/D3DX9.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"

namespace {

// Bits of m_nOptions, which ApplyStage reads. If several magnification bits are set, point wins
// over linear, and linear over anisotropic.
constexpr u32 kOptionPointMin = 0x1;
constexpr u32 kOptionPointMag = 0x8;
constexpr u32 kOptionLinearMag = 0x10;
constexpr u32 kOptionAnisotropicMag = 0x20;
constexpr u32 kOptionAlphaBlend = 0x40;
constexpr u32 kOptionAdditive = 0x80;
constexpr u32 kOptionModulate = 0x100;
constexpr u32 kOptionMultiplyAdd = 0x200;
constexpr u32 kOptionNoAnisotropic = 0x400;
constexpr u32 kOptionWrapU = 0x1000;
constexpr u32 kOptionWrapV = 0x2000;

// Bytes of one texel of the device format of a depth of the table.
u32 TexelBytes(u8 bitsPerPixel) { return bitsPerPixel <= 16 ? 2u : 4u; }

// Argument 0 counts only for three-argument operations: D3DTOP_MULTIPLYADD gives argument 0 +
// argument 1 x argument 2, while D3DTOP_MODULATE multiplies arguments 1 and 2 and ignores it.
void SetStageOperations(IDirect3DDevice9* device, DWORD stage, DWORD colorOp, DWORD colorArg2, DWORD alphaOp,
                        DWORD alphaArg2) {
  device->SetTextureStageState(stage, D3DTSS_COLOROP, colorOp);
  device->SetTextureStageState(stage, D3DTSS_COLORARG0, D3DTA_CURRENT);
  device->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(stage, D3DTSS_COLORARG2, colorArg2);
  device->SetTextureStageState(stage, D3DTSS_ALPHAOP, alphaOp);
  device->SetTextureStageState(stage, D3DTSS_ALPHAARG0, D3DTA_CURRENT);
  device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, alphaArg2);
}

}  // namespace

C3DTextureDX90::~C3DTextureDX90() { ReleaseDeviceTexture(); }

IDirect3DDevice9* C3DTextureDX90::Device() const { return Direct3DDevice(m_pSharedInfos); }

void C3DTextureDX90::ReleaseDeviceTexture() {
  if (m_pTexture) m_pTexture->Release();
  m_pTexture = nullptr;
}

i32 C3DTextureDX90::Create() { return ERR_OK; }

i32 C3DTextureDX90::Release() {
  // If the base class refuses, the device texture is kept.
  if (C3DTexture::Release() < 0) return ERR_FAILED;
  ReleaseDeviceTexture();
  return ERR_OK;
}

// Changes the bound texture alone and leaves blend, stage and sampler states as they are, unlike
// ApplyStage. A null m_pTexture empties the stage.
void C3DTextureDX90::Bind(u32 stage) {
  if (IDirect3DDevice9* device = Device()) device->SetTexture(stage, m_pTexture);
}

// ---- Pixels ----------------------------------------------------------------------------------

u32 C3DTextureDX90::FormatOf(u8 bitsPerPixel) {
  // Depths 8 and 16 share the format of luminance and alpha; ConvertPixels supplies the alpha that
  // an 8-bit picture lacks. The 0 for other depths is the refusal that callers test for.
  switch (bitsPerPixel) {
    case 8:
    case 16: return D3DFMT_A8L8;
    case 24: return D3DFMT_X8R8G8B8;
    case 32: return D3DFMT_A8R8G8B8;
    default: return 0;
  }
}

bool C3DTextureDX90::ConvertPixels(u16 width, u16 height, u8 bitsPerPixel, const u8* pixels, u8* bits, i32 pitch) {
  if (!FormatOf(bitsPerPixel) || !bits || pitch < 0) return false;
  // The pitch is the byte length of a device row and may include padding. A row of 100 texels at
  // 24 bits needs 100 x 4 = 400 bytes; with a smaller pitch the rows would overlap and the last
  // one would run past the buffer.
  if (static_cast<size_t>(pitch) < static_cast<size_t>(width) * TexelBytes(bitsPerPixel)) return false;
  const size_t sourceTexel = bitsPerPixel / 8u;
  // Source rows are packed without padding: 3 texels at 24 bits take 9 bytes. With a height of 4,
  // texel row 0 then reads from offset 3 x 9 = 27.
  const size_t sourceRow = width * sourceTexel;
  static constexpr u8 kZeros[4] = {0, 0, 0, 0};
  // One loop per depth, so that each row is a plain loop the compiler can widen.
  const auto convert = [&](auto texel) {
    for (u32 r = 0; r < height; ++r) {
      // Texel row r (top-down) is the picture's row height - 1 - r of the bottom-up buffer.
      u8* out = bits + static_cast<size_t>(r) * static_cast<size_t>(pitch);
      // A null picture is black but still goes through the depth's own rule, so its alpha is 255
      // at 8 and 24 bits and 0 at 16 and 32.
      if (!pixels) {
        for (u32 x = 0; x < width; ++x) texel(out, kZeros, x);
        continue;
      }
      const u8* in = pixels + static_cast<size_t>(height - 1 - r) * sourceRow;
      for (u32 x = 0; x < width; ++x) texel(out, in + x * sourceTexel, x);
    }
  };
  switch (bitsPerPixel) {
    case 8:
      convert([](u8* out, const u8* in, u32 x) { out[2 * x] = in[0], out[2 * x + 1] = 255; });
      break;
    case 16:
      convert([](u8* out, const u8* in, u32 x) { out[2 * x] = in[0], out[2 * x + 1] = in[1]; });
      break;
    case 24:
      convert([](u8* out, const u8* in, u32 x) {
        // Red and blue change places, since the device format lies in memory as blue, green, red
        // and a fourth byte: 10, 20, 30 becomes 30, 20, 10, 255.
        out[4 * x] = in[2], out[4 * x + 1] = in[1], out[4 * x + 2] = in[0], out[4 * x + 3] = 255;
      });
      break;
    // Stands for 32 bits alone, as FormatOf has already refused the other depths.
    default:
      convert([](u8* out, const u8* in, u32 x) {
        out[4 * x] = in[2], out[4 * x + 1] = in[1], out[4 * x + 2] = in[0], out[4 * x + 3] = in[3];
      });
      break;
  }
  return true;
}

// Needs an existing m_pTexture. The whole of level 0 is locked and rewritten.
i32 C3DTextureDX90::Fill(u16 width, u16 height, u8 bitsPerPixel, const u8* pixels) {
  D3DLOCKED_RECT locked{};
  if (m_pTexture->LockRect(0, &locked, nullptr, 0) < 0) return ERR_FAILED;
  const bool converted =
      ConvertPixels(width, height, bitsPerPixel, pixels, static_cast<u8*>(locked.pBits), locked.Pitch);
  // UnlockRect stands first in the test so that it runs after a failed conversion too; the other
  // way round, the short circuit would leave the texture locked.
  if (m_pTexture->UnlockRect(0) < 0 || !converted) return ERR_FAILED;
  return ERR_OK;
}

i32 C3DTextureDX90::CreateTexture(u16 width, u16 height, u8 bitsPerPixel, const u8* pixels, const wchar* name) {
  // An unsupported depth leaves the texture as it was, image size included.
  const u32 format = FormatOf(bitsPerPixel);
  if (!format) return ERR_FAILED;
  // From here the old picture is lost. If the device is missing or creation fails, the object
  // keeps the new size but a null m_pTexture, which UpdateTexture refuses.
  m_nBitsPerPixel = bitsPerPixel;
  m_nWidth = width;
  m_nHeight = height;
  ReleaseDeviceTexture();
  IDirect3DDevice9* device = Device();
  if (!device) return ERR_FAILED;
  IDirect3DTexture9* texture = nullptr;
  // One mip level, so Fill has a single level to write. The managed pool allows the lock and keeps
  // the texels through a device reset.
  if (D3DXCreateTexture(device, width, height, 1, 0, static_cast<D3DFORMAT>(format), D3DPOOL_MANAGED, &texture) < 0 ||
      !texture) {
    return ERR_FAILED;
  }
  m_pTexture = texture;
  // A new texture's texels are zeros, which is already black at every depth but 8 bits (whose
  // alpha is opaque): a picture made without pixels is not written a second time.
  if ((pixels || bitsPerPixel == 8) && Fill(width, height, bitsPerPixel, pixels) < 0) return ERR_FAILED;
  return C3DTexture::CreateTexture(width, height, bitsPerPixel, pixels, name);
}

i32 C3DTextureDX90::UpdateTexture(u16 width, u16 height, u8 bitsPerPixel, const u8* pixels) {
  // The texels are rewritten in place: the caller's frame must match the texture exactly, or
  // the conversion would run past one of the two buffers.
  if (!m_pTexture || !pixels) return ERR_FAILED;
  // Each side is compared, not the byte count: a 64 x 32 picture is refused for a 32 x 64 texture.
  if (width != m_nWidth || height != m_nHeight || bitsPerPixel != m_nBitsPerPixel) return ERR_FAILED;
  return Fill(width, height, bitsPerPixel, pixels);
}

// ---- Stages ----------------------------------------------------------------------------------

void C3DTextureDX90::ApplyStage(u32 renderFlags, u32 stage) {
  IDirect3DDevice9* device = Device();
  if (!device) return;
  const u32 o = m_nOptions;
  const DWORD blend =
      (renderFlags & RENDER_ALPHA_BLEND) && (o & kOptionAlphaBlend) && m_pSharedInfos->m_bAlphaBlend.bOn ? 1 : 0;
  // Blending needs the render flag, the texture's own bit and the shared switch together. The
  // alpha test follows it, but its compare function and reference are not set here and stay as
  // they were.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, blend);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  // The additive bit keeps the frame at full weight: colour 0.4 with alpha 0.5 over a frame of 0.3
  // gives 0.2 + 0.3 = 0.5, where the usual mix gives 0.2 + 0.15 = 0.35.
  device->SetRenderState(D3DRS_DESTBLEND, o & kOptionAdditive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);

  // This flag outranks the option bits and takes the texture factor in place of the vertex colour.
  // In the next branch a current colour of 0.2, a texture of 0.5 and a vertex colour of 0.6 give
  // 0.2 + 0.5 x 0.4 = 0.4.
  if (renderFlags & RENDER_DIRECT_COLOR) {
    SetStageOperations(device, stage, D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTOP_MODULATE, D3DTA_TFACTOR);
  } else if ((o & kOptionMultiplyAdd) && !(o & kOptionModulate)) {
    // current + texture x (1 - vertex colour); the alpha of the stage before passes through.
    SetStageOperations(device, stage, D3DTOP_MULTIPLYADD, D3DTA_DIFFUSE | D3DTA_COMPLEMENT, D3DTOP_DISABLE,
                       D3DTA_CURRENT);
  } else {
    // Reached with the modulate bit, which cancels multiply-add, and also with neither bit set.
    SetStageOperations(device, stage, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_DIFFUSE);
  }

  device->SetSamplerState(stage, D3DSAMP_ADDRESSU, o & kOptionWrapU ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
  device->SetSamplerState(stage, D3DSAMP_ADDRESSV, o & kOptionWrapV ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
  device->SetSamplerState(stage, D3DSAMP_MINFILTER, o & kOptionPointMin ? D3DTEXF_POINT : D3DTEXF_LINEAR);
  // Linear remains when no magnification bit is set, and when the anisotropic bit is cancelled:
  // 0x20 | 0x400 ends here.
  DWORD filter = D3DTEXF_LINEAR;
  if (o & kOptionPointMag) {
    filter = D3DTEXF_POINT;
  } else if (o & kOptionLinearMag) {
    filter = D3DTEXF_LINEAR;
  } else if ((o & kOptionAnisotropicMag) && !(o & kOptionNoAnisotropic)) {
    filter = D3DTEXF_ANISOTROPIC;
  }
  device->SetSamplerState(stage, D3DSAMP_MAGFILTER, filter);
  device->SetSamplerState(stage, D3DSAMP_MIPFILTER, filter);
  device->SetTexture(stage, m_pTexture);
}

// ---- Screen copies ---------------------------------------------------------------------------

i32 C3DTextureDX90::CopyFromScreen(u8, u8, u8, i32) {
  // The four arguments are unused: the whole render target goes into the whole of level 0. Each
  // axis is scaled by itself, so a 1024 x 768 frame in a 512 x 512 texture is squeezed more in
  // width.
  IDirect3DDevice9* device = Device();
  if (!device || !m_pTexture) return ERR_FAILED;
  // The device's render target keeps the last presented frame until the next one is drawn.
  IDirect3DSurface9* source = nullptr;
  // GetRenderTarget and GetSurfaceLevel each add a reference, so every later way out has to
  // release the surfaces obtained so far, or they would stay alive after the copy.
  if (device->GetRenderTarget(0, &source) < 0 || !source) return ERR_FAILED;
  IDirect3DSurface9* destination = nullptr;
  if (m_pTexture->GetSurfaceLevel(0, &destination) < 0 || !destination) {
    source->Release();
    return ERR_FAILED;
  }
  // Null rectangles stand for the full surfaces. D3DX converts between their formats as well as
  // scaling, so the two need not match.
  const HRESULT copied = D3DXLoadSurfaceFromSurface(destination, nullptr, nullptr, source, nullptr, nullptr,
                                                    D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER, 0);
  destination->Release();
  source->Release();
  return copied < 0 ? ERR_FAILED : ERR_OK;
}
