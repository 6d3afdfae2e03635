/*
 * Draws an object from a Direct3D 9 vertex buffer and its index object, and gives access to single
 * vertices through the layout of its kind. InitConstruct makes the buffer, LockIndices opens it,
 * the setters write into it and Update closes it. ApplyStates records the object's fixed states
 * into a state block, which the draw calls replay before setting what can change between frames.
 * Render and RenderEntry do a complete draw, while PrepareEntry and DrawEntry split it into set-up
 * and drawing. The geometry variants leave materials, textures and cull mode as the caller set
 * them.
 */
#include "Orvane3D_DX90/3DObject_DX90.h"

#include <bit>
#include <cstring>

#include "Orvane3D/3DTexture.h"
#include "Orvane3D_DX90/3DEngine_DX90.h"
#include "Orvane3D_DX90/3DObjectIndex_DX90.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"

// ApplyMaterial passes an ObjectMaterial to the device through a pointer cast. This catches a
// change of size, but not a change in the order of the fields.
static_assert(sizeof(ObjectMaterial) == sizeof(D3DMATERIAL9));

namespace {

constexpr DWORD kVertexUsage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;

// Primitive kinds 0..5 of an entry.
constexpr D3DPRIMITIVETYPE kPrimitiveTable[] = {D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLELIST, D3DPT_TRIANGLEFAN,
                                                D3DPT_LINELIST,      D3DPT_LINESTRIP,    D3DPT_POINTLIST};
constexpr u32 kPrimitiveKinds = sizeof(kPrimitiveTable) / sizeof(kPrimitiveTable[0]);

// Word 8 taken as the device's cull value (Render, RenderEntry); values without a meaning there
// draw both faces.
DWORD RawCullMode(u32 word) { return word >= D3DCULL_NONE && word <= D3DCULL_CCW ? word : D3DCULL_NONE; }

// The engine's cull meaning (DrawEntry, DrawRange).
DWORD TableCullMode(i32 cull) {
  // The same word can mean different things on the two paths: 1 is D3DCULL_NONE to RawCullMode, so
  // Render shows both faces, while here 1 culls counter-clockwise faces.
  switch (cull) {
    case 0: return D3DCULL_NONE;
    case 2: return D3DCULL_CW;
    case 1:
    case 3:
    case -1: return D3DCULL_CCW;
    default: return D3DCULL_NONE;
  }
}

// Indexes (or vertices) a draw of `count` primitives of a kind reads; 0 for an unknown kind.
u64 DrawnCount(u32 kind, u32 count) {
  if (count == 0) return 0;
  // For a count of 4, a strip or fan reads 6 entries, a triangle list 12, a line list 8, a line
  // strip 5 and points 4. The 64-bit result keeps a huge count from wrapping past the range checks
  // of the callers.
  switch (kind) {
    case 0:
    case 2: return u64{count} + 2;
    case 1: return u64{count} * 3;
    case 3: return u64{count} * 2;
    case 4: return u64{count} + 1;
    case 5: return count;
    default: return 0;
  }
}

template <class T>
T Load(const u8* at) {
  // Copying the bytes avoids reading a typed value through a byte pointer, so neither alignment
  // nor aliasing rules matter for the offset.
  T value;
  std::memcpy(&value, at, sizeof(T));
  return value;
}

template <class T>
void Store(u8* at, const T& value) {
  std::memcpy(at, &value, sizeof(T));
}

void StoreVec3(u8* at, f32 x, f32 y, f32 z) {
  Store(at, x);
  Store(at + 4, y);
  Store(at + 8, z);
}

vec3 LoadVec3(const u8* at) { return {Load<f32>(at), Load<f32>(at + 4), Load<f32>(at + 8)}; }

void StoreUV(u8* at, f32 u, f32 v) {
  Store(at, u);
  Store(at + 4, v);
}

vec2 LoadUV(const u8* at) { return {Load<f32>(at), Load<f32>(at + 4)}; }

}  // namespace

// Opens the vertex buffer for one read when it is not open already, and closes it again.
class VertexReadDX90 {
 public:
  // m_opened becomes true just when this reader did the opening. Inside a LockIndices session it
  // stays false, so the destructor leaves the session and its writable state alone.
  explicit VertexReadDX90(C3DObjectDX90* object)
      : m_object(object), m_opened(!object->m_pLockedVertices && object->OpenVertices(D3DLOCK_READONLY)) {}
  ~VertexReadDX90() {
    if (m_opened) m_object->CloseVertices();
  }
  // A copy would close the same lock a second time, possibly one opened by somebody else in
  // between.
  VertexReadDX90(const VertexReadDX90&) = delete;
  VertexReadDX90& operator=(const VertexReadDX90&) = delete;

