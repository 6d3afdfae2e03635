/*
 * Keeps the texture table of an object, one slot per entry and stage, and runs the normal
 * computation and state update that follow an edit. Each filled slot accounts for one reference,
 * and slot writes go through SetEntryTexture so that the counts stay matched. The loaders get a
 * texture from the engine first and then hand it to PlaceLoadedTexture, so a failed load leaves
 * the slots as they were. Dropping a slot's reference and giving the texture back to the engine
 * are separate steps, done in that order.
 */
#include "Orvane3D/3DObjectPrivate.h"

#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DTexture.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsLog.h"

namespace {
constexpr u8 kObjectLog = 0;  // the object's log lines are issued with the log switch off
}  // namespace

// Each entry takes its own reference: on an object with three entries, a new texture gets three
// AddRef calls.
void C3DObjectPrivate::SetTexture(C3DTexture* texture, u32 stage) {
  for (u32 e = 0; e < m_nEntryCount; ++e) SetEntryTexture(texture, e, stage);
}

void C3DObjectPrivate::SetEntryTexture(C3DTexture* texture, u32 entry, u32 stage) {
  // Out-of-range entries and stages are ignored silently, so callers may pass them unchecked.
  if (stage >= OBJECT_STAGE_COUNT || entry >= m_nEntryCount || !m_ppStageTextures) return;
  // Slots are grouped by entry: entry 2, stage 1 is at 2 * OBJECT_STAGE_COUNT + 1.
  C3DTexture*& slot = m_ppStageTextures[entry * OBJECT_STAGE_COUNT + stage];
  // Setting the same texture again must not touch its count; the DecRef below would otherwise come
  // before the matching AddRef.
  if (slot == texture) return;
  if (slot) slot->DecRef();
  slot = texture;
  if (texture) texture->AddRef();
}

void C3DObjectPrivate::Update(u8 apply) {
  if (!(m_nCreationFlags & (OBJECT_SCREEN | OBJECT_POINT_SPRITE))) {
    // With both bits set only the smooth normals are computed.
    if (m_nCreationFlags & OBJECT_SMOOTH_NORMALS) {
      ComputeSmoothNormals();
    } else if (m_nCreationFlags & OBJECT_NORMALS) {
      ComputeNormals();
    }
    // Clearing the bits makes a request run once; screen and point sprite objects skip this block
    // and keep theirs.
    m_nCreationFlags &= ~(OBJECT_NORMALS | OBJECT_SMOOTH_NORMALS);
  }
  if (apply) ApplyStates();
}

void C3DObjectPrivate::PlaceLoadedTexture(C3DTexture* texture, i32 entry, u32 stage) {
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  // Entry -1 covers the whole object, while 2 gives the range 2 to 3. Any other negative value
  // becomes a huge index that the loop's bounds reject.
  const u32 first = entry == -1 ? 0 : static_cast<u32>(entry);
  const u32 end = entry == -1 ? m_nEntryCount : first + 1;
  for (u32 e = first; stage < OBJECT_STAGE_COUNT && e < end && e < m_nEntryCount && m_ppStageTextures; ++e) {
    // Read before the slot is overwritten, since the pointer is needed for the release afterwards.
    C3DTexture* old = m_ppStageTextures[e * OBJECT_STAGE_COUNT + stage];
    SetEntryTexture(texture, e, stage);
    // The replaced texture's stage use goes back to the engine as ReleaseEntryTexture would
    // give it, so a reload does not keep the old texture until shutdown.
    if (old && old != texture && engine) engine->ReleaseTexture(old, 0);
  }
  // A texture no stage took (no such entry or stage) gives its use back at once.
  if (texture && texture->GetRefCount() == 0 && engine) engine->ReleaseTexture(texture, 0);
}

i32 C3DObjectPrivate::CreateTexture(u32 flags, u32 options, i32 entry, u32 stage) {
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  C3DTexture* texture = engine ? engine->CreateTexture(flags, options) : nullptr;
  if (!texture) return ERR_FAILED;
  if (entry == -1) {
    SetTexture(texture, stage);
  } else {
    SetEntryTexture(texture, static_cast<u32>(entry), stage);
  }
  return ERR_OK;
}

