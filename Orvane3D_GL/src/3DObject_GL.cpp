/*
 * Stores a mesh's vertices as raw records whose field offsets come from a layout, and draws them
 * with fixed-function OpenGL, from compiled display lists where an entry has one and from client
 * arrays otherwise. Update compiles the lists, so a vertex changed later shows in them after the
 * next Update. Render does a whole draw by itself; PrepareEntry, DrawEntry and EndEntry split it
 * so that a caller can step in between, and EndEntry must pop the matrix that PrepareEntry pushed.
 * Indexes and list numbers come from the attached C3DObjectIndex_GL.
 */
#include "Orvane3D_GL/3DObject_GL.h"

#include <cstring>

#include "GL.h"
#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D/3DView.h"
#include "Orvane3D_GL/3DObjectIndex_GL.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

// Values of a record are read and written by copy: the block holds bytes.
template <class T>
T Load(const u8* at) {
  // memcpy asks for no alignment and breaks no aliasing rule, which a cast of the byte pointer
  // could do.
  T value;
  std::memcpy(&value, at, sizeof(T));
  return value;
}

template <class T>
void Store(u8* at, const T& value) {
  std::memcpy(at, &value, sizeof(T));
}

}  // namespace

C3DObject_GL::C3DObject_GL(CSharedInfos* sharedInfos, const VertexLayoutGL& layout)
    : C3DObjectPrivate(sharedInfos), m_layout(layout) {}

C3DObject_GL::~C3DObject_GL() { FreeVertices(); }

void C3DObject_GL::FreeVertices() {
  UTILS_FREE(m_pVertices);
  m_pVertices = nullptr;
  m_nStored = 0;
}

GLDeviceBlock* C3DObject_GL::Device() const { return DeviceGL(m_pSharedInfos); }

// Gives null both when no index list is attached and when it is of another class, so one test
// covers both.
C3DObjectIndex_GL* C3DObject_GL::IndexList() const { return dynamic_cast<C3DObjectIndex_GL*>(m_pIndex); }

i32 C3DObject_GL::Release() {
  FreeVertices();
  return C3DObjectPrivate::Release() < 0 ? ERR_FAILED : ERR_OK;
}

// ---- Drawing ---------------------------------------------------------------------------------

void C3DObject_GL::ApplyView() {
  C3DObjectPrivate::ApplyView();
  glMatrixMode(GL_MODELVIEW);
  // Pushed even when the object has no matrix, so that PopModelMatrix has a match in either case.
  glPushMatrix();
  if (m_pMatrix) glMultMatrixf(m_pMatrix);
}