 private:
  C3DObjectDX90* m_object;
  bool m_opened;
};

C3DObjectDX90::C3DObjectDX90(CSharedInfos* sharedInfos, const VertexLayoutDX90& layout)
    : C3DObjectPrivate(sharedInfos), m_layout(layout) {}

C3DObjectDX90::~C3DObjectDX90() {
  ReleaseVertexBuffer();
  ReleaseStateBlock();
}

IDirect3DDevice9* C3DObjectDX90::Device() const { return Direct3DDevice(m_pSharedInfos); }

C3DEngineDX90* C3DObjectDX90::Engine() {
  // The engine that made the object outlives it: it is looked up once.
  if (!m_pEngine) m_pEngine = dynamic_cast<C3DEngineDX90*>(EngineOf(m_pSharedInfos));
  return m_pEngine;
}

// InitConstruct creates the buffer with m_nVertexUsage, so this has to run first for the buffer to
// get the dynamic usage.
i32 C3DObjectDX90::Create() {
  const i32 result = C3DObject::Create();
  if (result >= 0) m_nVertexUsage = kVertexUsage;
  return result;
}

// Unlocks before dropping the reference. The cleared pointer makes repeated calls harmless and
// turns later opens into a plain failure.
void C3DObjectDX90::ReleaseVertexBuffer() {
  if (!m_pVertexBuffer) return;
  CloseVertices();
  m_pVertexBuffer->Release();
  m_pVertexBuffer = nullptr;
}

// Maps the whole buffer, since offset and size are both 0. Flags of 0 give read and write access.
// On failure the lock fields keep their values, so callers that switch modes close first and are
// left with a closed buffer.
bool C3DObjectDX90::OpenVertices(DWORD flags) {
  void* data = nullptr;
  if (!m_pVertexBuffer || m_pVertexBuffer->Lock(0, 0, &data, flags) < 0 || !data) return false;
  m_pLockedVertices = static_cast<u8*>(data);
  m_bVerticesWritable = !(flags & D3DLOCK_READONLY);
  return true;
}

void C3DObjectDX90::CloseVertices() {
  if (m_pVertexBuffer && m_pLockedVertices) m_pVertexBuffer->Unlock();
  m_pLockedVertices = nullptr;
  m_bVerticesWritable = false;
}

void C3DObjectDX90::ReleaseStateBlock() {
  if (m_pStateBlock) m_pStateBlock->Release();
  m_pStateBlock = nullptr;
}

i32 C3DObjectDX90::Release() {
  ReleaseVertexBuffer();
  ReleaseStateBlock();
  return C3DObjectPrivate::Release() < 0 ? ERR_FAILED : ERR_OK;
}

// ---- Draw states -----------------------------------------------------------------------------

