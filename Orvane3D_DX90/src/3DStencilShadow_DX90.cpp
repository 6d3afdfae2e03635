/*
 * Darkens the frame with stencil-buffer shadow volumes, one caster per call of Draw. Draw counts
 * the faces of the caster's side and cap triangles in the stencil buffer with colour writes off,
 * then lays a full-frame quad over the picture that multiplies it by the shadow colour where a
 * count is left. The quad lives in a vertex buffer that Init makes and Draw refills when the back
 * buffer changes size, so without a successful Init Draw does no more than call the base class.
 */
#include "Orvane3D_DX90/3DStencilShadow_DX90.h"

#include <algorithm>
#include <cstring>

#include "Orvane3D_DX90/3DDevice_DX90.h"
#include "OrvanePlatform/D3D9.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"

namespace {

// A pre-transformed vertex of the shadow quad: back-buffer pixels, rhw, colour.
struct QuadVertex {
  f32 x, y, z, rhw;
  u32 color;
};
// The device reads the vertices by the layout kQuadFVF implies: four floats and a 32-bit colour, 4
// x 4 + 4 = 20 bytes. Padding or an added field would shift what it reads.
static_assert(sizeof(QuadVertex) == 20);
constexpr u32 kQuadFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
constexpr UINT kQuadBytes = 4 * sizeof(QuadVertex);
constexpr UINT kVolumeStride = 3 * sizeof(f32);

// The vertices of a list that are really there: the count, kept to whole triangles and to the
// list's capacity.
u32 UsableVertices(const f32* list, u32 count, u32 capacity) {
  // The division drops an incomplete last triangle: a count of 100 with a capacity of 80 gives 80
  // / 3 * 3 = 78.
  if (!list) return 0;
  return std::min(count, capacity) / 3 * 3;
}

// The count is in vertices and the device wants triangles, so it has to be a multiple of three, as
// UsableVertices makes it. The vertices are read straight from the caller's memory during the
// call.
void DrawTriangles(IDirect3DDevice9* device, const f32* list, u32 count) {
  if (count) device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, count / 3, list, kVolumeStride);
}

// Only the pass operation and the culled side differ between the two counting passes. A volume
// pixel changes the count when it passes the depth test; one hidden by the scene leaves it alone.
void SetStencilPass(IDirect3DDevice9* device, DWORD pass, DWORD cull) {
  device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  device->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
  device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
  device->SetRenderState(D3DRS_STENCILPASS, pass);
  device->SetRenderState(D3DRS_CULLMODE, cull);
  device->SetFVF(D3DFVF_XYZ);
}

}  // namespace

C3DStencilShadowDX90::~C3DStencilShadowDX90() {
  if (m_pQuad) m_pQuad->Release();
}

IDirect3DDevice9* C3DStencilShadowDX90::Device() const { return Direct3DDevice(m_pSharedInfos); }

void C3DStencilShadowDX90::BackBufferSize(u32* width, u32* height) const {
  // If either side is 0 both are replaced, so width and height come from the same source.
  const DeviceBlockDX90* block = DeviceDX90(m_pSharedInfos);
  *width = block ? block->m_presentParameters.BackBufferWidth : 0;
  *height = block ? block->m_presentParameters.BackBufferHeight : 0;
  // A back buffer of size 0 takes the window's.
  if (*width == 0 || *height == 0) {
    *width = m_pSharedInfos->m_nRealWidth;
    *height = m_pSharedInfos->m_nRealHeight;
  }
}

// Needs an existing m_pQuad. The size is stored only after a successful Unlock, so after a failed
// refill the next Draw sees the difference and tries again.
bool C3DStencilShadowDX90::FillQuad(u32 width, u32 height) {
  void* data = nullptr;
  if (m_pQuad->Lock(0, 0, &data, 0) < 0 || !data) return false;
  // Pixel coordinates of the back buffer with rhw 1: the quad covers the whole frame whatever
  // the virtual size of the game.
  const f32 w = static_cast<f32>(width), h = static_cast<f32>(height);
  // Strip order: bottom left, top left, bottom right, top right. Both triangles run clockwise on
  // screen, so the D3DCULL_CCW set in Draw keeps them. The black is not what appears, as Draw
  // takes the colour from the texture factor.
  const QuadVertex quad[4] = {
      {0.0f, h, 0.0f, 1.0f, 0xFF000000}, {0.0f, 0.0f, 0.0f, 1.0f, 0xFF000000},
      {w, h, 0.0f, 1.0f, 0xFF000000},    {w, 0.0f, 0.0f, 1.0f, 0xFF000000},
  };
  std::memcpy(data, quad, sizeof(quad));
  if (m_pQuad->Unlock() < 0) return false;
  m_nQuadWidth = width;
  m_nQuadHeight = height;
  return true;
}

