#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsStream.h"

CUtilsStreamPacker::CUtilsStreamPacker(u8 flags, ResPacker* packer) : CUtilsStream(flags), m_pPacker(packer) {}

// The entry is the one the packer was positioned on last; its place in the file is kept here
// because opening another entry moves the packer's record and file.
i32 CUtilsStreamPacker::Open() {
  if ((m_nFlags & UTILS_STREAM_WRITE) || !m_pPacker || !m_pPacker->m_pFile) return ERR_FAILED;
  m_nEntryOffset = m_pPacker->m_nEntryOffset;
  m_nEntrySize = m_pPacker->m_nEntrySize;
  m_nPosition = 0;
  m_bEOF = false;
  return std::fseek(m_pPacker->m_pFile, m_nEntryOffset, SEEK_SET) == 0 ? ERR_OK : ERR_FAILED;
}

i32 CUtilsStreamPacker::Close() {
  m_pPacker = nullptr;
  m_nPosition = 0;
  m_bEOF = false;
  return ERR_OK;
}

bool CUtilsStreamPacker::Read(void* buffer, u32 itemSize, u32 count) {
  if (!(m_nFlags & UTILS_STREAM_READ) || !m_pPacker || !m_pPacker->m_pFile || !buffer) return false;
  const u64 bytes = static_cast<u64>(itemSize) * count;
  if (bytes > BytesLeft()) {
    m_bEOF = true;
    return false;
  }
  // The packer's file is shared by every stream of its entries and by the packer's own lookups:
  // the read starts at this stream's place, wherever the others left the file.
  std::FILE* file = m_pPacker->m_pFile;
  const long place = static_cast<long>(u64{m_nEntryOffset} + m_nPosition);
  if (std::ftell(file) != place && std::fseek(file, place, SEEK_SET) != 0) return false;
  const size_t got = std::fread(buffer, 1, bytes, file);
  m_nPosition += static_cast<u32>(got);
  if (got != bytes) return false;
  return CUtilsStream::Read(buffer, itemSize, count);
}

bool CUtilsStreamPacker::Write(const void*, u32, u32) { return false; }

bool CUtilsStreamPacker::Seek(i32 offset, u32 origin) {
  if (!m_pPacker || !m_pPacker->m_pFile) return false;
  i64 base;
  switch (origin) {
    case 0: base = 0; break;
    case 1: base = m_nPosition; break;
    case 2: base = m_nEntrySize; break;
    default: return false;
  }
  const i64 target = base + offset;
  if (target < 0 || target > m_nEntrySize) return false;
  if (std::fseek(m_pPacker->m_pFile, static_cast<long>(m_nEntryOffset + target), SEEK_SET) != 0) return false;
  m_nPosition = static_cast<u32>(target);
  m_bEOF = false;
  return true;
}

u32 CUtilsStreamPacker::Tell() { return m_nPosition; }

bool CUtilsStreamPacker::Rewind() { return Seek(0, 0); }

bool CUtilsStreamPacker::IsEOF() { return m_bEOF; }

u64 CUtilsStreamPacker::BytesLeft() { return m_nPosition < m_nEntrySize ? m_nEntrySize - m_nPosition : 0; }
