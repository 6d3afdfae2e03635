// The Direct3D 9 index lists: the entries of the base and a device index buffer in system
// memory (so it survives a device reset), 16 bits per index for type 1 (a written value keeps
// its low 16 bits) and 32 bits for type 2. C3DObjectDX90Index holds the buffer and the lock;
// C3DObjectDX90Index16 and C3DObjectDX90Index32 give it its width.
//
// Indexes are written between Lock and Unlock; a write outside them, or at a position at or
// beyond the index count, is ignored. Reads work at any time (outside a lock the buffer is
// opened for the read alone); a position beyond the index count reads 0xFFFFFFFF.
#pragma once

#include "Orvane3D/3DObjectIndex.h"
#include "OrvanePlatform/D3D9.h"

class C3DObjectDX90Index : public C3DObjectIndex {
 public:
  // bytesPerIndex: 2 or 4 for the sized lists; 0 for a list that keeps no indexes.
  explicit C3DObjectDX90Index(CSharedInfos* sharedInfos, u8 bytesPerIndex = 0);
  // Releases the buffer.
  ~C3DObjectDX90Index() override;

  // The base (0), then the buffer usage (dynamic). 0.
  i32 Create() override;
  // The base (entries freed; ERR_FAILED when it fails), then the buffer released. 0.
  i32 Release() override;
  // The open index data and 2 or 4 (null while the buffer is not open; 0 and null for a list
  // without width).
  const void* GetIndexData(u8* bytesPerIndex) override;
  // Binds the buffer (none when it could not be made) for the next indexed draw; the entry is
  // not read.
  void Apply(u32 entry) override;
  // The previous buffer released, the base's entries (ERR_FAILED), then a buffer of `indexes`
  // indexes (ERR_FAILED when the device cannot make it; none for 0 indexes). 0.
  i32 CreateEntries(u32 entries, u32 indexes) override;
  // Opens the whole buffer (once: a second call changes nothing).
  void Lock() override;
  // Closes the buffer; one index buffer write counted in the device block.
  void Unlock(u32 unused) override;
  void SetIndex(u32 position, u32 value) override;
  u32 GetIndex(u32 position) override;

  const u8 m_nBytesPerIndex;
  IDirect3DIndexBuffer9* m_pIndexBuffer = nullptr;
  u32 m_nUsage = 0;
  u8* m_pLocked = nullptr;

 private:
  void ReleaseBuffer();
  u8* Slot(u32 position) const;
};

class C3DObjectDX90Index16 : public C3DObjectDX90Index {
 public:
  explicit C3DObjectDX90Index16(CSharedInfos* sharedInfos);
};

class C3DObjectDX90Index32 : public C3DObjectDX90Index {
 public:
  explicit C3DObjectDX90Index32(CSharedInfos* sharedInfos);
};