// Can be called again: the old quad is released first. A failure after the base class's Init
// leaves m_pQuad null, and Draw then skips its own work.
i32 C3DStencilShadowDX90::Init(u32 casterCount, u32 shadowColor) {
  if (C3DStencilShadow::Init(casterCount, shadowColor) < 0) return ERR_FAILED;
  if (m_pQuad) m_pQuad->Release();
  m_pQuad = nullptr;
  m_nQuadWidth = m_nQuadHeight = 0;
  IDirect3DDevice9* device = Device();
  if (!device) return ERR_FAILED;
  IDirect3DVertexBuffer9* quad = nullptr;
  // A buffer in the managed pool outlives a device reset, so its contents need rewriting only when
  // the back-buffer size changes.
  if (device->CreateVertexBuffer(kQuadBytes, D3DUSAGE_WRITEONLY, kQuadFVF, D3DPOOL_MANAGED, &quad, nullptr) < 0 ||
      !quad) {
    return ERR_FAILED;
  }
  m_pQuad = quad;
  u32 width = 0, height = 0;
  BackBufferSize(&width, &height);
  if (!FillQuad(width, height)) {
    m_pQuad->Release();
    m_pQuad = nullptr;
    return ERR_FAILED;
  }
  return ERR_OK;
}

// The quad goes first, whatever the base class answers, so Draw has nothing to draw with even
// after a failed Release.
i32 C3DStencilShadowDX90::Release() {
  if (m_pQuad) m_pQuad->Release();
  m_pQuad = nullptr;
  m_nQuadWidth = m_nQuadHeight = 0;
  return C3DStencilShadow::Release() < 0 ? ERR_FAILED : ERR_OK;
}

void C3DStencilShadowDX90::Draw(u32 index) {
  C3DStencilShadow::Draw(index);
  if (index >= m_nCasterCount || !m_pCasters || !m_pQuad) return;
  const ShadowCasterRecord& r = m_pCasters[index];
  const u32 sides = UsableVertices(r.pSideList, r.nSideCount, r.nCapacity);
  const u32 caps = UsableVertices(r.pCapList, r.nCapCount, r.nCapacity);
  IDirect3DDevice9* device = Device();
  // Caps without sides are not drawn: they do not enclose a volume.
  if (sides == 0 || !device) return;
  u32 width = 0, height = 0;
  BackBufferSize(&width, &height);
  // Runs before any device state is changed here, so a failed refill can simply leave this shadow
  // out.
  if ((width != m_nQuadWidth || height != m_nQuadHeight) && !FillQuad(width, height)) return;

  device->SetTransform(D3DTS_WORLD, reinterpret_cast<const D3DMATRIX*>(m_matShadow));
  device->SetRenderState(D3DRS_LIGHTING, 0);
  device->SetRenderState(D3DRS_COLORVERTEX, 1);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  device->SetRenderState(D3DRS_ALPHAREF, 1);
  device->SetTexture(0, nullptr);
  device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  device->SetRenderState(D3DRS_STENCILENABLE, 1);
  device->SetRenderState(D3DRS_ZENABLE, 1);
  // The volume is tested against the scene's depth but writes neither depth nor colour; otherwise
  // it would hide later objects or show up in the picture.
  device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_STENCILMASK, 0xFFFFFFFF);
  device->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF);
  // Has no effect on the counting passes, whose test is D3DCMP_ALWAYS; the quad sets its own
  // reference below.
  device->SetRenderState(D3DRS_STENCILREF, 1);
  // Each caster counts from zero: a count left by an earlier caster would darken its area a
  // second time under this caster's quad.
  device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);

  // Front faces count up, back faces down; the caps belong to the volume in both passes, or
  // their area would never come back to zero.
  SetStencilPass(device, D3DSTENCILOP_INCR, D3DCULL_CCW);
  DrawTriangles(device, r.pSideList, sides);
  DrawTriangles(device, r.pCapList, caps);
  // D3DSTENCILOP_DECRSAT stops at 0, so counting up has to come first. Where a front and a back
  // face both pass the depth test the count goes 0, 1, 0 and the pixel stays lit; where only the
  // front face passes it stays 1 and is darkened.
  SetStencilPass(device, D3DSTENCILOP_DECRSAT, D3DCULL_CW);
  DrawTriangles(device, r.pSideList, sides);
  DrawTriangles(device, r.pCapList, caps);

  // The frame multiplied by the shadow colour wherever the count is not zero.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  device->SetRenderState(D3DRS_LIGHTING, 0);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, m_nShadowColor);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  // Source times frame, plus nothing: a shadow channel of 128 turns a frame channel of 200 into
  // about 100, and 255 leaves it unchanged.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  // The reference moves from 1 to 0 for the test that follows. Left at 1, it would darken the lit
  // pixels and skip those with a count of 1.
  device->SetRenderState(D3DRS_STENCILREF, 0);
  device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_NOTEQUAL);
  device->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
  device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
  device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device->SetFVF(kQuadFVF);
  // Has to follow the volume passes, because DrawPrimitiveUP leaves stream 0 unset.
  device->SetStreamSource(0, m_pQuad, 0, sizeof(QuadVertex));
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);

  // These states go to fixed values, not to those found on entry. The world matrix, lighting,
  // culling and the texture-factor colour of stage 0 stay as set here, so the next drawing code
  // must set its own.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  device->SetRenderState(D3DRS_STENCILENABLE, 0);
  device->SetRenderState(D3DRS_ZWRITEENABLE, 1);

  // Draws the volume's edges in white, with culling off so that the faces of both passes show. The
  // fill mode must return to solid, or later objects would be drawn as wireframes too.
  if (m_bShowConstruct) {
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    device->SetFVF(D3DFVF_XYZ);
    DrawTriangles(device, r.pSideList, sides);
    DrawTriangles(device, r.pCapList, caps);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  }
}
