// CWaveReader: reads a RIFF WAVE sound: finds the "fmt " chunk and builds a WAVEFORMATEX from
// it, then delivers the bytes of the "data" chunk in order, through the WinMM-shaped buffered
// file I/O. Chunks are searched inside the RIFF form, so other chunks (and their pad bytes)
// may stand anywhere; "fmt " and "data" may come in either order.
//
// A sound object uses one reader per load: Open (or OpenFromBlock), take the format and the
// data size, Reset, Read the data, Close.
#pragma once

#include "OrvanePlatform/DirectSound.h"
#include "OrvanePlatform/Mmio.h"
#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

struct CSharedInfos;

class CWaveReader : public CRootObject {
 public:
  explicit CWaveReader(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}
  // Closes the file and frees the format when the user did not.
  ~CWaveReader() override;

  // 0.
  virtual i32 Init() { return 0; }
  // Closes the file and frees the format (a raw memory block's reader has none). 0.
  virtual i32 Close();
  // Raw mode: Read then delivers the block's bytes as they are (no RIFF parsing, no format).
  // The block must outlive the reading. The third word is ignored. 0.
  virtual i32 OpenFromMemory(const void* data, u32 size, u32 unused);
  // An operation no reader offers: ERR_FAILED.
  virtual i32 Reserved(void*);
  // Opens the WAV file at path and positions on the first data byte. ERR_FAILED when the file
  // cannot be opened, is not RIFF "WAVE", has no "fmt " of at least 16 bytes (or its extra
  // bytes do not fit it), has no "data" chunk or an empty one. A failed Open can be retried.
  virtual i32 Open(const wchar* path);
  // Reads up to size data bytes into destination; *read gets the count (0 once the data chunk
  // is used up). ERR_FAILED without an open file, destination or count, and when the file ends
  // before the chunk does (*read then holds the bytes delivered). Raw mode: read may be null.
  virtual i32 Read(u8* destination, u32 size, u32* read);

  // The same as Open, on a WAV file image in memory (size bytes; the block must outlive the
  // reading).
  i32 OpenFromBlock(const void* data, u32 size);
  // Back to the first data byte, with the full chunk size left to read. ERR_FAILED without a
  // file or when the "data" chunk cannot be found again.
  i32 Reset();
  // Reads the RIFF header and the "fmt " chunk into m_pFormat. ERR_FAILED (no format) on any
  // fault.
  i32 ParseFormat();

  // The format (18 + cbSize bytes, UtilsAlloc), null until a file is open.
  WAVEFORMATEX* GetFormat() const { return m_pFormat; }
  // Bytes of the "data" chunk as opened (cut to what the file holds).
  u32 GetSize() const { return m_nDataSize; }

  CSharedInfos* m_pSharedInfos;
  WAVEFORMATEX* m_pFormat = nullptr;
  HMMIO m_hFile = nullptr;
  MMCKINFO m_ckData{};  // cksize counts down the bytes not yet read
  MMCKINFO m_ckRiff{};  // dwDataOffset is where the "WAVE" form type starts
  u32 m_nDataSize = 0;
  u32 m_bMemoryMode = 0;
  const u8* m_pMemory = nullptr;
  const u8* m_pMemoryCursor = nullptr;
  u32 m_nMemorySize = 0;

 private:
  i32 OpenHandle(HMMIO file);
  void FreeFormat();
};
