// C3DObjectPrivate: geometry made from other objects: their union (MakeFromObjects) and lines
// that show their vertex normals (MakeNormalLines). The inputs are read through the object
// interface between their own LockIndices and Update(0), so an input with a pending normal
// request computes its normals before they are read.
#include "Orvane3D/3DObjectPrivate.h"
#include "Orvane3D/3DTexture.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

constexpr u32 kNormalRequests = OBJECT_NORMALS | OBJECT_SMOOTH_NORMALS;
constexpr u32 kNoLink = 0xFFFFFFFF;

// The inputs must all exist and differ from the object being rebuilt: its own geometry is
// released before the inputs are read.
bool ValidInputs(const C3DObject* self, C3DObject* const* objects, u32 count) {
  if (count && !objects) return false;
  for (u32 k = 0; k < count; ++k) {
    if (!objects[k] || objects[k] == self) return false;
  }
  return true;
}

u32 IndexCountOf(const C3DObject* o) { return o->m_pIndex ? o->m_pIndex->m_nIndexCount : 0; }

// The position of a vertex of an input through its matrix in force (as is without one).
vec3 PlacedPosition(C3DObject* o, C3DMath* math, const vec3& p) {
  vec3 out = p;
  if (o->m_pMatrix) math->Vec3TransformCoord(&out, &p, o->m_pMatrix);
  return out;
}

}  // namespace

i32 C3DObjectPrivate::MakeFromObjects(C3DObject** objects, u32 count, const wchar* textureFolder) {
  if (!ValidInputs(this, objects, count)) return ERR_FAILED;
  u64 entries = 0, vertices = 0, indexes = 0;
  for (u32 k = 0; k < count; ++k) {
    entries += objects[k]->m_nEntryCount;
    vertices += objects[k]->m_nVertexCount;
    indexes += IndexCountOf(objects[k]);
  }
  if (entries > 0xFFFFFFFFu || vertices > 0xFFFFFFFFu || indexes > 0xFFFFFFFFu) return ERR_FAILED;

  // Entries of the inputs before each one: moves its source entries and links. Made before
  // the object lets go of its geometry, so that no memory for it changes nothing.
  UtilsBuffer<u32> offsetTable(static_cast<u32*>(UTILS_CALLOC(count ? count : 1, sizeof(u32))));
  if (!offsetTable) {
    m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  u32* offsets = offsetTable.get();
  u32 before = 0;
  for (u32 k = 0; k < count; ++k) {
    offsets[k] = before;
    before += objects[k]->m_nEntryCount;
  }
  if (Release() < 0) return ERR_FAILED;
  m_nCreationFlags &= ~kNormalRequests;
  if (InitConstruct(static_cast<u32>(entries), static_cast<u32>(vertices), static_cast<u32>(indexes)) < 0) {
    return ERR_FAILED;
  }
  LockIndices();

  u32 next = 0;
  for (u32 k = 0; k < count; ++k) {
    C3DObject* o = objects[k];
    o->LockIndices();
    const u32 n = IndexCountOf(o);
    for (u32 i = 0; i < n; ++i) SetIndex(next++, o->GetIndex(i));
    o->Update(0);
  }

  C3DMath* math = Math();
  next = 0;
  for (u32 k = 0; k < count; ++k) {
    C3DObject* o = objects[k];
    o->LockIndices();
    for (u32 v = 0; v < o->m_nVertexCount; ++v) {
      vec3 position, normal;
      vec2 uv;
      u32 diffuse, specular;
      o->GetVertex(v, &position, &diffuse, &uv, &normal, &specular);
      const vec3 p = PlacedPosition(o, math, position);
      SetVertex(next++, p.x, p.y, p.z, diffuse, uv.x, uv.y, normal.x, normal.y, normal.z, specular);
    }
    o->Update(0);
  }

  i32 result = ERR_OK;
  u32 entry = 0, vertexOffset = 0, indexOffset = 0;
  for (u32 k = 0; k < count; ++k) {
    C3DObject* o = objects[k];
    const u32 flags = o->m_nRenderFlags;
    for (u32 e = 0; e < o->m_nEntryCount; ++e, ++entry) {
      const C3DObjectIndexEntry* in = o->m_pIndex ? o->m_pIndex->GetEntry(e) : nullptr;
      if (!in) continue;  // an entry the input's list lacks stays empty
      const u32 cull = RenderFlagsCullMode(flags, in->nCullMode, true);
      SetEntry(entry, in->nBaseVertex + vertexOffset, in->nVertexCount, in->nStartIndex + indexOffset, in->nIndexCount,
               in->nPrimitiveCount, in->nPrimitiveKind, cull, -1);
      C3DObjectIndexEntry* out = Entry(entry);
      out->nSourceEntry = in->nSourceEntry + offsets[k];
      out->nLink = in->nLink == kNoLink ? kNoLink : in->nLink + offsets[k];

      for (u32 s = 0; s < OBJECT_STAGE_COUNT; ++s) {
        C3DTexture* t = o->GetEntryTexture(e, s);
        if (!textureFolder) {
          SetEntryTexture(t, entry, s);  // one more use of the shared texture
        } else if (t) {
          UtilsSprintf(m_pSharedInfos->m_szPathBuffer, u"%s%s", textureFolder, t->m_szName ? t->m_szName : u"");
          if (LoadOneTextureFromFile(t->m_nCreationFlags, t->m_nOptions, m_pSharedInfos->m_szPathBuffer,
                                     static_cast<i32>(entry), s) < 0) {
            result = ERR_FAILED;
          }
        }
      }
    }
    vertexOffset += o->m_nVertexCount;
    indexOffset += IndexCountOf(o);
  }
  Update(1);
  return result;
}

i32 C3DObjectPrivate::MakeNormalLines(C3DObject** objects, u32 count, f32 length, u32 color) {
  if (!ValidInputs(this, objects, count)) return ERR_FAILED;
  u64 lines = 0;
  for (u32 k = 0; k < count; ++k) lines += objects[k]->m_nVertexCount;
  if (2 * lines > 0xFFFFFFFFu) return ERR_FAILED;
  const u32 vertices = static_cast<u32>(2 * lines);

  if (Release() < 0) return ERR_FAILED;
  m_nCreationFlags &= ~kNormalRequests;
  if (InitConstruct(1, vertices, vertices) < 0) return ERR_FAILED;
  LockIndices();
  ResetIndices();
  C3DMath* math = Math();
  u32 next = 0;
  for (u32 k = 0; k < count; ++k) {
    C3DObject* o = objects[k];
    o->LockIndices();
    for (u32 v = 0; v < o->m_nVertexCount; ++v) {
      vec3 position, normal;
      o->GetVertex(v, &position, nullptr, nullptr, &normal, nullptr);
      const vec3 p = PlacedPosition(o, math, position);
      // The normal is drawn untransformed: it shows the stored value.
      SetVertex(next++, p.x, p.y, p.z, color, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
      SetVertex(next++, p.x + normal.x * length, p.y + normal.y * length, p.z + normal.z * length, color, 0.0f, 0.0f,
                0.0f, 0.0f, 0.0f, 0);
    }
    o->Update(0);
  }
  SetEntry(0, 0, vertices, 0, vertices, static_cast<u32>(lines), PRIMITIVE_LINE_LIST, 0, -1);
  Update(1);
  return ERR_OK;
}