i32 C3DObjectPrivate::MakeTextureFromAddress(u32 flags, u32 options, const u8* data, u32 size, u32 stage,
                                             const wchar* name) {
  return MakeOneTextureFromAddress(flags, options, data, size, -1, stage, name);
}

i32 C3DObjectPrivate::MakeOneTextureFromAddress(u32 flags, u32 options, const u8* data, u32 size, i32 entry,
                                                u32 stage, const wchar* name) {
  C3DTexture* texture = nullptr;
  // Null data or a zero size is not an error: the null texture goes on to PlaceLoadedTexture,
  // which empties the stage.
  if (data && size) {
    C3DEngine* engine = EngineOf(m_pSharedInfos);
    texture = engine ? engine->MakeTextureFromAddress(flags | TEXTURE_HELD_BY_OBJECTS, options, data, size, name)
                     : nullptr;
    if (!texture) return ERR_FAILED;
  }
  PlaceLoadedTexture(texture, entry, stage);
  return ERR_OK;
}

i32 C3DObjectPrivate::LoadTextureFromPacker(u32 flags, u32 options, ResPacker* packer, u32 stage) {
  return LoadOneTextureFromPacker(flags, options, packer, -1, stage);
}

i32 C3DObjectPrivate::LoadOneTextureFromPacker(u32 flags, u32 options, ResPacker* packer, i32 entry, u32 stage) {
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  C3DTexture* texture =
      engine ? engine->LoadTextureFromPacker(flags | TEXTURE_HELD_BY_OBJECTS, options, packer) : nullptr;
  // There is no clearing form here, unlike the address and file loaders: no texture means failure,
  // and the slots stay untouched.
  if (!texture) return ERR_FAILED;
  PlaceLoadedTexture(texture, entry, stage);
  return ERR_OK;
}

i32 C3DObjectPrivate::LoadTextureFromFile(u32 flags, u32 options, const wchar* path, u32 stage) {
  return LoadOneTextureFromFile(flags, options, path, -1, stage);
}

i32 C3DObjectPrivate::LoadOneTextureFromFile(u32 flags, u32 options, const wchar* path, i32 entry, u32 stage) {
  C3DTexture* texture = nullptr;
  // A null or empty path clears the stage and succeeds.
  if (path && path[0]) {
    C3DEngine* engine = EngineOf(m_pSharedInfos);
    texture = engine ? engine->LoadTextureFromFile(flags | TEXTURE_HELD_BY_OBJECTS, options, path) : nullptr;
    if (!texture) return ERR_FAILED;
  }
  PlaceLoadedTexture(texture, entry, stage);
  return ERR_OK;
}

i32 C3DObjectPrivate::SaveTextureToFile(const wchar*) {
  UtilsLog(m_pSharedInfos->m_szLogPath, kObjectLog, u"# C3DObjectPrivate::SaveTextureToFile not implemented !\n");
  return ERR_FAILED;
}

// Returns the slot's pointer without adding a reference.
C3DTexture* C3DObjectPrivate::GetEntryTexture(u32 entry, u32 stage) {
  if (entry >= m_nEntryCount || stage >= OBJECT_STAGE_COUNT || !m_ppStageTextures) return nullptr;
  return m_ppStageTextures[entry * OBJECT_STAGE_COUNT + stage];
}

i32 C3DObjectPrivate::ReleaseTextures(u32 stage) {
  for (u32 e = 0; e < m_nEntryCount; ++e) ReleaseEntryTexture(e, stage);
  return ERR_OK;
}

i32 C3DObjectPrivate::ReleaseEntryTexture(u32 entry, u32 stage) {
  C3DTexture* texture = GetEntryTexture(entry, stage);
  // An empty or out-of-range slot counts as already released.
  if (!texture) return ERR_OK;
  SetEntryTexture(nullptr, entry, stage);
  if (C3DEngine* engine = EngineOf(m_pSharedInfos)) engine->ReleaseTexture(texture, 0);
  return ERR_OK;
}
