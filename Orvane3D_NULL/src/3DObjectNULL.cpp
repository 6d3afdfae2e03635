/*
 * Keeps an object's vertices in a zeroed CPU array and turns each draw into a record in the device
 * block's log. The render calls send the view transform, then resolve each entry to its source
 * entry and end in Record; the geometry-only calls skip the transform and the entry states.
 * InitConstruct must run before vertices can be written, because At rejects positions beyond
 * m_nStored. All kinds share one vertex struct, and KindValues decides which fields the setters
 * may fill.
 */
#include "Orvane3D_NULL/3DObjectNULL.h"

#include <cstring>

#include "Orvane3D_NULL/3DDeviceNULL.h"
#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DView.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

// The values a kind keeps per vertex.
enum VertexValue : u32 {
  VALUE_POSITION = 0x1,
  VALUE_DIFFUSE = 0x2,
  VALUE_UV = 0x4,
  VALUE_NORMAL = 0x8,
  VALUE_SPECULAR = 0x10,
  VALUE_UV2 = 0x20,
};

// An unknown kind yields 0, so Has is false for every value and the optional vertex fields stay
// zero.
u32 KindValues(u32 kind) {
  switch (kind) {
    case OBJECT_SCREEN: return VALUE_POSITION | VALUE_DIFFUSE | VALUE_UV;
    case OBJECT_LIT: return VALUE_POSITION | VALUE_NORMAL | VALUE_DIFFUSE | VALUE_SPECULAR | VALUE_UV;
    case OBJECT_MULTI_TEXTURE:
      return VALUE_POSITION | VALUE_NORMAL | VALUE_DIFFUSE | VALUE_SPECULAR | VALUE_UV | VALUE_UV2;
    case OBJECT_POINT_SPRITE: return VALUE_POSITION | VALUE_DIFFUSE;
    default: return 0;
  }
}

constexpr f32 kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

}  // namespace

C3DObjectNULL::C3DObjectNULL(CSharedInfos* sharedInfos, u32 kind) : C3DObjectPrivate(sharedInfos), m_nKind(kind) {}

C3DObjectNULL::~C3DObjectNULL() { UTILS_FREE(m_pVertices); }

bool C3DObjectNULL::Has(u32 value) const { return (KindValues(m_nKind) & value) != 0; }

// Checking m_nStored also covers missing storage: it is 0 whenever m_pVertices is null, so no
// separate null test is needed.
VertexNULL* C3DObjectNULL::At(u32 vertex) { return vertex < m_nStored ? &m_pVertices[vertex] : nullptr; }

i32 C3DObjectNULL::Release() {
  UTILS_FREE(m_pVertices);
  m_pVertices = nullptr;
  m_nStored = 0;
  m_bLocked = false;
  return C3DObjectPrivate::Release();
}

// ---- Drawing ---------------------------------------------------------------------------------

void C3DObjectNULL::ApplyView() {
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  if (!engine || !engine->m_pView) return;
  if (m_nKind == OBJECT_SCREEN) {
    engine->m_pView->ApplyScreenTransform();
  } else {
    engine->m_pView->ApplyViewTransform();
  }
}

void C3DObjectNULL::Render() {
  // Sent once for the whole object, so one Render adds a single transform however many entries it
  // draws.
  ApplyView();
  for (u32 e = 0; e < m_nEntryCount; ++e) {
    PrepareEntry(e);
    DrawEntry(e);
    EndEntry(e);
  }
}

void C3DObjectNULL::RenderEntry(u32 entry) {
  ApplyView();
  PrepareEntry(entry);
  DrawEntry(entry);
  EndEntry(entry);
}

void C3DObjectNULL::RenderGeometry() {
  for (u32 e = 0; e < m_nEntryCount; ++e) RenderEntryGeometry(e);
}

void C3DObjectNULL::RenderEntryGeometry(u32 entry) {
  const C3DObjectIndexEntry* e = Entry(entry);
  const C3DObjectIndexEntry* s = SourceEntry(entry);
  // The entry itself is read only after this test, which relies on SourceEntry giving null
  // whenever Entry does.
  if (!s) return;
  Record(entry, e->nSourceEntry, s->nStartIndex, s->nPrimitiveCount, s->nPrimitiveKind, static_cast<i32>(s->nCullMode),
         false);
}