void C3DObject_GL::PopModelMatrix() {
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void C3DObject_GL::ResetStates() {
  SetCapability(Device(), GL_DEPTH_TEST, true);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  // Adds the highlight after texturing, so that a dark texture does not dim it.
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
}

// Mode 1 (and 3, its twin) culls counter-clockwise faces, mode 2 clockwise faces, 0 none.
void C3DObject_GL::ApplyCullMode(u32 mode) {
  SetCapability(Device(), GL_CULL_FACE, mode != 0);
  // Back faces are culled throughout, and the mode decides which winding is the front: in mode 1
  // clockwise is the front, so counter-clockwise faces go.
  glFrontFace(mode == 2 ? GL_CCW : GL_CW);
  glCullFace(GL_BACK);
}

void C3DObject_GL::ApplyTextureStages(u32 entry) {
  GLDeviceBlock* device = Device();
  // Starting from no texture keeps the previous entry's stages from showing on an entry that has
  // none.
  DisableTexturing(device);
  const u32 flags = m_nRenderFlags;
  if ((flags & RENDER_WIREFRAME) || !(flags & (RENDER_TEXTURE_STAGES | RENDER_TEXTURE_STAGE0))) return;
  // Without multitexture every stage would land on the one unit: only stage 0 is applied.
  const u32 stages = (flags & RENDER_TEXTURE_STAGES) && device && device->m_bGLMultitexture ? OBJECT_STAGE_COUNT : 1;
  for (u32 stage = 0; stage < stages; ++stage) {
    if (C3DTexture* texture = GetEntryTexture(entry, stage)) texture->ApplyStage(flags, stage);
  }
}

bool C3DObject_GL::Drawable(const C3DObjectIndexEntry& record) {
  const C3DObjectIndex_GL* list = IndexList();
  // The index check is relative to the base vertex: with 100 vertices stored and a base of 40,
  // each index must be below 60. It reads through the entry's indexes at each call, which is the
  // price of a draw without a display list.
  if (!list || !m_pVertices || record.nBaseVertex >= m_nStored) return false;
  return list->IndexesBelow(record, m_nStored - record.nBaseVertex);
}

// The entry must be a source entry's number, since lists are compiled for those alone. A list
// holds its own copy of the vertices, so none of the arrays are bound for it.
void C3DObject_GL::DrawRecord(u32 entry, const C3DObjectIndexEntry& record) {
  C3DObjectIndex_GL* list = IndexList();
  if (!list) return;
  if (const u32 id = list->ListId(entry)) {
    glCallList(id);
    return;
  }
  if (!Drawable(record)) return;
  BindVertexArray(record.nBaseVertex);
  BindColorArray(record.nBaseVertex);
  BindNormalArray(record.nBaseVertex);
  BindTexCoordArray(record.nBaseVertex);
  if (m_nRenderFlags & RENDER_DIRECT_COLOR) {
    // Turns off the colour array bound just above, so that the object's single colour counts for
    // the whole draw.
    glDisableClientState(GL_COLOR_ARRAY);
    ColorArgb(m_nColor);
  }
  list->Draw(record);
}

// The states of each entry are those its draw finds: set and set again before it, they are
// sent once, just before.
void C3DObject_GL::RenderEntries(u32 first, u32 end) {
  GLDeviceBlock* device = Device();
  DeferCapabilities(device);
  ApplyShaderConstants();
  ApplyView();
  DisableTexturing(device);
  for (u32 e = first; e < end; ++e) {
    const C3DObjectIndexEntry* record = Entry(e);
    const C3DObjectIndexEntry* source = SourceEntry(e);
    // The entry may borrow its geometry from another one. Without a source there is nothing to
    // draw, and the states held back wait for the next entry.
    if (!source) continue;
    ApplyCullMode(source->nCullMode);
    ApplyTextureStages(record->nSourceEntry);
    SendCapabilities(device);
    DrawRecord(record->nSourceEntry, *source);
    DeferCapabilities(device);
  }
  if (m_nRenderFlags & RENDER_SHADER_CONSTANTS) ResetStates();
  // Closes the deferral left open by the loop, or by the start when no entry was drawn; without it
  // those switches would stay held back.
  SendCapabilities(device);
  PopModelMatrix();
}

void C3DObject_GL::Render() { RenderEntries(0, m_nEntryCount); }

void C3DObject_GL::RenderEntry(u32 entry) {
  // A number beyond the list is ignored, as Render's own range would not reach it either.
  if (entry < m_nEntryCount) RenderEntries(entry, entry + 1);
}

// Sends the matrix and the geometry but no states, culling or textures, so those the caller has
// set stay in force.
void C3DObject_GL::RenderEntriesGeometry(u32 first, u32 end) {
  ApplyView();
  for (u32 e = first; e < end; ++e) {
    const C3DObjectIndexEntry* record = Entry(e);
    if (const C3DObjectIndexEntry* source = SourceEntry(e)) DrawRecord(record->nSourceEntry, *source);
  }
  PopModelMatrix();
}

void C3DObject_GL::RenderGeometry() { RenderEntriesGeometry(0, m_nEntryCount); }

void C3DObject_GL::RenderEntryGeometry(u32 entry) {
  if (entry < m_nEntryCount) RenderEntriesGeometry(entry, entry + 1);
}

void C3DObject_GL::PrepareEntry(u32 entry) {
  // The entry's states are sent once, as its draw (DrawEntry) finds them.
  GLDeviceBlock* device = Device();
  DeferCapabilities(device);
  ApplyShaderConstants();
  // Pushed here, popped by EndEntry, whatever the entry holds.
  ApplyView();
  const C3DObjectIndexEntry* record = Entry(entry);
  const C3DObjectIndexEntry* source = SourceEntry(entry);
  if (!source) {
    // The deferral has to be closed on this way out too. The matrix stays pushed, so the caller
    // still owes an EndEntry.
    SendCapabilities(device);
    return;
  }
  ApplyCullMode(source->nCullMode);
  if (Drawable(*source)) {
    BindVertexArray(source->nBaseVertex);
    BindNormalArray(source->nBaseVertex);
    BindTexCoordArray(source->nBaseVertex);
    if (m_nRenderFlags & RENDER_DIRECT_COLOR) {
      // With the array off, the draw takes the current colour.
      glDisableClientState(GL_COLOR_ARRAY);
    } else {
      BindColorArray(source->nBaseVertex);
    }
  }
  ApplyTextureStages(record->nSourceEntry);
  SendCapabilities(device);
}

void C3DObject_GL::DrawEntry(u32 entry) {
  const C3DObjectIndexEntry* record = Entry(entry);
  const C3DObjectIndexEntry* source = SourceEntry(entry);
  if (!source) return;
  // The source's number is passed on, not the entry's own, because an alias has no display list
  // under its own number.
  DrawRange(record->nSourceEntry, source->nStartIndex, source->nPrimitiveCount, source->nPrimitiveKind,
            static_cast<i32>(source->nCullMode));
}

// The geometry comes from the record of the entry; the four unnamed values have no influence here.
void C3DObject_GL::DrawRange(u32 entry, u32, u32, u32, i32) {
  // The arrays are bound again: a caller may draw without PrepareEntry, and the arrays in force
  // may then be another object's.
  if (const C3DObjectIndexEntry* record = Entry(entry)) DrawRecord(entry, *record);
}

// Must be called once for each PrepareEntry, or the model-view stack fills up or runs empty.
void C3DObject_GL::EndEntry(u32) {
  if (m_nRenderFlags & RENDER_SHADER_CONSTANTS) ResetStates();
  PopModelMatrix();
}

// ---- Display lists ---------------------------------------------------------------------------

void C3DObject_GL::Update(u8 apply) {
  C3DObjectPrivate::Update(apply);
  if (apply && !(m_nCreationFlags & OBJECT_NO_DISPLAY_LISTS)) CompileDisplayLists();
  // Comes after the compile, which reads the indexes through GetIndex.
  if (m_pIndex) m_pIndex->Unlock(0);
}

void C3DObject_GL::CompileDisplayLists() {
  C3DObjectIndex_GL* list = IndexList();
  if (!list) return;
  // Also sets the ids to 0, so an entry that gets no new list falls back to the arrays.
  list->DeleteDisplayLists();
  const u32 entries = list->m_nEntryCount;
  if (entries == 0) return;
  ApplyShaderConstants();
  ApplyView();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The numbers are consecutive, so entry e owns first + e: with a first of 5, entry 2 gets list
  // 7. A result of 0 means failure, and the entries are then drawn from the arrays.
  const GLuint first = glGenLists(static_cast<GLsizei>(entries));
  if (first && glIsList(first)) {
    // The whole block is recorded before compiling, so that it is later deleted in full even
    // though some numbers may stay unused.
    list->SetDisplayLists(first, entries);
    // Only entries that are their own source get a list (an alias draws through its source's),
    // and only those that lie inside the mesh.
    for (u32 e = 0; e < entries; ++e) {
      const C3DObjectIndexEntry* record = Entry(e);
      if (record->nSourceEntry != e || !Drawable(*record)) continue;
      list->SetListId(e, first + e);
      glNewList(first + e, GL_COMPILE);
      DrawImmediate(*record);
      glEndList();
    }
  }
  // Matches the push made by ApplyView, whether or not lists were made.
  PopModelMatrix();
}

// Sends the vertices one by one so that each can carry its own specular colour as a material,
// which the client arrays of DrawRecord do not send. CompileDisplayLists records the result.
void C3DObject_GL::DrawImmediate(const C3DObjectIndexEntry& record) {
  C3DObjectIndex_GL* list = IndexList();
  if (!list || record.nPrimitiveKind >= GLPrimitiveKindCount) return;
  const GLDeviceBlock* device = Device();
  // Two coordinate sets need multitexture; without it the first set goes to the one unit.
  const bool twoSets = (m_nRenderFlags & RENDER_TEXTURE_STAGES) && device && device->m_bGLMultitexture;
  constexpr GLfloat kScale = 1.0f / 255.0f;
  // Vertices from the base vertex on; an index at or beyond them (or a position beyond the
  // list, read as 0xFFFFFFFF) is skipped.
  const u32 limit = record.nBaseVertex < m_nStored ? m_nStored - record.nBaseVertex : 0;
  glBegin(GLPrimitiveTable[record.nPrimitiveKind]);
  for (u32 k = 0; k < record.nIndexCount; ++k) {
    const u32 index = list->GetIndex(record.nStartIndex + k);
    if (index >= limit) continue;
    const u8* v = Record(record.nBaseVertex + index);
    const u8* rgba = v + m_layout.nColor;
    glColor4f(rgba[0] * kScale, rgba[1] * kScale, rgba[2] * kScale, rgba[3] * kScale);
    if (m_layout.nUV >= 0) {
      // The stored t is already turned over by StoreUV, so it goes to OpenGL as it is.
      const f32 u = Load<f32>(v + m_layout.nUV), t = Load<f32>(v + m_layout.nUV + 4);
      if (twoSets) {
        // A layout with one coordinate set feeds it to both units.
        const i8 second = m_layout.nUV2 >= 0 ? m_layout.nUV2 : m_layout.nUV;
        glMultiTexCoord2fARB(GL_TEXTURE0_ARB, u, t);
        glMultiTexCoord2fARB(GL_TEXTURE1_ARB, Load<f32>(v + second), Load<f32>(v + second + 4));
      } else {
        glTexCoord2f(u, t);
      }
    }
    if (m_layout.nNormal >= 0) {
      GLfloat specular[4];
      // A layout with a normal is taken to have a specular offset too, as both such layouts do.
      // One without it would read from the wrong place here.
      ArgbToFloats(Load<u32>(v + m_layout.nSpecular), specular);
      // glMaterialfv is among the few calls allowed between glBegin and glEnd.
      glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
      glNormal3f(Load<f32>(v + m_layout.nNormal), Load<f32>(v + m_layout.nNormal + 4),
                 Load<f32>(v + m_layout.nNormal + 8));
    } else if (m_layout.bZeroNormal) {
      glNormal3f(0.0f, 0.0f, 0.0f);
    }
    // Must come last: it closes the vertex with the colour, coordinates and normal current at this
    // moment.
    glVertex3f(Load<f32>(v), Load<f32>(v + 4), Load<f32>(v + 8));
  }
  glEnd();
}

// ---- Client arrays ---------------------------------------------------------------------------

void C3DObject_GL::BindVertexArray(u32 baseVertex) {
  // The base vertex is folded into the pointer, so indexes stay relative to it. OpenGL reads the
  // memory at the draw, so the block must not be freed between binding and drawing. A missing
  // record turns the array off, so that an earlier pointer is not read.
  const u8* v = Record(baseVertex);
  if (!v) {
    glDisableClientState(GL_VERTEX_ARRAY);
    return;
  }
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, m_layout.nStride, v);
}