void C3DObjectDX90::ApplyDrawStates(IDirect3DDevice9* device, bool pointSize) {
  const CSharedInfos* s = m_pSharedInfos;
  const u32 flags = m_nRenderFlags;
  // The object's own fixed states first: with render flag 0x400 together with the shader
  // constants, without it alone.
  if (flags & RENDER_SHADER_CONSTANTS) {
    ApplyShaderConstants();
  } else {
    if (m_pStateBlock) m_pStateBlock->Apply();
    device->SetRenderState(D3DRS_TEXTUREFACTOR, m_nColor);
  }
  // From here on the values override what the state block just set. They combine an object flag
  // with a shared switch that may have changed since the block was recorded.
  device->SetRenderState(D3DRS_ZENABLE, (flags & RENDER_DEPTH_TEST) ? TRUE : FALSE);
  // The block records depth writing from the object flag alone; the shared switch takes effect
  // here, so toggling it needs no new block.
  device->SetRenderState(D3DRS_ZWRITEENABLE, (flags & RENDER_DEPTH_WRITE) && s->m_bDepthWrite.bOn ? TRUE : FALSE);
  device->SetRenderState(D3DRS_FOGENABLE, (flags & RENDER_FOG) && s->m_fog.bEnabled ? TRUE : FALSE);
  const DWORD blend = (flags & RENDER_ALPHA_BLEND) && s->m_bAlphaBlend.bOn ? TRUE : FALSE;
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
  // Alpha testing follows blending here, replacing the value from the block. The compare function
  // and reference still come from the block, where D3DCMP_ALWAYS lets each pixel pass unless
  // RENDER_ALPHA_TEST was set.
  device->SetRenderState(D3DRS_ALPHATESTENABLE, blend);
  device->SetRenderState(D3DRS_SPECULARENABLE, (flags & RENDER_SPECULAR) && s->m_bSpecular.bOn ? TRUE : FALSE);
  device->SetRenderState(D3DRS_FILLMODE, (flags & RENDER_WIREFRAME) || s->m_bWireframe ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
  // Direct3D takes float render states as their raw bits, so 1.0f has to arrive as 0x3F800000 and
  // not as the integer 1.
  if (pointSize && (m_nCreationFlags & OBJECT_POINT_SPRITE)) device->SetRenderState(D3DRS_POINTSIZE, std::bit_cast<DWORD>(m_fPointSize));
  ApplyStream(device);
}

void C3DObjectDX90::ApplyStream(IDirect3DDevice9* device) {
  ApplyView();
  C3DEngineDX90* engine = Engine();
  // A matrix set from outside wins over the object's own. It goes to the shader when vertex
  // constants exist and to the fixed-function world transform otherwise.
  const f32* matrix = m_pMatrix ? m_pMatrix : m_matOwn;
  if (engine && engine->m_pVertexConstants) {
    engine->SetShaderWorld(matrix);
    engine->UpdateShaderConstants();
  } else {
    device->SetTransform(D3DTS_WORLD, reinterpret_cast<const D3DMATRIX*>(matrix));
  }
  device->SetStreamSource(0, m_pVertexBuffer, 0, m_nVertexStride);
  // Without a vertex shader in use the object's own format describes the stream (a shader whose
  // vertex part failed leaves the vertex path to the fixed function); without a pixel shader the
  // fixed-function stages draw.
  if (!engine || !engine->m_pVertexConstants) device->SetFVF(m_nFVF);
  if (!engine || !engine->m_pPixelConstants) device->SetPixelShader(nullptr);
}

// Does nothing without materials, for an entry out of range or with the flag off, in which case
// the device keeps the material set last.
void C3DObjectDX90::ApplyMaterial(u32 entry) {
  IDirect3DDevice9* device = Device();
  if (!(m_nRenderFlags & RENDER_MATERIALS) || !m_pMaterials || entry >= m_nEntryCount || !device) return;
  device->SetMaterial(reinterpret_cast<const D3DMATERIAL9*>(&m_pMaterials[entry]));
}

void C3DObjectDX90::ApplyStages(u32 entry, bool directColor) {
  IDirect3DDevice9* device = Device();
  const u32 flags = m_nRenderFlags;
  // Cleared first so that an entry without a texture does not draw with the one left by the
  // previous entry.
  device->SetTexture(0, nullptr);
  C3DTexture* stage0 = (flags & RENDER_TEXTURE_STAGE0) ? GetEntryTexture(entry, 0) : nullptr;
  if (stage0) {
    stage0->ApplyStage(flags, 0);
  } else if (directColor && (flags & RENDER_DIRECT_COLOR)) {
    // The vertex colour times the object colour.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG0, D3DTA_CURRENT);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG0, D3DTA_CURRENT);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  }
  // Stage 0 was handled above. A higher stage without a texture is left as it is, not cleared.
  if (flags & RENDER_TEXTURE_STAGES) {
    for (u32 stage = 1; stage < OBJECT_STAGE_COUNT; ++stage) {
      if (C3DTexture* texture = GetEntryTexture(entry, stage)) texture->ApplyStage(flags, stage);
    }
  }
}

// ---- Drawing ---------------------------------------------------------------------------------

bool C3DObjectDX90::Drawable(const C3DObjectIndexEntry& record) const {
  // Direct3D does not check these ranges for the caller, so a bad record is dropped here before it
  // can read past either buffer.
  if (!m_pIndex || !m_pVertexBuffer || record.nPrimitiveKind >= kPrimitiveKinds) return false;
  const u64 indexes = DrawnCount(record.nPrimitiveKind, record.nPrimitiveCount);
  // With 100 indexes, a strip of 10 triangles starting at 90 needs 12 and would end at 102, so it
  // is refused. The sum is 64-bit so that a large start cannot wrap.
  if (indexes == 0 || u64{record.nStartIndex} + indexes > m_pIndex->m_nIndexCount) return false;
  return record.nBaseVertex < m_nVertexCount && u64{record.nBaseVertex} + record.nVertexCount <= m_nVertexCount;
}

void C3DObjectDX90::DrawRecord(IDirect3DDevice9* device, const C3DObjectIndexEntry& record) {
  if (!Drawable(record)) return;
  // The base vertex is added to each index by the device. The 0 is the lowest index used, counted
  // from that base, and nVertexCount is the size of the range after it.
  device->DrawIndexedPrimitive(kPrimitiveTable[record.nPrimitiveKind], static_cast<INT>(record.nBaseVertex), 0,
                               record.nVertexCount, record.nStartIndex, record.nPrimitiveCount);
}

// Sets the shared states once, then takes material, textures, index buffer and cull mode per entry
// before drawing. An entry can refer to another through nSourceEntry; ownRecords decides whose
// textures, cull mode and ranges are used. Entries lacking a record or a source are skipped
// without stopping the loop.
void C3DObjectDX90::RenderEntries(u32 first, u32 end, bool ownRecords) {
  IDirect3DDevice9* device = Device();
  if (!device || !m_pIndex) return;
  ApplyDrawStates(device, true);
  for (u32 e = first; e < end; ++e) {
    const C3DObjectIndexEntry* record = Entry(e);
    const C3DObjectIndexEntry* source = SourceEntry(e);
    if (!record || !source) continue;
    const u32 a = record->nSourceEntry;
    // Render takes everything from the source entry; RenderEntry only its material.
    const C3DObjectIndexEntry& drawn = ownRecords ? *record : *source;
    ApplyMaterial(a);
    ApplyStages(ownRecords ? e : a, true);
    m_pIndex->Apply(e);
    device->SetRenderState(D3DRS_CULLMODE, RawCullMode(drawn.nCullMode));
    DrawRecord(device, drawn);
  }
}

void C3DObjectDX90::Render() { RenderEntries(0, m_nEntryCount, false); }

void C3DObjectDX90::RenderEntry(u32 entry) {
  if (entry < m_nEntryCount) RenderEntries(entry, entry + 1, true);
}

// Binds transform and stream and then just draws. Depth, blending, textures, material and cull
// mode stay as the caller left them, which suits passes that bring their own states.
void C3DObjectDX90::RenderEntriesGeometry(u32 first, u32 end, bool ownRecords) {
  IDirect3DDevice9* device = Device();
  if (!device || !m_pIndex) return;
  ApplyStream(device);
  for (u32 e = first; e < end; ++e) {
    const C3DObjectIndexEntry* record = ownRecords ? Entry(e) : SourceEntry(e);
    if (!record) continue;
    m_pIndex->Apply(e);
    DrawRecord(device, *record);
  }
}

void C3DObjectDX90::RenderGeometry() { RenderEntriesGeometry(0, m_nEntryCount, false); }

void C3DObjectDX90::RenderEntryGeometry(u32 entry) {
  if (entry >= m_nEntryCount) return;
  // RenderGeometry has no such step, so a caller that needs this object's colour constants there
  // has to apply them itself.
  if (m_nRenderFlags & RENDER_SHADER_CONSTANTS) ApplyShaderConstants();
  RenderEntriesGeometry(entry, entry + 1, true);
}

// Does the set-up for DrawEntry and stops short of drawing. Cull mode and point size are left out
// because DrawEntry sets them itself. Textures come from the source entry, and the direct colour
// stages are not set up here.
void C3DObjectDX90::PrepareEntry(u32 entry) {
  IDirect3DDevice9* device = Device();
  const C3DObjectIndexEntry* record = Entry(entry);
  if (!device || !m_pIndex || !record || !SourceEntry(entry)) return;
  ApplyDrawStates(device, false);
  const u32 a = record->nSourceEntry;
  ApplyMaterial(a);
  ApplyStages(a, false);
  m_pIndex->Apply(a);
}

// Binds no stream, transform or texture, so PrepareEntry or equal set-up must come first. The cull
// word goes through TableCullMode, unlike in Render.
void C3DObjectDX90::DrawEntry(u32 entry) {
  IDirect3DDevice9* device = Device();
  const C3DObjectIndexEntry* source = SourceEntry(entry);
  if (!device || !source) return;
  // The entry's own indexes and ranges, as every other draw of an entry: a draw without indexes
  // from its start index would read other vertices than the entry's.
  if (m_nCreationFlags & OBJECT_POINT_SPRITE) device->SetRenderState(D3DRS_POINTSIZE, std::bit_cast<DWORD>(m_fPointSize));
  device->SetRenderState(D3DRS_TEXTUREFACTOR, m_nColor);
  device->SetRenderState(D3DRS_CULLMODE, TableCullMode(static_cast<i32>(source->nCullMode)));
  m_pIndex->Apply(Entry(entry)->nSourceEntry);
  DrawRecord(device, *source);
}

// Draws straight from the vertex buffer without indexes and ignores its first argument. The stream
// must already be bound.
void C3DObjectDX90::DrawRange(u32, u32 start, u32 count, u32 kind, i32 cullMode) {
  IDirect3DDevice9* device = Device();
  if (!device || !m_pVertexBuffer) return;
  // 0xFFFFFFFF stands for point lists, row 5 of the table; other values past the table are refused
  // below.
  const u32 row = kind == 0xFFFFFFFF ? 5 : kind;
  if (row >= kPrimitiveKinds) return;
  const u64 vertices = DrawnCount(row, count);
  // Four listed triangles from vertex 6 read 12 vertices, so the buffer must hold at least 18.
  if (vertices == 0 || u64{start} + vertices > m_nVertexCount) return;
  if (m_nCreationFlags & OBJECT_POINT_SPRITE) device->SetRenderState(D3DRS_POINTSIZE, std::bit_cast<DWORD>(m_fPointSize));
  device->SetRenderState(D3DRS_TEXTUREFACTOR, m_nColor);
  device->SetRenderState(D3DRS_CULLMODE, TableCullMode(cullMode));
  device->DrawPrimitive(kPrimitiveTable[row], start, count);
}

// ---- States ----------------------------------------------------------------------------------

C3DObjectDX90::StateBlockInputs C3DObjectDX90::CurrentStateInputs(IDirect3DDevice9* device) const {
  // Must list what ApplyStates reads apart from the colour. A new state read there but missing
  // here would leave an outdated block in use, because the comparison would still find the inputs
  // equal.
  const CSharedInfos* s = m_pSharedInfos;
  // The object colour is left out: every use of the block sets the texture factor after it.
  return {device,
          m_nRenderFlags,
          s->m_nColorAmbient,
          s->m_aLights[0].bEnabled,
          s->m_aLights[1].bEnabled,
          s->m_fog.bEnabled,
          s->m_bLighting.bOn,
          s->m_bSpecular.bOn};
}

i32 C3DObjectDX90::ApplyStates() {
  IDirect3DDevice9* device = Device();
  // Vertex writes close with Update(true) (an animated texture at each of its frames): the
  // block they would record is the one held whenever nothing it is made from has changed.
  const StateBlockInputs inputs = CurrentStateInputs(device);
  // A missing block is recorded again even when the inputs match, which covers the time after a
  // device loss or a failed recording.
  if (m_pStateBlock && device && inputs == m_stateInputs) return ERR_OK;
  ReleaseStateBlock();
  // Until EndStateBlock the device records the calls below instead of carrying them out. If
  // recording cannot start, the result is still ERR_OK and the object draws without a block, since
  // its users test the pointer.
  if (!device || (device->BeginStateBlock()) < 0) return ERR_OK;
  m_stateInputs = inputs;
  const CSharedInfos* s = m_pSharedInfos;
  const u32 flags = m_nRenderFlags;

  // Brings four stages to a known neutral state, so nothing set by another object shows through.
  // The same counter also switches off lights 0 to 3; lights 0 and 1 are decided again further
  // down.
  for (DWORD stage = 0; stage < 4; ++stage) {
    device->SetTexture(stage, nullptr);
    device->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    for (const D3DTEXTURESTAGESTATETYPE argument : {D3DTSS_COLORARG0, D3DTSS_COLORARG1, D3DTSS_COLORARG2,
                                                    D3DTSS_ALPHAARG0, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2}) {
      device->SetTextureStageState(stage, argument, D3DTA_CURRENT);
    }
    device->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    device->SetSamplerState(stage, D3DSAMP_ADDRESSW, D3DTADDRESS_WRAP);
    device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
    device->LightEnable(stage, FALSE);
  }

  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG0, D3DTA_CURRENT);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG0, D3DTA_CURRENT);
  // Stage 0 multiplies two arguments: texture and vertex colour normally, object colour and
  // texture with direct colour plus a texture, object colour and vertex colour with direct colour
  // alone.
  DWORD argument1 = D3DTA_TEXTURE, argument2 = D3DTA_DIFFUSE;
  if (flags & RENDER_DIRECT_COLOR) {
    argument1 = D3DTA_TFACTOR;
    argument2 = (flags & RENDER_TEXTURE_STAGE0) ? D3DTA_TEXTURE : D3DTA_DIFFUSE;
  }
  device->SetTextureStageState(0, D3DTSS_COLORARG1, argument1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, argument1);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, argument2);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, argument2);

  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
  device->SetRenderState(D3DRS_ALPHAREF, 0);
  device->SetRenderState(D3DRS_CLIPPING, TRUE);
  device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
  device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
  device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
  device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_AMBIENT, s->m_nColorAmbient);
  device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
  device->SetRenderState(D3DRS_DITHERENABLE, FALSE);
  device->SetRenderState(D3DRS_LOCALVIEWER, FALSE);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, m_nColor);

  for (DWORD stage = 0; stage < 3; ++stage) device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
  device->SetTexture(1, nullptr);
  device->SetTexture(2, nullptr);
  device->LightEnable(1, FALSE);
  device->LightEnable(2, FALSE);
  device->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(2, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetTextureStageState(2, D3DTSS_COLORARG1, D3DTA_CURRENT);
  device->SetTextureStageState(2, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device->SetTextureStageState(2, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
  device->SetTextureStageState(2, D3DTSS_ALPHAARG2, D3DTA_CURRENT);

  device->LightEnable(0, (flags & RENDER_LIGHTS) && s->m_aLights[0].bEnabled ? TRUE : FALSE);
  device->LightEnable(1, (flags & RENDER_LIGHTS) && s->m_aLights[1].bEnabled ? TRUE : FALSE);
  device->LightEnable(2, FALSE);

  device->SetRenderState(D3DRS_FOGENABLE, (flags & RENDER_FOG) && s->m_fog.bEnabled ? TRUE : FALSE);
  device->SetRenderState(D3DRS_LIGHTING, (flags & RENDER_LIGHTING) && s->m_bLighting.bOn ? TRUE : FALSE);
  device->SetRenderState(D3DRS_SPECULARENABLE, (flags & RENDER_SPECULAR) && s->m_bSpecular.bOn ? TRUE : FALSE);
  device->SetRenderState(D3DRS_ZENABLE, (flags & RENDER_DEPTH_TEST) ? TRUE : FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, (flags & RENDER_DEPTH_WRITE) ? TRUE : FALSE);

  // With materials, diffuse and ambient come from the vertex's diffuse colour and emission from
  // the material. Without them, these read the vertex's second colour, as the specular source does
  // in both cases.
  const bool materials = flags & RENDER_MATERIALS;
  device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, materials ? D3DMCS_COLOR1 : D3DMCS_COLOR2);
  device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, materials ? D3DMCS_COLOR1 : D3DMCS_COLOR2);
  device->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2);
  device->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, materials ? D3DMCS_MATERIAL : D3DMCS_COLOR2);
  device->SetRenderState(D3DRS_COLORVERTEX, TRUE);

  // A reference of 1 with greater-or-equal drops pixels whose alpha is 0 and keeps the rest, when
  // the draw leaves alpha testing on.
  if (flags & RENDER_ALPHA_TEST) {
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device->SetRenderState(D3DRS_ALPHAREF, 1);
  }
  // The new block belongs to this object and is given back through ReleaseStateBlock.
  device->EndStateBlock(&m_pStateBlock);
  return ERR_OK;
}