void C3DObjectNULL::DrawEntry(u32 entry) {
  const C3DObjectIndexEntry* e = Entry(entry);
  const C3DObjectIndexEntry* s = SourceEntry(entry);
  if (!s) return;
  // The range comes from the source entry but the textures from the entry asked for: if entry 3
  // has source 1, the record holds nEntry 3, nSourceEntry 1, the range of entry 1 and the textures
  // of entry 3.
  Record(entry, e->nSourceEntry, s->nStartIndex, s->nPrimitiveCount, s->nPrimitiveKind, static_cast<i32>(s->nCullMode),
         true);
}

void C3DObjectNULL::DrawRange(u32 entry, u32 start, u32 count, u32 kind, i32 cullMode) {
  // The caller supplies the range, so no source entry is resolved and the entry is recorded as its
  // own source.
  Record(entry, entry, start, count, kind, cullMode, true);
}

void C3DObjectNULL::Record(u32 entry, u32 sourceEntry, u32 start, u32 count, u32 kind, i32 cullMode, bool states) {
  DeviceBlockNULL* device = DeviceNULL(m_pSharedInfos);
  // Without a loaded headless engine there is no log, and the draw is dropped silently.
  if (!device) return;
  DrawRecordNULL r = {};
  r.pObject = this;
  r.nEntry = entry;
  r.nSourceEntry = sourceEntry;
  r.nStartIndex = start;
  r.nPrimitiveCount = count;
  r.nPrimitiveKind = kind;
  r.nCullMode = cullMode;
  r.bStates = states;
  r.bScreen = m_nKind == OBJECT_SCREEN;
  r.nColor = m_nColor;
  r.nRenderFlags = m_nRenderFlags;
  // The matrix is copied, so moving the object later does not alter draws already logged. The
  // object and texture pointers are only borrowed and are valid no longer than what they point to.
  std::memcpy(r.matWorld, m_pMatrix ? m_pMatrix : kIdentity, sizeof(r.matWorld));
  for (u32 s = 0; s < OBJECT_STAGE_COUNT; ++s) r.apTextures[s] = GetEntryTexture(entry, s);
  device->drawLog.push_back(r);
}

// ---- Geometry --------------------------------------------------------------------------------

const void* C3DObjectNULL::GetVertexBuffer(u8* stride) {
  // The stride is passed as a u8, so VertexNULL must not grow beyond 255 bytes.
  if (stride) *stride = m_pVertices ? static_cast<u8>(sizeof(VertexNULL)) : 0;
  return m_pVertices;
}

i32 C3DObjectNULL::InitConstruct(u32 entries, u32 vertices, u32 indexes) {
  // The old vertices go first, so a failure in the base leaves an object without vertices rather
  // than one with a stale array.
  UTILS_FREE(m_pVertices);
  m_pVertices = nullptr;
  m_nStored = 0;
  if (C3DObjectPrivate::InitConstruct(entries, vertices, indexes) < 0) return ERR_FAILED;
  if (vertices == 0) return ERR_OK;
  // Zeroed memory matters beyond initial values: fields the kind does not keep are never written,
  // so their getters read 0. A screen object's normal, for example, reads as (0, 0, 0).
  m_pVertices = static_cast<VertexNULL*>(UTILS_CALLOC(vertices, sizeof(VertexNULL)));
  if (!m_pVertices) {
    m_nVertexCount = 0;  // nothing stored: walks over the vertices find none
    return ERR_FAILED;
  }
  m_nStored = vertices;
  return ERR_OK;
}

void C3DObjectNULL::LockIndices() {
  C3DObjectPrivate::LockIndices();
  m_bLocked = true;
}

void C3DObjectNULL::Update(u8 apply) {
  C3DObjectPrivate::Update(apply);
  // The flag is only recorded; the setters and getters here do not test it, so vertices can be
  // changed outside a LockIndices and Update pair.
  m_bLocked = false;
  if (m_pIndex) m_pIndex->Unlock(0);
}

