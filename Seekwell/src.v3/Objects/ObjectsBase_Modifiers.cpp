// CObjectsBase: the item modifier file "%s_object_%d.ani.raw": u32 item count (the object's),
// then for each item seven tagged slots in kind order. A slot's tag is the key count of the
// modifier that follows it, 0 for none.
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsBase_Streams.h"
#include "Orvane3D/3DObjectModifier.h"
#include "OrvaneUtils/UtilsMemory.h"

i32 CObjectsBase::LoadElementModifiers(const wchar* fileName) {
  CUtilsStream* stream = nullptr;
  const i32 opened = OpenObjectStream(m_pSharedInfos, fileName, &stream);
  // A file that is not there is no error: the object keeps the modifiers it had (none for a
  // model without animations). Memory and packer lookups fail for a missing file too.
  if (opened == ERR_FAILED) return 0;
  if (opened < 0) return opened;
  if (stream->Open() < 0) {
    delete stream;
    return 0;
  }

  // The modifiers are read into a new set that replaces the old one only when the whole file
  // was read.
  u32 count = 0;
  ItemModifiers* records = nullptr;
  i32 result = 0;
  if (!stream->Read(&count, 4, 1) || count != m_nElementCount) {
    result = ERR_FAILED;
  } else if (static_cast<u64>(count) * ITEM_MODIFIER_KINDS * 4 > stream->GetBytesLeft()) {
    result = ERR_FAILED;
  } else {
    records = static_cast<ItemModifiers*>(UTILS_CALLOC(count ? count : 1, sizeof(ItemModifiers)));
    if (!records) result = ERR_OUT_OF_MEMORY;
  }
  for (u32 item = 0; result == 0 && item < count; ++item) {
    for (u32 kind = 0; result == 0 && kind < ITEM_MODIFIER_KINDS; ++kind) {
      u32 tag = 0;
      if (!stream->Read(&tag, 4, 1)) {
        result = ERR_FAILED;
        break;
      }
      if (tag == 0) continue;
      C3DObjectModifier* modifier = C3DObjectModifier::CreateFromKind(kind, m_pSharedInfos);
      if (!modifier) {
        result = ERR_OUT_OF_MEMORY;
        break;
      }
      records[item].m_apKinds[kind] = modifier;
      if (modifier->Load(stream, tag) < 0) {
        result = ERR_FAILED;
        break;
      }
      modifier->m_pTarget = m_pMesh;
      modifier->m_nTargetEntry = item;
    }
  }
  stream->Close();
  delete stream;

  if (result < 0) {
    FreeElementModifiers(records, count);
    if (result == ERR_OUT_OF_MEMORY) m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return result;
  }
  FreeElementModifiers(m_pModifiers, m_nModifierCount);
  m_pModifiers = records;
  m_nModifierCount = count;
  return 0;
}

void CObjectsBase::FreeElementModifiers(ItemModifiers* records, u32 count) {
  if (!records) return;
  for (u32 item = 0; item < count; ++item) {
    for (C3DObjectModifier*& modifier : records[item].m_apKinds) {
      if (!modifier) continue;
      modifier->Release();
      delete modifier;
      modifier = nullptr;
    }
  }
  UTILS_FREE(records);
}