void C3DObject_GL::BindColorArray(u32 baseVertex) {
  const u8* v = Record(baseVertex);
  if (!v) {
    glDisableClientState(GL_COLOR_ARRAY);
    return;
  }
  glEnableClientState(GL_COLOR_ARRAY);
  // The four bytes are red, green, blue and alpha in memory, the order in which StoreColor writes
  // them.
  glColorPointer(4, GL_UNSIGNED_BYTE, m_layout.nStride, v + m_layout.nColor);
}

void C3DObject_GL::BindNormalArray(u32 baseVertex) {
  // Field also answers null when the layout has no normal, which turns the array off for screen
  // and point records.
  const u8* normal = Field(baseVertex, m_layout.nNormal);
  if (!normal) {
    glDisableClientState(GL_NORMAL_ARRAY);
    return;
  }
  glEnableClientState(GL_NORMAL_ARRAY);
  glNormalPointer(GL_FLOAT, m_layout.nStride, normal);
}

// Only the first coordinate set, on the current client unit.
void C3DObject_GL::BindTexCoordArray(u32 baseVertex) {
  const u8* uv = Field(baseVertex, m_layout.nUV);
  if (!uv) {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    return;
  }
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, m_layout.nStride, uv);
}

// ---- States ----------------------------------------------------------------------------------

