// Streams on the files of game objects (element, modifier files), opened from the source that
// the object-file resource mode names: bits 4 to 7 of the managed world's m_nAppFlags.
#pragma once

#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"

// 1 memory, 2 packer, 4 file; 0 without a managed world.
u8 ObjectResourceMode(CSharedInfos* shared);

// A new, not yet opened stream on the named object file (data path + name in file mode).
// ERR_FAILED when the memory or packer lookup fails or the path does not fit;
// ERR_OUT_OF_MEMORY (also the world's last error) for another mode or when the stream cannot
// be made. The caller opens, closes and deletes it.
i32 OpenObjectStream(CSharedInfos* shared, const wchar* name, CUtilsStream** out);

// The bytes of an object file, read whole once so that its reader parses them from memory.
// A file of up to INLINE_BYTES (an element file of a few dozen items) is held in the object
// itself, so that a reader keeping it on the stack reads without allocating; a larger one
// gets a block of its own.
class ObjectFileBytes {
 public:
  // Reads the named object file. 0; the codes of OpenObjectStream; ERR_FAILED when it cannot
  // be opened or read, or its source cannot tell its size; ERR_OUT_OF_MEMORY (also the
  // world's last error).
  i32 Read(CSharedInfos* shared, const wchar* name);
  const u8* Data() const { return m_pData; }
  u32 Size() const { return m_nSize; }

 private:
  static constexpr u32 INLINE_BYTES = 16384;
  u8 m_aInline[INLINE_BYTES];
  UtilsBuffer<u8> m_pBlock;
  const u8* m_pData = nullptr;
  u32 m_nSize = 0;
};
