/*
 * Defines the vertex kinds an object can have by handing each constructor a layout table of
 * stride, vertex format and field offsets. C3DObjectDX90 does the buffer work from that table, so
 * a kind adds code here just where it behaves differently. The screen kind does so for its view
 * transform.
 */
#include "Orvane3D_DX90/3DObjectKinds_DX90.h"

#include <cstddef>

#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DView.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsLog.h"

namespace {

// An offset of -1 marks a field the vertex lacks, here normal, specular and second UV; the base
// class skips it on writes. The format flags must describe the same fields in Direct3D's fixed
// order.
constexpr VertexLayoutDX90 kScreenLayout = {sizeof(ScreenVertexDX90),
                                            D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1,
                                            offsetof(ScreenVertexDX90, color),
                                            -1,
                                            -1,
                                            offsetof(ScreenVertexDX90, u),
                                            -1};
constexpr VertexLayoutDX90 kNormalLayout = {
    sizeof(NormalVertexDX90),         D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1,
    offsetof(NormalVertexDX90, color), offsetof(NormalVertexDX90, nx),
    offsetof(NormalVertexDX90, specular), offsetof(NormalVertexDX90, u),
    -1};
constexpr VertexLayoutDX90 kMultiLayout = {
    sizeof(MultiVertexDX90),         D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2,
    offsetof(MultiVertexDX90, color), offsetof(MultiVertexDX90, nx),
    offsetof(MultiVertexDX90, specular), offsetof(MultiVertexDX90, u),
    offsetof(MultiVertexDX90, u2)};
// Stride 0 means no vertex records, so the base class opens no buffer and reads nothing.
constexpr VertexLayoutDX90 kPointLayout = {0, 0, -1, -1, -1, -1, -1};

}  // namespace

C3DObjectDX90Screen::C3DObjectDX90Screen(CSharedInfos* sharedInfos) : C3DObjectDX90(sharedInfos, kScreenLayout) {}

// Called from ApplyStream ahead of the world matrix; without an engine or view the current
// transform stays.
void C3DObjectDX90Screen::ApplyView() {
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  if (engine && engine->m_pView) engine->m_pView->ApplyScreenTransform();
}

C3DObjectDX90Normal::C3DObjectDX90Normal(CSharedInfos* sharedInfos) : C3DObjectDX90(sharedInfos, kNormalLayout) {}

C3DObjectDX90MultiTextures::C3DObjectDX90MultiTextures(CSharedInfos* sharedInfos)
    : C3DObjectDX90(sharedInfos, kMultiLayout) {}

C3DObjectDX90PointSprite::C3DObjectDX90PointSprite(CSharedInfos* sharedInfos)
    : C3DObjectDX90(sharedInfos, kPointLayout) {}

i32 C3DObjectDX90PointSprite::InitConstruct(u32, u32, u32) {
  UtilsLog(m_pSharedInfos->m_szLogPath, 0, u"# C3DObjectDX90PointSprite::InitConstruct not implemented !\n");
  return ERR_OK;
}