i32 C3DObject_GL::ApplyStates() {
  const CSharedInfos* s = m_pSharedInfos;
  GLDeviceBlock* device = Device();
  const u32 flags = m_nRenderFlags;
  // Fog needs both the object's flag and the scene's switch; the two lights below follow the same
  // rule.
  SetCapability(device, GL_FOG, (flags & RENDER_FOG) && s->m_fog.bEnabled);
  const bool blend = (flags & RENDER_ALPHA_BLEND) != 0;
  SetCapability(device, GL_ALPHA_TEST, blend);
  SetCapability(device, GL_BLEND, blend);
  if (blend) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  const bool sprite = C3DEngine::ObjectKind(m_nCreationFlags) == OBJECT_POINT_SPRITE;
  SetCapability(device, GL_POINT_SPRITE, sprite);
  // glPointSize rejects sizes of 0 or less, so such an object keeps the size in force.
  if (sprite && m_fPointSize > 0.0f) glPointSize(m_fPointSize);
  SetCapability(device, GL_COLOR_MATERIAL, flags & RENDER_MATERIALS);
  SetCapability(device, GL_LIGHT0, (flags & RENDER_LIGHTS) && s->m_aLights[0].bEnabled);
  SetCapability(device, GL_LIGHT1, (flags & RENDER_LIGHTS) && s->m_aLights[1].bEnabled);
  SetCapability(device, GL_LIGHTING, flags & RENDER_LIGHTING);
  const bool depthWrite = (flags & RENDER_DEPTH_WRITE) && s->m_bDepthWrite.bOn;
  if (flags & RENDER_DEPTH_TEST) {
    SetCapability(device, GL_DEPTH_TEST, true);
    glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
  } else {
    // OpenGL writes no depth while the depth test is disabled, so an object without the test flag
    // still turns it on when it has to write. The compare function in force then applies to it.
    SetCapability(device, GL_DEPTH_TEST, depthWrite);
    glDepthMask(GL_TRUE);
  }
  glPolygonMode(GL_FRONT_AND_BACK, (flags & RENDER_WIREFRAME) || s->m_bWireframe ? GL_LINE : GL_FILL);
  return ERR_OK;
}