// Replays the block first, then sets the values that may be newer than it. Constants go to
// whichever shader halves exist, so an engine with just one of them still works.
void C3DObjectDX90::ApplyShaderConstants() {
  IDirect3DDevice9* device = Device();
  if (!device) return;
  if (m_pStateBlock) m_pStateBlock->Apply();
  // The object colour may have changed since the block was recorded.
  device->SetRenderState(D3DRS_TEXTUREFACTOR, m_nColor);
  C3DEngineDX90* engine = Engine();
  if (!engine) return;
  const bool direct = m_nRenderFlags & RENDER_DIRECT_COLOR;
  if (ID3DXConstantTable* constants = engine->m_pVertexConstants) {
    if (direct) {
      // The colour is packed as ARGB but the shader takes red, green, blue, alpha. 0x80FF4000
      // becomes about 1.0, 0.251, 0.0, 0.502.
      const D3DXVECTOR4 color = {static_cast<f32>((m_nColor >> 16) & 0xFF) / 255.0f,
                                 static_cast<f32>((m_nColor >> 8) & 0xFF) / 255.0f,
                                 static_cast<f32>(m_nColor & 0xFF) / 255.0f,
                                 static_cast<f32>(m_nColor >> 24) / 255.0f};
      constants->SetVector(device, "u_direct_color", &color);
    }
    constants->SetBool(device, "u_is_direct_color", direct ? TRUE : FALSE);
  }
  if (ID3DXConstantTable* constants = engine->m_pPixelConstants) {
    // Without direct colour the shader is told there is a texture in any case; with it, the stage
    // 0 flag decides.
    const bool hasTexture = direct ? (m_nRenderFlags & RENDER_TEXTURE_STAGE0) != 0 : true;
    constants->SetBool(device, "u_has_texture", hasTexture ? TRUE : FALSE);
    engine->RebindShaderTextures();
  }
}

