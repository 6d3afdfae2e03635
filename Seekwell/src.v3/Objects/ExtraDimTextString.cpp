// CExtraDimTextString: texts of the string tables.
#include "Objects/ExtraDimTextString.h"

#include <string>

#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"

const wchar* CExtraDimTextString::LookUp(u32 stringId, u8 commons) const {
  return LookUpTableString(m_pSharedInfos, stringId, commons);
}

const wchar* LookUpTableString(CSharedInfos* sharedInfos, u32 stringId, u8 commons) {
  // Any missing link in this chain leaves the count at 0, so every id gets a fallback text instead
  // of a null pointer.
  auto* world = sharedInfos ? dynamic_cast<CManagedWorld*>(sharedInfos->m_pWorld) : nullptr;
  const CStringsManager* strings = world ? world->m_pStringsManager : nullptr;
  CStringsRaw* table = strings ? strings->m_pStrings : nullptr;
  const u32 count = table ? table->GetCount() : 0;
  // A commons count larger than the whole table is taken as 0, which keeps the subtraction below
  // from wrapping.
  const u32 commonsCount = strings && strings->m_nCommonsCount <= count ? strings->m_nCommonsCount : 0;
  const u32 levelCount = count - commonsCount;
  // With 100 strings of which 20 are common, levelCount is 80: common id 5 reads entry 85, and
  // common id 20 gives the fallback text.
  if (commons) return stringId < commonsCount ? table->Get(levelCount + stringId) : u"MISSING COMMONS STRING !!!";
  return stringId < levelCount ? table->Get(stringId) : u"MISSING STRING !!!";
}

i32 CExtraDimTextString::SetText(u32 stringId, u8 commons, u32 alignment, u32 flags, u32 value, u32 mode,
                                 CLumenFont* font, const f32* size, f32* rect, const ElementInfo* element,
                                 f32* extent) {
  m_nStringId = stringId;
  m_bCommons = commons;
  // Layout works on its own copy of the text.
  return Layout(LookUp(stringId, commons), alignment, flags, value, mode, font, size, rect, element, extent);
}

i32 CExtraDimTextString::SetLines(const ExtraDimTextEntry* entries, u32 count, u32 mode, CLumenFont* font,
                                  const f32* size, const f32* rect, const ElementInfo* element, f32* extent) {
  if (!entries || !count || !rect) return ERR_FAILED;
  m_nStringId = entries[0].m_nStringId;
  m_bCommons = entries[0].m_bCommons;
  const f32 height = rect[3] - rect[1];
  f32 share = 0.0f;
  for (u32 i = 0; i < count; ++i) {
    const ExtraDimTextEntry& entry = entries[i];
    // share is the sum of the shares above this entry. For a rectangle from y 100 to 300 and
    // shares 0.25 and 0.75, the bands are 100 to 150 and 150 to 300. Layout gets this local box,
    // so the caller's rect stays as it was.
    f32 box[4] = {rect[0], rect[1] + share * height, rect[2], rect[1] + (share + entry.m_fShare) * height};
    if (Layout(LookUp(entry.m_nStringId, entry.m_bCommons), entry.m_nAlignment, entry.m_nFlags, entry.m_nValue, mode,
               font, size, box, element, extent) < 0)
      return ERR_FAILED;
    share += entry.m_fShare;
  }
  return 0;
}

i32 CExtraDimTextString::SaveToStream(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  (void)tree;
  if (WriteLines(chunk) < 0) return ERR_FAILED;
  // Lowest byte first, then the table flag: the five bytes LoadFromStream reads after the lines.
  u8 bytes[5] = {static_cast<u8>(m_nStringId), static_cast<u8>(m_nStringId >> 8), static_cast<u8>(m_nStringId >> 16),
                 static_cast<u8>(m_nStringId >> 24), m_bCommons};
  return chunk->Write(bytes, 1, 5) ? 0 : ERR_FAILED;
}

i32 CExtraDimTextString::LoadFromStream(CUtilsStreamChunk* chunk) {
  // The lines go into a temporary object first, so a record that fails below leaves this object's
  // lines, id and flag unchanged.
  CExtraDimTextBase loaded(m_pSharedInfos);
  if (const i32 read = ReadLines(chunk, &loaded); read < 0) return read;
  u8 bytes[5];
  // A table flag other than 0 or 1 rejects the whole record.
  if (!chunk->Read(bytes, 1, 5) || bytes[4] > 1) return ERR_FAILED;
  TakeLines(&loaded);
  m_nStringId = UtilsReadU32(bytes);
  m_bCommons = bytes[4];
  return 0;
}
