/*
 * Holds an object's indexes in a Direct3D 9 index buffer, 2 or 4 bytes wide, and binds it for the
 * object's draws. CreateEntries makes the buffer, so it has to run before indexes can be read or
 * written. Lock maps the buffer for reading, the first SetIndex after it maps it again for
 * writing, and Unlock closes the session. m_pLocked and m_bWritable carry that state between the
 * calls.
 */
#include "Orvane3D_DX90/3DObjectIndex_DX90.h"

#include <cstring>

#include "Orvane3D_DX90/3DDevice_DX90.h"
#include "OrvaneUtils/ResultCodes.h"

C3DObjectDX90Index::C3DObjectDX90Index(CSharedInfos* sharedInfos, u8 bytesPerIndex)
    : C3DObjectIndex(sharedInfos), m_nBytesPerIndex(bytesPerIndex) {}

C3DObjectDX90Index::~C3DObjectDX90Index() { ReleaseBuffer(); }

C3DObjectDX90Index16::C3DObjectDX90Index16(CSharedInfos* sharedInfos) : C3DObjectDX90Index(sharedInfos, 2) {
  m_nType = INDEX_TYPE_16;
}

C3DObjectDX90Index32::C3DObjectDX90Index32(CSharedInfos* sharedInfos) : C3DObjectDX90Index(sharedInfos, 4) {
  m_nType = INDEX_TYPE_32;
}

// The buffer is unlocked before its reference is dropped, and the pointer is cleared so that a
// second call, such as Release followed by the destructor, does nothing.
void C3DObjectDX90Index::ReleaseBuffer() {
  if (!m_pIndexBuffer) return;
  CloseBuffer();
  m_pIndexBuffer->Release();
  m_pIndexBuffer = nullptr;
}

bool C3DObjectDX90Index::OpenBuffer(DWORD flags) {
  void* data = nullptr;
  if (!m_pIndexBuffer || m_pIndexBuffer->Lock(0, 0, &data, flags) < 0 || !data) return false;
  m_pLocked = static_cast<u8*>(data);
  m_bWritable = !(flags & D3DLOCK_READONLY);
  return true;
}

void C3DObjectDX90Index::CloseBuffer() {
  if (m_pIndexBuffer && m_pLocked) m_pIndexBuffer->Unlock();
  m_pLocked = nullptr;
  m_bWritable = false;
}

i32 C3DObjectDX90Index::Create() {
  const i32 result = C3DObjectIndex::Create();
  if (result < 0) return ERR_FAILED;
  m_nUsage = D3DUSAGE_DYNAMIC;
  return ERR_OK;
}

i32 C3DObjectDX90Index::Release() {
  if (C3DObjectIndex::Release() < 0) return ERR_FAILED;
  ReleaseBuffer();
  return ERR_OK;
}

// Gives the mapped memory, so the result is null outside a lock. SetIndex may map the buffer
// again, after which an earlier pointer no longer holds.
const void* C3DObjectDX90Index::GetIndexData(u8* bytesPerIndex) {
  if (bytesPerIndex) *bytesPerIndex = m_nBytesPerIndex;
  return m_nBytesPerIndex ? m_pLocked : nullptr;
}

void C3DObjectDX90Index::Apply(u32) {
  if (IDirect3DDevice9* device = Direct3DDevice(m_pSharedInfos)) device->SetIndices(m_pIndexBuffer);
}

i32 C3DObjectDX90Index::CreateEntries(u32 entries, u32 indexes) {
  ReleaseBuffer();
  if (C3DObjectIndex::CreateEntries(entries, indexes) < 0) return ERR_FAILED;
  if (m_nBytesPerIndex == 0 || indexes == 0) return ERR_OK;
  IDirect3DDevice9* device = Direct3DDevice(m_pSharedInfos);
  // The size is worked out in 64 bits: 0x40000000 indexes of 4 bytes make 0x100000000, which would
  // wrap to 0 in a UINT and is refused below instead.
  const u64 bytes = u64{indexes} * m_nBytesPerIndex;
  if (!device || bytes > 0xFFFFFFFFu) return ERR_FAILED;
  const D3DFORMAT format = m_nBytesPerIndex == 2 ? D3DFMT_INDEX16 : D3DFMT_INDEX32;
  IDirect3DIndexBuffer9* buffer = nullptr;
  if (device->CreateIndexBuffer(static_cast<UINT>(bytes), m_nUsage, format, D3DPOOL_SYSTEMMEM, &buffer,
                                       nullptr) < 0 ||
      !buffer) {
    return ERR_FAILED;
  }
  m_pIndexBuffer = buffer;
  return ERR_OK;
}

void C3DObjectDX90Index::Lock() {
  C3DObjectIndex::Lock();
  if (!m_pLocked) OpenBuffer(D3DLOCK_READONLY);
}

void C3DObjectDX90Index::Unlock(u32) {
  // Counts one write per lock session, however many indexes were set. This must come before
  // CloseBuffer, which clears both fields tested here.
  if (m_pLocked && m_bWritable) {
    if (DeviceBlockDX90* block = DeviceDX90(m_pSharedInfos)) ++block->m_nIndexBufferWrites;
  }
  CloseBuffer();
}

u8* C3DObjectDX90Index::Slot(u32 position) const {
  if (!m_pLocked || m_nBytesPerIndex == 0 || position >= m_nIndexCount) return nullptr;
  return m_pLocked + size_t{position} * m_nBytesPerIndex;
}

// Needs an open lock, otherwise Slot gives null and nothing is written. With 2-byte indexes the
// low 16 bits are stored, so 0x10001 becomes 1.
void C3DObjectDX90Index::SetIndex(u32 position, u32 value) {
  if (!Slot(position)) return;
  if (!m_bWritable) {
    CloseBuffer();
    if (!OpenBuffer(0)) return;
  }
  u8* slot = Slot(position);
  if (m_nBytesPerIndex == 2) {
    const u16 narrow = static_cast<u16>(value);
    std::memcpy(slot, &narrow, sizeof(narrow));
  } else {
    std::memcpy(slot, &value, sizeof(value));
  }
}

u32 C3DObjectDX90Index::GetIndex(u32 position) {
  if (m_nBytesPerIndex == 0 || position >= m_nIndexCount) return 0xFFFFFFFF;
  // Outside a lock the buffer is opened for this read alone.
  const bool opened = !m_pLocked && OpenBuffer(D3DLOCK_READONLY);
  u32 value = 0xFFFFFFFF;
  if (const u8* slot = Slot(position)) {
    if (m_nBytesPerIndex == 2) {
      u16 narrow;
      std::memcpy(&narrow, slot, sizeof(narrow));
      value = narrow;
    } else {
      std::memcpy(&value, slot, sizeof(value));
    }
  }
  if (opened) CloseBuffer();
  return value;
}