// Releasing first matters: with unchanged inputs ApplyStates would otherwise keep the old block.
// The vertex buffer needs no rebuilding because it lives in system memory, which survives a reset.
i32 C3DObjectDX90::OnResetDevice(u32) {
  ReleaseStateBlock();
  ApplyStates();
  return ERR_OK;
}

// Direct3D 9 refuses to reset a device while state blocks still exist, so the block has to go now.
i32 C3DObjectDX90::OnLostDevice(u32) {
  ReleaseStateBlock();
  return ERR_OK;
}

// ---- Geometry --------------------------------------------------------------------------------

const void* C3DObjectDX90::GetVertexBuffer(u8* stride) {
  if (stride) *stride = m_layout.nStride;
  // No reference is added, so the object still owns the buffer, and the pointer ends with the next
  // InitConstruct or Release.
  return m_pVertexBuffer;
}

i32 C3DObjectDX90::InitConstruct(u32 entries, u32 vertices, u32 indexes) {
  // The old buffer goes first: the new vertex count must never describe it, also when the
  // geometry set-up fails half way.
  ReleaseVertexBuffer();
  if (C3DObjectPrivate::InitConstruct(entries, vertices, indexes) < 0) return ERR_FAILED;
  m_nFVF = m_layout.nFVF;
  m_nVertexStride = m_layout.nStride;
  // A kind without vertex records (the point sprite) makes no buffer; neither do 0 vertices.
  if (m_layout.nStride == 0 || m_nVertexCount == 0) return ERR_OK;
  IDirect3DDevice9* device = Device();
  // Computed in 64 bits, since a product above 0xFFFFFFFF would wrap and create a buffer too small
  // for m_nVertexCount.
  const u64 bytes = u64{m_nVertexCount} * m_layout.nStride;
  if (!device || bytes > 0xFFFFFFFFu) return ERR_FAILED;
  IDirect3DVertexBuffer9* buffer = nullptr;
  if (device->CreateVertexBuffer(static_cast<UINT>(bytes), m_nVertexUsage, m_nFVF, D3DPOOL_SYSTEMMEM, &buffer,
                                        nullptr) < 0 ||
      !buffer) {
    return ERR_FAILED;
  }
  m_pVertexBuffer = buffer;
  return ERR_OK;
}

