// C3DObjectIndex: the index list of a 3D object. The base keeps the sub-mesh entries and the
// counts; the renderer classes keep the indexes themselves in their own storage and override
// the index operations. Lists are made by the engine's CreateObjectIndex, registered in its
// list and handed back by the owning object through the engine's ReleaseObjectIndex.
//
// Invariant: m_pEntries holds m_nEntryCount records, or is null and m_nEntryCount is 0, so a
// list whose entries could not be made (or were released) answers every query as empty.
#pragma once

#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

struct CSharedInfos;

// Index widths of a list (the type word).
constexpr u32 INDEX_TYPE_16 = 1;
constexpr u32 INDEX_TYPE_32 = 2;

// Primitive kinds of an entry.
enum PrimitiveKind : u32 {
  PRIMITIVE_TRIANGLE_STRIP = 0,
  PRIMITIVE_TRIANGLE_LIST = 1,
  PRIMITIVE_TRIANGLE_FAN = 2,
  PRIMITIVE_LINE_LIST = 3,
  PRIMITIVE_LINE_STRIP = 4,
  PRIMITIVE_POINT_LIST = 5,
};

// One sub-mesh of an object: nine u32 words, in this order in files and in memory.
struct C3DObjectIndexEntry {
  u32 nSourceEntry;     // word 0: the entry whose words 2 to 8 draw, measure and pick this one
  u32 nLink;            // word 1: the application's value (-1 none); the engine never reads it
  u32 nBaseVertex;      // word 2: added to every index of the entry
  u32 nVertexCount;     // word 3: vertices the entry spans
  u32 nStartIndex;      // word 4: first position in the index list
  u32 nIndexCount;      // word 5: index positions of the entry
  u32 nPrimitiveCount;  // word 6: primitives drawn
  u32 nPrimitiveKind;   // word 7: PrimitiveKind
  u32 nCullMode;        // word 8: 0 none, 1 counter-clockwise faces, 2 clockwise faces, 3 as 1
};
static_assert(sizeof(C3DObjectIndexEntry) == 36);

class C3DObjectIndex : public CRootObject {
 public:
  explicit C3DObjectIndex(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}
  // Frees the entries.
  ~C3DObjectIndex() override;

  // Called by the engine's AddObjectIndex after it stored the type; 0.
  virtual i32 Create() { return 0; }
  // Frees the entries; both counts become 0. Harmless when called again; 0.
  virtual i32 Release();
  // The index storage and its width in bytes per index (*bytesPerIndex); the base has none:
  // null and 0.
  virtual const void* GetIndexData(u8* bytesPerIndex);
  // Makes the list's indexes current for drawing the entry; the base does nothing.
  virtual void Apply(u32 entry) { (void)entry; }
  // Sets the counts and makes `entries` zeroed records whose link word is -1 (entries made
  // before are freed). 0; ERR_FAILED when the records cannot be allocated (the list is then
  // empty). Renderer classes then make storage for `indexes` indexes.
  virtual i32 CreateEntries(u32 entries, u32 indexes);
  // Opens and closes the index storage for SetIndex; the base has none.
  virtual void Lock() {}
  virtual void Unlock(u32 unused) { (void)unused; }
  // Writes or reads the index at a position; the base stores nothing and reads 0xFFFFFFFF.
  virtual void SetIndex(u32 position, u32 value) { (void)position, (void)value; }
  virtual u32 GetIndex(u32 position) { (void)position; return 0xFFFFFFFF; }
  // The record of entry i; null when i is not below the entry count.
  virtual C3DObjectIndexEntry* GetEntry(u32 i);
  // Copies words 2 to 8, then 0 and 1, of entry i into each out-pointer that is not null;
  // nothing when i is not below the entry count.
  virtual void GetEntryFields(u32 i, u32* baseVertex, u32* vertexCount, u32* startIndex, u32* indexCount,
                              u32* primitiveCount, u32* primitiveKind, u32* cullMode, u32* sourceEntry, u32* link);
  // Display-mode change hooks of the renderers (device data rebuilt / dropped); 0.
  virtual i32 OnResetDevice(u32 changed) { (void)changed; return 0; }
  virtual i32 OnLostDevice(u32 changed) { (void)changed; return 0; }

  // SetIndex(i, i) for every position of the list.
  void ResetIndices();
  // SetIndex(start + i, i) for i = 0 .. count - 1.
  void SetIndexSequence(u32 start, u32 count);
  // Words 2 to 8 of entry i get the seven values in order; word 0 gets source, or i when source
  // is -1; word 1 is kept. Nothing when i is not below the entry count.
  void SetEntry(u32 i, u32 baseVertex, u32 vertexCount, u32 startIndex, u32 indexCount, u32 primitiveCount,
                u32 primitiveKind, u32 cullMode, i32 source);

  CSharedInfos* m_pSharedInfos;
  u32 m_nType = 0;
  C3DObjectIndexEntry* m_pEntries = nullptr;
  u32 m_nEntryCount = 0;
  u32 m_nIndexCount = 0;
};
