// C3DObject: mesh data exchanged with files through the raw mesh (C3DObjectRaw): the six mesh
// loaders, LoadFromRaw, SaveToRaw and SaveToFile.
#include <new>

#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectRaw.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D/3DTextureRaw.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

constexpr u8 kMeshLog = 0;  // the object's log lines are issued with the log switch off

enum class RawSource { Memory, Packer, File };

// The resource name a file path is stored under: from character m_nNameSkip on, or the
// file-name part when it is -1.
const wchar* StoredFileName(const CSharedInfos* s, const wchar* path) {
  if (s->m_nNameSkip == -1) return UtilsGetFileNameW(path);
  return UtilsStrLenW(path) >= static_cast<u32>(s->m_nNameSkip) ? path + s->m_nNameSkip : u"";
}

}  // namespace

// The shared frame of slots 76 to 81: a temporary raw mesh filled by its reader, then
// LoadFromRaw with the given texture sources; on success the object's name becomes `name`
// (nothing when it is null).
static i32 LoadThroughRaw(C3DObject* object, RawSource source, const u8* data, u32 size, const wchar* path,
                          ResPacker* packer, FindStaticFunction finder, OpenPackedFunction opener, const wchar* folder,
                          const wchar* name) {
  CSharedInfos* s = object->m_pSharedInfos;
  auto* raw = new (std::nothrow) C3DObjectRaw(s);
  if (!raw) {
    s->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  i32 result = ERR_FAILED;
  switch (source) {
    case RawSource::Memory:
      result = raw->MakeFromAddress(data, size, path);
      break;
    case RawSource::Packer:
      result = raw->LoadFromPacker(packer);
      break;
    case RawSource::File:
      result = raw->LoadFromFile(path);
      break;
  }
  if (result >= 0) result = object->LoadFromRaw(raw, finder, opener, folder);
  if (result >= 0 && name) {
    if (wchar* copy = UtilsStrDupW(name, 0)) {
      UTILS_FREE(object->m_szName);
      object->m_szName = copy;
    }
  }
  raw->Release();
  delete raw;
  return result;
}

i32 C3DObject::MakeFromAddress(const u8* data, u32 size, const wchar* name) {
  return LoadThroughRaw(this, RawSource::Memory, data, size, name, nullptr, m_pSharedInfos->m_pfnFindStatic, nullptr,
                        nullptr, name);
}

i32 C3DObject::MakeFromAddressEx(const u8* data, u32 size, const wchar* name, OpenPackedFunction opener) {
  return LoadThroughRaw(this, RawSource::Memory, data, size, name, nullptr, nullptr, opener, nullptr, name);
}

i32 C3DObject::LoadFromPacker(ResPacker* packer) {
  return LoadThroughRaw(this, RawSource::Packer, nullptr, 0, nullptr, packer, nullptr, m_pSharedInfos->m_pfnOpenPacked,
                        nullptr, packer ? packer->m_szEntryName : nullptr);
}

i32 C3DObject::LoadFromPackerEx(ResPacker* packer, FindStaticFunction finder) {
  return LoadThroughRaw(this, RawSource::Packer, nullptr, 0, nullptr, packer, finder, nullptr, nullptr,
                        packer ? packer->m_szEntryName : nullptr);
}

i32 C3DObject::LoadFromFile(const wchar* path, const wchar* textureFolder) {
  return LoadFromFileEx(path, textureFolder, nullptr, nullptr);
}

i32 C3DObject::LoadFromFileEx(const wchar* path, const wchar* textureFolder, FindStaticFunction finder,
                              OpenPackedFunction opener) {
  return LoadThroughRaw(this, RawSource::File, nullptr, 0, path, nullptr, finder, opener, textureFolder,
                        path ? StoredFileName(m_pSharedInfos, path) : nullptr);
}

i32 C3DObject::SaveToFile(const wchar* path, u32 saveFlags) {
  if (!m_pIndex) return ERR_FAILED;
  auto* raw = new (std::nothrow) C3DObjectRaw(m_pSharedInfos);
  if (!raw) {
    m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  i32 result = SaveToRaw(raw, saveFlags);
  if (result >= 0) result = raw->SaveToFile(path, saveFlags);
  raw->Release();
  delete raw;
  return result;
}

i32 C3DObject::LoadFromRaw(C3DObjectRaw* raw, FindStaticFunction finder, OpenPackedFunction opener,
                           const wchar* textureFolder) {
  // A raw mesh built by code is checked like a file: the object stays as it was when its
  // entries reach outside its arrays.
  if (!raw || !raw->m_pData || !raw->Validate()) return ERR_FAILED;
  const C3DObjectRawData& d = *raw->m_pData;
  if (InitConstruct(d.nEntryCount, d.nVertexCount, d.nIndexCount) < 0) return ERR_FAILED;

  LockIndices();
  for (u32 i = 0; i < d.nIndexCount; ++i) SetIndex(i, d.pIndices[i]);
  for (u32 v = 0; v < d.nVertexCount; ++v) {
    const vec3& p = d.pPositions[v];
    const vec3& n = d.pNormals[v];
    SetVertex(v, p.x, p.y, p.z, d.pDiffuse[v], d.pUV[v].x, d.pUV[v].y, n.x, n.y, n.z, d.pSpecular[v]);
  }

  i32 result = ERR_OK;
  CSharedInfos* s = m_pSharedInfos;
  for (u32 e = 0; e < d.nEntryCount; ++e) {
    const C3DObjectIndexEntry& r = d.pEntries[e];
    const u32 cull = RenderFlagsCullMode(m_nRenderFlags, r.nCullMode, false);
    SetEntry(e, r.nBaseVertex, r.nVertexCount, r.nStartIndex, r.nIndexCount, r.nPrimitiveCount, r.nPrimitiveKind, cull,
             static_cast<i32>(r.nSourceEntry));
    if (C3DObjectIndexEntry* own = Entry(e)) own->nLink = r.nLink;
    if (m_pMaterials) m_pMaterials[e] = d.pMaterials[e];

    const char* texture = d.ppTextureNames[e];
    if (!texture || !texture[0] || !(m_nRenderFlags & (RENDER_TEXTURE_STAGE0 | RENDER_TEXTURE_STAGES))) continue;
    const u32 flags = d.pTextureFlags[e];
    const u32 options =
        d.pTextureOptions[e] | (m_nRenderFlags & RENDER_TEXTURE_NAME_ONLY ? TEXTURE_OPTION_NAME_ONLY : 0);
    wchar* name = UtilsStrDupAtoW(texture, 0);
    if (!name) {
      s->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
      result = ERR_OUT_OF_MEMORY;
      continue;
    }
    const wchar* failed = nullptr;  // the name of the failure's text, when the source failed
    bool found = true;              // the source had the picture (a file is found by its loader)
    wchar path[4096];               // own buffer: the folder may itself live in the world's path buffer
    if (textureFolder) {
      UtilsSprintf(path, u"%s%s", textureFolder, name);
      if (LoadOneTextureFromFile(flags, options, path, static_cast<i32>(e), 0) < 0) {
        UtilsLog(s->m_szLogPath, kMeshLog, u"# C3DObject::LoadFromRaw LoadOneTextureFromFile failed! \"%s\"\n", path);
        failed = path;
      }
    } else if (finder) {
      found = finder(name, &s->m_memResource) >= 0;
      if (!found || MakeOneTextureFromAddress(flags, options, static_cast<const u8*>(s->m_memResource.pAddress),
                                              s->m_memResource.nSize, static_cast<i32>(e), 0, name) < 0) {
        UtilsLog(s->m_szLogPath, kMeshLog, u"# C3DObject::LoadFromRaw MakeOneTextureFromAddress failed! \"%s\"\n", name);
        failed = name;
      }
    } else if (opener) {
      found = opener(name, &s->m_packer) >= 0;
      if (!found || LoadOneTextureFromPacker(flags, options, &s->m_packer, static_cast<i32>(e), 0) < 0) {
        UtilsLog(s->m_szLogPath, kMeshLog, u"# C3DObject::LoadFromRaw LoadOneTextureFromPacker failed! \"%s\"\n", name);
        failed = name;
      }
    } else {
      result = ERR_FAILED;
    }
    if (failed) {
      // A picture its decoder refused keeps the decoder's code; any other failure may be a
      // matter of room, which the game tries again after releasing textures.
      SetPictureLoadFailure(s, failed, found);
      if (!found || !ImageRefusalReason(static_cast<i32>(s->m_nLastError)))
        s->m_nLastError = static_cast<u32>(ERR_TEXTURE_MISSING);
      result = ERR_TEXTURE_MISSING;
    }
    UTILS_FREE(name);
  }
  Update(1);
  return result;
}

i32 C3DObject::SaveToRaw(C3DObjectRaw* raw, u32) {
  if (!raw || !m_pIndex) return ERR_FAILED;
  LockIndices();
  const u32 indexes = m_pIndex->m_nIndexCount;
  if (raw->Create(m_nEntryCount, m_nVertexCount, indexes) < 0) {
    Update(0);
    return ERR_FAILED;
  }
  C3DObjectRawData& d = *raw->m_pData;
  d.nIndexType = m_pIndex->m_nType;
  for (u32 i = 0; i < indexes; ++i) d.pIndices[i] = GetIndex(i);
  for (u32 v = 0; v < m_nVertexCount; ++v) {
    GetVertex(v, &d.pPositions[v], &d.pDiffuse[v], &d.pUV[v], &d.pNormals[v], &d.pSpecular[v]);
  }
  for (u32 e = 0; e < m_nEntryCount; ++e) {
    if (const C3DObjectIndexEntry* own = Entry(e)) d.pEntries[e] = *own;
    if (m_pMaterials) d.pMaterials[e] = m_pMaterials[e];
    const C3DTexture* texture = GetEntryTexture(e, 0);
    if (!texture) continue;
    if (texture->m_szName && !(d.ppTextureNames[e] = UtilsStrDupWtoA(texture->m_szName, 0))) {
      m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
      Update(0);
      return ERR_OUT_OF_MEMORY;
    }
    d.pTextureFlags[e] = texture->m_nCreationFlags;
    d.pTextureOptions[e] = texture->m_nOptions;
  }
  Update(1);
  return ERR_OK;
}
