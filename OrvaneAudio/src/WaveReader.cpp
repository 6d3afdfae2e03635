/*
 * Reads the format and samples of a RIFF wave through the Windows mmio functions, from a path or a
 * block of memory. Open and OpenFromBlock both end in OpenHandle, which parses the format, enters
 * the data chunk and notes its size. Read then hands out samples and counts down what is left in
 * m_ckData, and Reset returns to the first sample. OpenFromMemory selects another mode, in which
 * no header is parsed and the bytes are served as they are.
 */
#include "OrvaneAudio/WaveReader.h"

#include <algorithm>
#include <cstring>

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

constexpr FOURCC kWave = mmioFOURCC('W', 'A', 'V', 'E');
constexpr FOURCC kFmt = mmioFOURCC('f', 'm', 't', ' ');
constexpr FOURCC kData = mmioFOURCC('d', 'a', 't', 'a');
constexpr u32 kPcmFormatBytes = 16;  // the fixed part of every "fmt " chunk
constexpr u32 kFormatBytes = 18;     // WAVEFORMATEX up to and with cbSize

}  // namespace

CWaveReader::~CWaveReader() { Close(); }

void CWaveReader::FreeFormat() {
  UTILS_FREE(m_pFormat);
  m_pFormat = nullptr;
}

i32 CWaveReader::Close() {
  mmioClose(m_hFile, 0);
  // The cleared handle lets the destructor call Close again after an explicit Close.
  m_hFile = nullptr;
  if (!m_bMemoryMode) FreeFormat();
  return ERR_OK;
}

i32 CWaveReader::OpenFromMemory(const void* data, u32 size, u32) {
  FreeFormat();
  m_bMemoryMode = 1;
  // The block is not copied and has to outlive the reading.
  m_pMemory = m_pMemoryCursor = static_cast<const u8*>(data);
  m_nMemorySize = size;
  return ERR_OK;
}

i32 CWaveReader::Reserved(void*) { return ERR_FAILED; }

i32 CWaveReader::Open(const wchar* path) {
  m_bMemoryMode = 0;
  FreeFormat();
  mmioClose(m_hFile, 0);
  return OpenHandle(mmioOpenW(path, nullptr, MMIO_ALLOCBUF | MMIO_READ));
}

i32 CWaveReader::OpenFromBlock(const void* data, u32 size) {
  m_bMemoryMode = 0;
  FreeFormat();
  mmioClose(m_hFile, 0);
  MMIOINFO info{};
  // With FOURCC_MEM and a given buffer, mmio reads in place, so the block must stay valid until
  // Close. Null data ends as a null handle, which OpenHandle refuses.
  info.fccIOProc = FOURCC_MEM;
  // Only read: the layer never writes through the block.
  info.pchBuffer = const_cast<char*>(static_cast<const char*>(data));
  info.cchBuffer = size;
  return OpenHandle(data ? mmioOpenW(nullptr, &info, MMIO_READ) : nullptr);
}

i32 CWaveReader::OpenHandle(HMMIO file) {
  m_hFile = file;
  if (!m_hFile) return ERR_FAILED;
  if (ParseFormat() < 0) {
    mmioClose(m_hFile, 0);
    m_hFile = nullptr;
    return ERR_FAILED;
  }
  if (Reset() < 0) return ERR_FAILED;
  // The size is kept apart because Read counts m_ckData.cksize down. An empty data chunk fails the
  // open.
  m_nDataSize = m_ckData.cksize;
  return m_nDataSize != 0 ? ERR_OK : ERR_FAILED;
}

