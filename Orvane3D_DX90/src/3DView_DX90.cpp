#include "Orvane3D_DX90/3DView_DX90.h"

#include <algorithm>
#include <cmath>

#include "Orvane3D/3DWorld.h"
#include "Orvane3D_DX90/3DEngine_DX90.h"
#include "OrvaneUtils/SharedInfos.h"

C3DEngineDX90* C3DViewDX90::Engine() {
  // The engine that made the view outlives it: it is looked up once.
  if (!m_pEngine) m_pEngine = dynamic_cast<C3DEngineDX90*>(EngineOf(m_pSharedInfos));
  return m_pEngine;
}

void C3DViewDX90::ApplyTransform(const f32* projection, const f32* view) {
  if (IDirect3DDevice9* device = Direct3DDevice(m_pSharedInfos)) {
    device->SetTransform(D3DTS_PROJECTION, reinterpret_cast<const D3DMATRIX*>(projection));
    device->SetTransform(D3DTS_VIEW, reinterpret_cast<const D3DMATRIX*>(view));
  }
  if (C3DEngineDX90* engine = Engine()) {
    engine->SetShaderProjection(projection);
    engine->SetShaderView(view);
  }
}

void C3DViewDX90::ApplyViewTransform() {
  ApplyTransform(m_pSharedInfos->m_matProjection, m_pSharedInfos->m_matView);
}

void C3DViewDX90::ApplyScreenTransform() {
  ApplyTransform(m_pSharedInfos->m_matProjectionScreen, m_pSharedInfos->m_matViewScreen);
}

u16 C3DViewDX90::GammaEntry(u32 i, i32 brightness) {
  // A sum of 0 would make the exponent infinite, and one above 255 negative (0 to a negative
  // power): both are kept to the range the curve is meant for.
  const i32 v = std::clamp<i32>(brightness, 1, 255);
  const f32 e = std::log(0.5f);
  const f32 x = static_cast<f32>(i) * (1.0f / 255.0f);
  const f32 exponent = std::log(static_cast<f32>(v) * (1.0f / 255.0f)) / e;
  const f64 value = std::trunc(std::pow(static_cast<f64>(x), static_cast<f64>(exponent)) * 65535.0);
  return static_cast<u16>(std::clamp(value, 0.0, 65535.0));
}

i32 C3DViewDX90::SetGammaRamp() {
  const CSharedInfos* s = m_pSharedInfos;
  WORD* channels[3] = {m_gammaRamp.red, m_gammaRamp.green, m_gammaRamp.blue};
  for (u32 c = 0; c < 3; ++c) {
    // The settings come from parameter files: their sum is taken without overflow.
    const i64 sum = i64{s->m_nGammaInitial} + s->m_anGammaCorrect[c];
    const i32 brightness = static_cast<i32>(std::clamp<i64>(sum, 0, 256));
    for (u32 i = 0; i < 256; ++i) channels[c][i] = GammaEntry(i, brightness);
  }
  if (IDirect3DDevice9* device = Direct3DDevice(m_pSharedInfos)) device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &m_gammaRamp);
  return 0;
}

i32 C3DViewDX90::SetViewport(u32 x, u32 y, u32 width, u32 height) {
  C3DView::SetViewport(x, y, width, height);
  // The device's depth range is 0..1; the view distances are already in the projection.
  const D3DVIEWPORT9 viewport = {x, y, width, height, 0.0f, 1.0f};
  if (IDirect3DDevice9* device = Direct3DDevice(m_pSharedInfos)) device->SetViewport(&viewport);
  return 0;
}

i32 C3DViewDX90::DisableScissor() {
  C3DView::DisableScissor();
  if (IDirect3DDevice9* device = Direct3DDevice(m_pSharedInfos)) device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
  return 0;
}

i32 C3DViewDX90::SetScissor(u32 x, u32 y, u32 width, u32 height) {
  C3DView::SetScissor(x, y, width, height);
  if (IDirect3DDevice9* device = Direct3DDevice(m_pSharedInfos)) {
    const RECT rect = {static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + width),
                       static_cast<LONG>(y + height)};
    device->SetScissorRect(&rect);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
  }
  return 0;
}