// Also opens the vertices, and read-only at first: a session that just reads is then not counted
// as a write. The first setter switches it to writable.
void C3DObjectDX90::LockIndices() {
  if (m_layout.nStride == 0) return;
  C3DObjectPrivate::LockIndices();
  if (!m_pLockedVertices) OpenVertices(D3DLOCK_READONLY);
}

// Ends the session begun by LockIndices. The write is counted before CloseVertices, which clears
// the writable flag, and the index object then closes and counts its own lock.
void C3DObjectDX90::Update(u8 apply) {
  C3DObjectPrivate::Update(apply);
  if (m_pLockedVertices && m_bVerticesWritable) {
    if (DeviceBlockDX90* block = DeviceDX90(m_pSharedInfos)) ++block->m_nVertexBufferWrites;
  }
  CloseVertices();
  if (m_pIndex) m_pIndex->Unlock(apply);
}

// ---- Vertices --------------------------------------------------------------------------------

u8* C3DObjectDX90::Record(u32 vertex) const {
  // Null when the buffer is closed or the vertex is out of range, which is what makes the
  // accessors below do nothing. With a stride of 24, vertex 3 starts at byte 72.
  return m_pLockedVertices && vertex < m_nVertexCount ? m_pLockedVertices + size_t{vertex} * m_layout.nStride : nullptr;
}

