// CExtraDimTextString: an extra-dimension text whose text comes from the string tables, by id
// among the level strings or among the common strings. The strings manager's table holds the
// level strings followed by the common strings; an id beyond its table shows
// "MISSING STRING !!!" or "MISSING COMMONS STRING !!!".
#pragma once

#include "Objects/ExtraDimTextBase.h"

// One entry of SetLines: a string laid out in a horizontal band of the rectangle, `share` of its
// height, the bands stacked from the top in entry order.
struct ExtraDimTextEntry {
  u32 m_nStringId;
  u8 m_bCommons;
  u32 m_nAlignment;
  f32 m_fShare;
  u8 m_nFlags;
  u32 m_nValue;
};

// No string shown.
constexpr u32 EXTRA_NO_STRING = 0xFFFFFFFF;

// The text of a level string (commons 0) or a common string (commons 1) of the world's strings
// manager: never null; an id beyond its part of the table gives "MISSING STRING !!!" or
// "MISSING COMMONS STRING !!!".
const wchar* LookUpTableString(CSharedInfos* sharedInfos, u32 stringId, u8 commons);

class CExtraDimTextString : public CExtraDimTextBase {
 public:
  explicit CExtraDimTextString(CSharedInfos* sharedInfos) : CExtraDimTextBase(sharedInfos) {}

  // One Layout per entry, each in its band of rect; the first entry's id is kept. 0, or
  // ERR_FAILED when a layout fails.
  virtual i32 SetLines(const ExtraDimTextEntry* entries, u32 count, u32 mode, CLumenFont* font, const f32* size,
                       const f32* rect, const ElementInfo* element, f32* extent);
  // Looks the string up, keeps its id and table, and lays it out. Layout's answer.
  virtual i32 SetText(u32 stringId, u8 commons, u32 alignment, u32 flags, u32 value, u32 mode, CLumenFont* font,
                      const f32* size, f32* rect, const ElementInfo* element, f32* extent);
  // The base record, then u32 string id and u8 commons.
  i32 LoadFromStream(CUtilsStreamChunk* chunk) override;
  i32 SaveToStream(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override;

  // The text of the string: never null.
  const wchar* LookUp(u32 stringId, u8 commons) const;

  u32 m_nStringId = EXTRA_NO_STRING;
  u8 m_bCommons = 0;
};
