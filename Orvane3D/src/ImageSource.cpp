/*
 * Reads exactly count bytes from an open file or a memory block; a short read moves the position
 * to the end and sets m_bShort.
 */
#include "Orvane3D/ImageSource.h"

#include <cstring>

bool ImageSource::Read(void* out, u32 count) {
  if (count > Remaining()) {
    m_nPosition = m_nSize;
    m_bShort = true;
    return false;
  }
  if (m_pFile) {
    if (std::fread(out, 1, count, m_pFile) != count) {
      m_nPosition = m_nSize;
      m_bShort = true;
      return false;
    }
  } else if (count > 0) {
    std::memcpy(out, m_pData + m_nPosition, count);
  }
  m_nPosition += count;
  return true;
}