i32 CWaveReader::ParseFormat() {
  // Both open methods have already freed the old format, so nothing is lost here.
  m_pFormat = nullptr;
  if (mmioDescend(m_hFile, &m_ckRiff, nullptr, 0) != MMSYSERR_NOERROR) return ERR_FAILED;
  if (m_ckRiff.ckid != FOURCC_RIFF || m_ckRiff.fccType != kWave) return ERR_FAILED;
  MMCKINFO chunk{};
  chunk.ckid = kFmt;
  if (mmioDescend(m_hFile, &chunk, &m_ckRiff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return ERR_FAILED;
  if (chunk.cksize < kPcmFormatBytes) return ERR_FAILED;
  u8 fixed[kPcmFormatBytes];
  if (mmioRead(m_hFile, reinterpret_cast<char*>(fixed), kPcmFormatBytes) != static_cast<LONG>(kPcmFormatBytes)) {
    return ERR_FAILED;
  }
  const u16 tag = UtilsReadU16(fixed);
  u16 extra = 0;
  // A PCM chunk may end after its 16 fixed bytes, so the word with the extra size is read only for
  // other formats, and PCM gets 0.
  if (tag != WAVE_FORMAT_PCM) {
    u8 word[2];
    if (mmioRead(m_hFile, reinterpret_cast<char*>(word), 2) != 2) return ERR_FAILED;
    extra = UtilsReadU16(word);
    // The extra bytes must lie inside the chunk, not in whatever follows it.
    if (kFormatBytes + extra > chunk.cksize) return ERR_FAILED;
  }
  m_pFormat = static_cast<WAVEFORMATEX*>(UTILS_ALLOC(kFormatBytes + extra));
  if (!m_pFormat) return ERR_FAILED;
  m_pFormat->wFormatTag = tag;
  m_pFormat->nChannels = UtilsReadU16(fixed + 2);
  m_pFormat->nSamplesPerSec = UtilsReadU32(fixed + 4);
  m_pFormat->nAvgBytesPerSec = UtilsReadU32(fixed + 8);
  m_pFormat->nBlockAlign = UtilsReadU16(fixed + 12);
  m_pFormat->wBitsPerSample = UtilsReadU16(fixed + 14);
  m_pFormat->cbSize = extra;
  char* extraBytes = reinterpret_cast<char*>(m_pFormat) + kFormatBytes;
  if ((extra && mmioRead(m_hFile, extraBytes, extra) != extra) || mmioAscend(m_hFile, &chunk, 0) != MMSYSERR_NOERROR) {
    FreeFormat();
    return ERR_FAILED;
  }
  return ERR_OK;
}

i32 CWaveReader::Reset() {
  if (m_bMemoryMode) {
    m_pMemoryCursor = m_pMemory;
    return ERR_OK;
  }
  if (!m_hFile) return ERR_FAILED;
  // The RIFF data begins with the four bytes of the form type. In a file whose RIFF header is at 0
  // the data offset is 8, so the search starts at 12, the first inner chunk. Descending again also
  // restores the chunk size that Read has counted down.
  if (mmioSeek(m_hFile, static_cast<LONG>(m_ckRiff.dwDataOffset + 4), SEEK_SET) == -1) return ERR_FAILED;
  m_ckData.ckid = kData;
  return mmioDescend(m_hFile, &m_ckData, &m_ckRiff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR ? ERR_OK : ERR_FAILED;
}

i32 CWaveReader::Read(u8* destination, u32 size, u32* read) {
  if (m_bMemoryMode) {
    if (!m_pMemoryCursor || (!destination && size)) return ERR_FAILED;
    const u32 left = m_nMemorySize - static_cast<u32>(m_pMemoryCursor - m_pMemory);
    // A request beyond the end is cut short and still succeeds, with 0 bytes once the block is
    // used up.
    const u32 n = std::min(size, left);
    if (n) std::memcpy(destination, m_pMemoryCursor, n);
    m_pMemoryCursor += n;
    if (read) *read = n;
    return ERR_OK;
  }
  if (!m_hFile || !destination || !read) return ERR_FAILED;
  *read = 0;
  MMIOINFO info{};
  if (mmioGetInfo(m_hFile, &info, 0) != MMSYSERR_NOERROR) return ERR_FAILED;
  // Limits the copy to the rest of the data chunk, so chunks that follow it are never read as
  // samples.
  const u32 n = std::min(size, m_ckData.cksize);
  m_ckData.cksize -= n;
  u32 done = 0;
  while (done < n) {
    if (info.pchNext == info.pchEndRead) {
      // A refill that brings nothing means the file ends before the chunk does.
      if (mmioAdvance(m_hFile, &info, MMIO_READ) != MMSYSERR_NOERROR || info.pchNext == info.pchEndRead) {
        *read = done;
        return ERR_FAILED;
      }
    }
    const u32 chunk = std::min(n - done, static_cast<u32>(info.pchEndRead - info.pchNext));
    std::memcpy(destination + done, info.pchNext, chunk);
    info.pchNext += chunk;
    done += chunk;
  }
  // The loop moved pchNext only in the local copy. Without handing it back, the next Read would
  // start from the old place.
  if (mmioSetInfo(m_hFile, &info, 0) != MMSYSERR_NOERROR) return ERR_FAILED;
  *read = n;
  return ERR_OK;
}