u8* C3DObjectDX90::Field(u32 vertex, i8 offset) const {
  u8* record = offset >= 0 ? Record(vertex) : nullptr;
  return record ? record + offset : nullptr;
}

// Turns a read-only session into a writable one on the first write, and later writes reuse it.
// Reopening can move the memory, so the address is worked out again afterwards. It never opens a
// closed buffer: setters outside a session have no effect.
u8* C3DObjectDX90::WritableRecord(u32 vertex) {
  if (!Record(vertex)) return nullptr;
  if (!m_bVerticesWritable) {
    CloseVertices();
    if (!OpenVertices(0)) return nullptr;
  }
  return Record(vertex);
}

// The offset is tested first, so setting a field this kind lacks neither reopens the buffer nor
// makes the session count as a write.
u8* C3DObjectDX90::WritableField(u32 vertex, i8 offset) {
  u8* record = offset >= 0 ? WritableRecord(vertex) : nullptr;
  return record ? record + offset : nullptr;
}

void C3DObjectDX90::SetVertex(u32 vertex, f32 x, f32 y, f32 z, u32 diffuse, f32 u, f32 v, f32 nx, f32 ny, f32 nz,
                              u32 specular) {
  u8* record = WritableRecord(vertex);
  if (!record) return;
  StoreVec3(record, x, y, z);
  if (m_layout.nColor >= 0) Store(record + m_layout.nColor, diffuse);
  if (m_layout.nUV >= 0) StoreUV(record + m_layout.nUV, u, v);
  // Both UV sets get the same pair; a different second set needs SetVertexUV2 afterwards.
  if (m_layout.nUV2 >= 0) StoreUV(record + m_layout.nUV2, u, v);
  if (m_layout.nNormal >= 0) StoreVec3(record + m_layout.nNormal, nx, ny, nz);
  if (m_layout.nSpecular >= 0) Store(record + m_layout.nSpecular, specular);
}

