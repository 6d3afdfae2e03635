// A cursors overlay with a table of named cursors and nothing to draw, for the code that asks
// for cursors by name: what it asked for shows in the overlay's request (m_nRequested, the
// index of the name in the list).
#pragma once

#include <initializer_list>

#include "Objects/Cursors.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsString.h"

inline void FillCursorTable(CCursors* cursors, std::initializer_list<const wchar*> names) {
  cursors->Release();
  cursors->m_pCursors = static_cast<CursorEntry*>(UTILS_CALLOC(names.size(), sizeof(CursorEntry)));
  cursors->m_nCount = static_cast<u32>(names.size());
  u32 i = 0;
  for (const wchar* name : names) cursors->m_pCursors[i++].szName = UtilsStrDupW(name, 0);
}