void C3DObjectNULL::SetVertex(u32 vertex, f32 x, f32 y, f32 z, u32 diffuse, f32 u, f32 v, f32 nx, f32 ny, f32 nz,
                              u32 specular) {
  VertexNULL* p = At(vertex);
  if (!p) return;
  // Position and diffuse need no Has test because all four kinds keep them.
  p->position = {x, y, z};
  p->diffuse = diffuse;
  if (Has(VALUE_UV)) p->uv = {u, v};
  // Both sets get the same coordinates, so a different second set must be given through
  // SetVertexUV2 after this call; calling SetVertex again overwrites it.
  if (Has(VALUE_UV2)) p->uv2 = {u, v};
  if (Has(VALUE_NORMAL)) p->normal = {nx, ny, nz};
  if (Has(VALUE_SPECULAR)) p->specular = specular;
}

void C3DObjectNULL::SetVertexPosition(u32 vertex, f32 x, f32 y, f32 z) {
  if (VertexNULL* p = At(vertex)) p->position = {x, y, z};
}

void C3DObjectNULL::SetVertexUV(u32 vertex, f32 u, f32 v) {
  VertexNULL* p = At(vertex);
  if (p && Has(VALUE_UV)) p->uv = {u, v};
}

void C3DObjectNULL::SetVertexUV2(u32 vertex, f32 u, f32 v) {
  VertexNULL* p = At(vertex);
  if (p && Has(VALUE_UV2)) p->uv2 = {u, v};
}

void C3DObjectNULL::SetVertexNormal(u32 vertex, f32 nx, f32 ny, f32 nz) {
  VertexNULL* p = At(vertex);
  if (p && Has(VALUE_NORMAL)) p->normal = {nx, ny, nz};
}

void C3DObjectNULL::SetVertexColor(u32 vertex, u32 argb) {
  if (VertexNULL* p = At(vertex)) p->diffuse = argb;
}

void C3DObjectNULL::SetVertexSpecular(u32 vertex, u32 argb) {
  VertexNULL* p = At(vertex);
  if (p && Has(VALUE_SPECULAR)) p->specular = argb;
}

void C3DObjectNULL::GetVertex(u32 vertex, vec3* position, u32* diffuse, vec2* uv, vec3* normal, u32* specular) {
  // The base fills the outputs first; for a vertex beyond the storage its results are what the
  // caller gets.
  C3DObjectPrivate::GetVertex(vertex, position, diffuse, uv, normal, specular);
  const VertexNULL* p = At(vertex);
  if (!p) return;
  if (position) *position = p->position;
  if (diffuse) *diffuse = p->diffuse;
  if (uv) *uv = p->uv;
  if (normal) *normal = p->normal;
  if (specular) *specular = p->specular;
}

vec3* C3DObjectNULL::GetVertexPosition(vec3* out, u32 vertex) {
  // A vertex beyond the storage reads as the origin, which cannot be told apart from a vertex
  // really placed there.
  const VertexNULL* p = At(vertex);
  *out = p ? p->position : vec3{0.0f, 0.0f, 0.0f};
  return out;
}

vec2* C3DObjectNULL::GetVertexUV(vec2* out, u32 vertex) {
  const VertexNULL* p = At(vertex);
  *out = p ? p->uv : vec2{0.0f, 0.0f};
  return out;
}

vec2* C3DObjectNULL::GetVertexUV2(vec2* out, u32 vertex) {
  const VertexNULL* p = At(vertex);
  *out = p ? p->uv2 : vec2{0.0f, 0.0f};
  return out;
}

vec3* C3DObjectNULL::GetVertexNormal(vec3* out, u32 vertex) {
  const VertexNULL* p = At(vertex);
  *out = p ? p->normal : vec3{0.0f, 0.0f, 0.0f};
  return out;
}

u32 C3DObjectNULL::GetVertexColor(u32 vertex) {
  const VertexNULL* p = At(vertex);
  // The fallback 0 equals the colour of a vertex that was never written.
  return p ? p->diffuse : 0;
}

u32 C3DObjectNULL::GetVertexSpecular(u32 vertex) {
  const VertexNULL* p = At(vertex);
  return p ? p->specular : 0;
}

i32 C3DObjectNULL::ApplyStates() { return ERR_OK; }