void C3DObject_GL::ApplyShaderConstants() { ApplyStates(); }

// ---- Vertices --------------------------------------------------------------------------------

u8* C3DObject_GL::Record(u32 vertex) const {
  // The product is formed in size_t so that a large mesh does not wrap at 32 bits where size_t is
  // wider. Before InitConstruct and after FreeVertices the count is 0, so every vertex gives null.
  return vertex < m_nStored ? m_pVertices + static_cast<size_t>(vertex) * m_layout.nStride : nullptr;
}

// Joins two tests in one null: the layout lacks the field, or the vertex is out of range.
u8* C3DObject_GL::Field(u32 vertex, i8 offset) const {
  u8* record = offset >= 0 ? Record(vertex) : nullptr;
  return record ? record + offset : nullptr;
}

const void* C3DObject_GL::GetVertexBuffer(u8* stride) {
  if (stride) *stride = m_layout.nStride;
  // The pointer is good until InitConstruct, Release or the destructor frees the block.
  return m_pVertices;
}

i32 C3DObject_GL::InitConstruct(u32 entries, u32 vertices, u32 indexes) {
  if (C3DObjectPrivate::InitConstruct(entries, vertices, indexes) < 0) return ERR_FAILED;
  FreeVertices();
  if (vertices == 0) return ERR_OK;
  // A fresh record is all zeros: a vertex at the origin with colour 0, whose stored t of 0 reads
  // back as a v of 1.
  m_pVertices = static_cast<u8*>(UTILS_CALLOC(vertices, m_layout.nStride));
  if (!m_pVertices) {
    m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  // Set after the allocation has succeeded; until then the count of 0 keeps the accessors away
  // from a null block.
  m_nStored = vertices;
  return ERR_OK;
}

namespace {

// Turns an ARGB value into bytes in RGBA order on either byte order: 0x80FF4020 is stored as FF 40
// 20 80.
void StoreColor(u8* at, u32 argb) {
  at[0] = static_cast<u8>(argb >> 16);
  at[1] = static_cast<u8>(argb >> 8);
  at[2] = static_cast<u8>(argb);
  at[3] = static_cast<u8>(argb >> 24);
}

u32 LoadColor(const u8* at) {
  // The casts come before the shifts because a byte is promoted to a signed int, and an alpha of
  // 128 or more shifted by 24 would not fit in it.
  return (static_cast<u32>(at[3]) << 24) | (static_cast<u32>(at[0]) << 16) | (static_cast<u32>(at[1]) << 8) | at[2];
}

// Texture coordinates are kept as (u, 1 - v), OpenGL's bottom-up t.
void StoreUV(u8* at, f32 u, f32 v) {
  // A v of 0.25 is kept as 0.75.
  Store(at, u);
  Store(at + 4, 1.0f - v);
}

// Subtracting again restores v, though rounding can change the last digits of a very small value.
vec2 LoadUV(const u8* at) { return {Load<f32>(at), 1.0f - Load<f32>(at + 4)}; }

void StoreVec3(u8* at, f32 x, f32 y, f32 z) {
  Store(at, x);
  Store(at + 4, y);
  Store(at + 8, z);
}

vec3 LoadVec3(const u8* at) { return {Load<f32>(at), Load<f32>(at + 4), Load<f32>(at + 8)}; }

}  // namespace

void C3DObject_GL::SetVertex(u32 vertex, f32 x, f32 y, f32 z, u32 diffuse, f32 u, f32 v, f32 nx, f32 ny, f32 nz,
                             u32 specular) {
  u8* record = Record(vertex);
  if (!record) return;
  StoreVec3(record, x, y, z);
  StoreColor(record + m_layout.nColor, diffuse);
  if (m_layout.nUV >= 0) StoreUV(record + m_layout.nUV, u, v);
  // Both sets receive the same coordinates, so a different second set has to be stored by
  // SetVertexUV2 after this call.
  if (m_layout.nUV2 >= 0) StoreUV(record + m_layout.nUV2, u, v);
  if (m_layout.nNormal >= 0) StoreVec3(record + m_layout.nNormal, nx, ny, nz);
  // Specular is kept as a whole ARGB word, not as bytes in OpenGL's order, because DrawImmediate
  // loads it as a u32 and converts it there.
  if (m_layout.nSpecular >= 0) Store(record + m_layout.nSpecular, specular);
}

void C3DObject_GL::SetVertexPosition(u32 vertex, f32 x, f32 y, f32 z) {
  if (u8* record = Record(vertex)) StoreVec3(record, x, y, z);
}

void C3DObject_GL::SetVertexUV(u32 vertex, f32 u, f32 v) {
  if (u8* at = Field(vertex, m_layout.nUV)) StoreUV(at, u, v);
}

void C3DObject_GL::SetVertexUV2(u32 vertex, f32 u, f32 v) {
  if (u8* at = Field(vertex, m_layout.nUV2)) StoreUV(at, u, v);
}

void C3DObject_GL::SetVertexNormal(u32 vertex, f32 nx, f32 ny, f32 nz) {
  if (u8* at = Field(vertex, m_layout.nNormal)) StoreVec3(at, nx, ny, nz);
}

void C3DObject_GL::SetVertexColor(u32 vertex, u32 argb) {
  if (u8* record = Record(vertex)) StoreColor(record + m_layout.nColor, argb);
}

void C3DObject_GL::SetVertexSpecular(u32 vertex, u32 argb) {
  if (u8* at = Field(vertex, m_layout.nSpecular)) Store(at, argb);
}

void C3DObject_GL::GetVertex(u32 vertex, vec3* position, u32* diffuse, vec2* uv, vec3* normal, u32* specular) {
  // Runs first, so that an output the record cannot supply stays as the base class left it.
  C3DObjectPrivate::GetVertex(vertex, position, diffuse, uv, normal, specular);
  const u8* record = Record(vertex);
  if (!record) return;
  if (position) *position = LoadVec3(record);
  if (diffuse) *diffuse = LoadColor(record + m_layout.nColor);
  if (uv && m_layout.nUV >= 0) *uv = LoadUV(record + m_layout.nUV);
  if (normal && m_layout.nNormal >= 0) *normal = LoadVec3(record + m_layout.nNormal);
  if (specular && m_layout.nSpecular >= 0) *specular = Load<u32>(record + m_layout.nSpecular);
}

// The output must not be null. A vertex out of range reads as the origin, which cannot be told
// from a real vertex there.
vec3* C3DObject_GL::GetVertexPosition(vec3* out, u32 vertex) {
  const u8* record = Record(vertex);
  *out = record ? LoadVec3(record) : vec3{0.0f, 0.0f, 0.0f};
  return out;
}

// A missing vertex or field gives (0, 0), whereas a vertex that was never set gives (0, 1) through
// the turned t.
vec2* C3DObject_GL::GetVertexUV(vec2* out, u32 vertex) {
  const u8* at = Field(vertex, m_layout.nUV);
  *out = at ? LoadUV(at) : vec2{0.0f, 0.0f};
  return out;
}

vec2* C3DObject_GL::GetVertexUV2(vec2* out, u32 vertex) {
  const u8* at = Field(vertex, m_layout.nUV2);
  *out = at ? LoadUV(at) : vec2{0.0f, 0.0f};
  return out;
}

vec3* C3DObject_GL::GetVertexNormal(vec3* out, u32 vertex) {
  const u8* at = Field(vertex, m_layout.nNormal);
  *out = at ? LoadVec3(at) : vec3{0.0f, 0.0f, 0.0f};
  return out;
}

// An answer of 0 can mean a vertex out of range or a stored colour of 0.
u32 C3DObject_GL::GetVertexColor(u32 vertex) {
  const u8* record = Record(vertex);
  return record ? LoadColor(record + m_layout.nColor) : 0;
}

u32 C3DObject_GL::GetVertexSpecular(u32 vertex) {
  const u8* at = Field(vertex, m_layout.nSpecular);
  // Read as a whole word, the form in which SetVertex and SetVertexSpecular store it, so no bytes
  // change places.
  return at ? Load<u32>(at) : 0;
}