void C3DObjectDX90::SetVertexPosition(u32 vertex, f32 x, f32 y, f32 z) {
  // The position has no offset in the layout because it sits at the start of the record.
  if (u8* record = WritableRecord(vertex)) StoreVec3(record, x, y, z);
}

void C3DObjectDX90::SetVertexUV(u32 vertex, f32 u, f32 v) {
  if (u8* at = WritableField(vertex, m_layout.nUV)) StoreUV(at, u, v);
}

void C3DObjectDX90::SetVertexUV2(u32 vertex, f32 u, f32 v) {
  if (u8* at = WritableField(vertex, m_layout.nUV2)) StoreUV(at, u, v);
}

void C3DObjectDX90::SetVertexNormal(u32 vertex, f32 nx, f32 ny, f32 nz) {
  if (u8* at = WritableField(vertex, m_layout.nNormal)) StoreVec3(at, nx, ny, nz);
}

void C3DObjectDX90::SetVertexColor(u32 vertex, u32 argb) {
  if (u8* at = WritableField(vertex, m_layout.nColor)) Store(at, argb);
}

void C3DObjectDX90::SetVertexSpecular(u32 vertex, u32 argb) {
  if (u8* at = WritableField(vertex, m_layout.nSpecular)) Store(at, argb);
}

void C3DObjectDX90::GetVertex(u32 vertex, vec3* position, u32* diffuse, vec2* uv, vec3* normal, u32* specular) {
  // A kind without vertex records writes nothing at all.
  if (m_layout.nStride == 0) return;
  // The base call comes first, and values found in the buffer then replace its results. Outputs
  // for fields this layout lacks, or for a vertex out of range, stay as that call left them.
  C3DObjectPrivate::GetVertex(vertex, position, diffuse, uv, normal, specular);
  const VertexReadDX90 read(this);
  const u8* record = Record(vertex);
  if (!record) return;
  if (position) *position = LoadVec3(record);
  if (diffuse && m_layout.nColor >= 0) *diffuse = Load<u32>(record + m_layout.nColor);
  if (uv && m_layout.nUV >= 0) *uv = LoadUV(record + m_layout.nUV);
  if (normal && m_layout.nNormal >= 0) *normal = LoadVec3(record + m_layout.nNormal);
  if (specular && m_layout.nSpecular >= 0) *specular = Load<u32>(record + m_layout.nSpecular);
}

// Works inside and outside a session. The value is copied to out before the reader closes the
// buffer, and an unreadable vertex gives zeros.
vec3* C3DObjectDX90::GetVertexPosition(vec3* out, u32 vertex) {
  const VertexReadDX90 read(this);
  const u8* record = Record(vertex);
  *out = record ? LoadVec3(record) : vec3{0.0f, 0.0f, 0.0f};
  return out;
}

vec2* C3DObjectDX90::GetVertexUV(vec2* out, u32 vertex) {
  const VertexReadDX90 read(this);
  const u8* at = Field(vertex, m_layout.nUV);
  *out = at ? LoadUV(at) : vec2{0.0f, 0.0f};
  return out;
}

vec2* C3DObjectDX90::GetVertexUV2(vec2* out, u32 vertex) {
  const VertexReadDX90 read(this);
  const u8* at = Field(vertex, m_layout.nUV2);
  *out = at ? LoadUV(at) : vec2{0.0f, 0.0f};
  return out;
}

vec3* C3DObjectDX90::GetVertexNormal(vec3* out, u32 vertex) {
  const VertexReadDX90 read(this);
  const u8* at = Field(vertex, m_layout.nNormal);
  *out = at ? LoadVec3(at) : vec3{0.0f, 0.0f, 0.0f};
  return out;
}

u32 C3DObjectDX90::GetVertexColor(u32 vertex) {
  const VertexReadDX90 read(this);
  const u8* at = Field(vertex, m_layout.nColor);
  // 0 also stands for a missing field or vertex, so it cannot be told from a stored transparent
  // black.
  return at ? Load<u32>(at) : 0;
}

u32 C3DObjectDX90::GetVertexSpecular(u32 vertex) {
  const VertexReadDX90 read(this);
  const u8* at = Field(vertex, m_layout.nSpecular);
  return at ? Load<u32>(at) : 0;
}
