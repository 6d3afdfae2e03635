// The Direct3D 9 index lists: the entries of the base and a device index buffer in system
// memory (so it survives a device reset), 16 bits per index for type 1 (a written value keeps
// its low 16 bits) and 32 bits for type 2. C3DObjectDX90Index holds the buffer and the lock;
// C3DObjectDX90Index16 and C3DObjectDX90Index32 give it its width.
//
// Indexes are written between Lock and Unlock; a write outside them, or at a position at or
// beyond the index count, is ignored. Reads work at any time (outside a lock the buffer is
// opened for the read alone); a position beyond the index count reads 0xFFFFFFFF.
//
// Lock opens the buffer for reading only, and the first SetIndex reopens it for writing: an
// object whose vertices change (an animated texture, a text) opens its indexes with them, and
// indexes only read are not uploaded again when the lock closes.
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
  // Opens the whole buffer for reading (once: a second call changes nothing).
  void Lock() override;
  // Closes the buffer; one index buffer write counted in the device block when an index was
  // written.
  void Unlock(u32 unused) override;
  // Reopens the buffer for writing at the first write of a lock.
  void SetIndex(u32 position, u32 value) override;
  u32 GetIndex(u32 position) override;

  const u8 m_nBytesPerIndex;
  IDirect3DIndexBuffer9* m_pIndexBuffer = nullptr;
  u32 m_nUsage = 0;
  u8* m_pLocked = nullptr;
  bool m_bWritable = false;  // the open lock may write (an index was written in it)

 private:
  void ReleaseBuffer();
  // Opens the buffer (none open yet) with the lock flags; false when the device refuses.
  bool OpenBuffer(DWORD flags);
  void CloseBuffer();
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
