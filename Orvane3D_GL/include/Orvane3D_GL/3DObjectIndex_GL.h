// The OpenGL index lists: the entries of the base, the indexes in client memory (16 bits for
// type 1, a written value keeping its low 16 bits; 32 bits for type 2), one display-list id per
// entry (compiled by the object's Update) and the draw of one entry with glDrawElements.
//
// The indexes are client memory: SetIndex and GetIndex work at any time (Lock and Unlock have
// nothing to open), positions beyond the index count are ignored.
#pragma once

#include "Orvane3D/3DObjectIndex.h"

class C3DObjectIndex_GL : public C3DObjectIndex {
 public:
  // bytesPerIndex: 2 or 4.
  C3DObjectIndex_GL(CSharedInfos* sharedInfos, u8 bytesPerIndex);
  // Frees the indexes and the ids (the display lists go with Release, which needs the context).
  ~C3DObjectIndex_GL() override;

  // Deletes the display lists, frees the ids, the base entries and the indexes. 0.
  i32 Release() override;
  // The indexes and 2 or 4 (null and 0 without indexes).
  const void* GetIndexData(u8* bytesPerIndex) override;
  // Deletes the lists and frees the ids of earlier entries, then zeroed ids (ERR_FAILED with
  // ERR_OUT_OF_MEMORY in m_nLastError when they cannot be made), the base entries (ERR_FAILED)
  // and zeroed indexes (ERR_OUT_OF_MEMORY, also in m_nLastError). 0.
  i32 CreateEntries(u32 entries, u32 indexes) override;
  void SetIndex(u32 position, u32 value) override;
  // 0xFFFFFFFF beyond the index count.
  u32 GetIndex(u32 position) override;

  // Draws the record's primitives with glDrawElements from its start index. The index count
  // follows the primitive count c and kind: strip c + 2, list 3c, fan c + 2, lines 2c, line
  // strip c + 1, points c, another kind nothing; nothing either when those indexes run past the
  // list. The arrays must be bound at the record's base vertex, covering every index drawn
  // (IndexesBelow).
  void Draw(const C3DObjectIndexEntry& record);
  // The indexes a record draws, as Draw counts them (0 for an unknown kind).
  static u64 DrawnIndexCount(const C3DObjectIndexEntry& record);
  // Whether the record's drawn indexes lie inside the list and each index is below
  // vertexLimit (the vertices from the record's base vertex on).
  bool IndexesBelow(const C3DObjectIndexEntry& record, u32 vertexLimit) const;

  // Display lists of the entries: ListId(e) is 0 when entry e has none. SetDisplayLists
  // records `count` consecutive lists from `first` (deleted by DeleteDisplayLists) and clears
  // every entry's id; SetListId gives an entry its list.
  u32 ListId(u32 entry) const;
  void SetListId(u32 entry, u32 id);
  void SetDisplayLists(u32 first, u32 count);
  void DeleteDisplayLists();

  const u8 m_nBytesPerIndex;

 private:
  void FreeIds();
  u32* m_pListIds = nullptr;  // one per entry
  u32 m_nListFirst = 0;
  u32 m_nListCount = 0;
  void* m_pIndices = nullptr;
  u32 m_nStored = 0;  // indexes held
};

class C3DObjectIndex16_GL : public C3DObjectIndex_GL {
 public:
  explicit C3DObjectIndex16_GL(CSharedInfos* sharedInfos);
};

class C3DObjectIndex32_GL : public C3DObjectIndex_GL {
 public:
  explicit C3DObjectIndex32_GL(CSharedInfos* sharedInfos);
};
