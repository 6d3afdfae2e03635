// ImageSource: the bytes of one encoded image, read strictly in order and never past a limit:
// either an open file from its current position (a plain file, or a packer entry whose next
// entry follows it at once) or a block of memory. The image readers take their input through
// it, so a file reader and a memory reader of the same format share one body and both stop at
// the end of the image's own bytes.
#pragma once

#include <cstdio>

#include "OrvaneUtils/Types.h"

class ImageSource {
 public:
  // Reads at most size bytes of the file, starting at its current position. The file is
  // neither rewound nor closed.
  ImageSource(FILE* file, u32 size) : m_pFile(file), m_nSize(size) {}
  // Reads the size bytes at data; the block must outlive the source.
  ImageSource(const u8* data, u32 size) : m_pData(data), m_nSize(size) {}

  // Copies the next count bytes into out. false when fewer than count bytes are left or the
  // file read falls short; the source is then spent (every later read fails too).
  bool Read(void* out, u32 count);
  // Bytes not yet read, by the limit.
  u32 Remaining() const { return m_nSize - m_nPosition; }
  // Whether a read fell short: the image's bytes ended before the reader was done.
  bool FellShort() const { return m_bShort; }

 private:
  FILE* m_pFile = nullptr;
  const u8* m_pData = nullptr;
  u32 m_nSize;
  u32 m_nPosition = 0;
  bool m_bShort = false;
};
