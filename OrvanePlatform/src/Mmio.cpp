// Buffered read-only RIFF file access shaped after WinMM's mmio calls.
#include "OrvanePlatform/Mmio.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "OrvanePlatform/ByteOrder.h"

struct MmioFile {
  FILE* file = nullptr;       // null for a memory file
  char* base = nullptr;       // the I/O buffer, or the memory block
  std::vector<char> storage;  // the I/O buffer of a disk file
  uint32_t size = 0;          // bytes in the file or block
  uint32_t bufferOffset = 0;  // file offset of base[0]
  uint32_t fill = 0;          // valid bytes at base
  uint32_t next = 0;          // index of the next byte at base

  uint32_t Tell() const { return bufferOffset + next; }
  uint32_t Capacity() const { return file ? static_cast<uint32_t>(storage.size()) : size; }

  // Reads the next bytes of a disk file into the buffer, from the current offset.
  bool Refill() {
    if (!file) return true;  // a memory file is all buffer
    bufferOffset += next;
    next = 0;
    fill = 0;
    if (std::fseek(file, static_cast<long>(bufferOffset), SEEK_SET) != 0) return false;
    fill = static_cast<uint32_t>(std::fread(base, 1, storage.size(), file));
    return !std::ferror(file);
  }

  bool Seek(uint32_t target) {
    if (target > size) return false;
    if (target >= bufferOffset && target - bufferOffset <= fill) {
      next = target - bufferOffset;
    } else {
      bufferOffset = target;
      next = 0;
      fill = 0;
    }
    return true;
  }

  // Up to count bytes; the count read.
  uint32_t Read(char* out, uint32_t count) {
    uint32_t done = 0;
    while (done < count) {
      if (next == fill) {
        if (!file || !Refill() || fill == 0) break;
      }
      const uint32_t n = std::min(count - done, fill - next);
      std::memcpy(out + done, base + next, n);
      next += n;
      done += n;
    }
    return done;
  }

  bool ReadU32(uint32_t& value) {
    uint8_t b[4];
    if (Read(reinterpret_cast<char*>(b), 4) != 4) return false;
    value = UtilsReadU32(b);
    return true;
  }
};

HMMIO mmioOpenW(LPCWSTR path, MMIOINFO* info, DWORD flags) {
  if (flags & (MMIO_WRITE | MMIO_READWRITE)) return nullptr;
  auto* file = new (std::nothrow) MmioFile;
  if (!file) return nullptr;
  if (info && info->fccIOProc == FOURCC_MEM) {
    if (!info->pchBuffer) {
      delete file;
      return nullptr;
    }
    file->base = info->pchBuffer;
    file->size = info->cchBuffer;
    file->fill = info->cchBuffer;
    return file;
  }
  file->file = _wfopen(path, u"rb");
  long size = -1;
  if (file->file && std::fseek(file->file, 0, SEEK_END) == 0) size = std::ftell(file->file);
  // Offsets are 32-bit (LONG): larger files are not offered.
  if (size < 0 || size > 0x7FFFFFFF) {
    if (file->file) std::fclose(file->file);
    delete file;
    return nullptr;
  }
  file->size = static_cast<uint32_t>(size);
  try {
    file->storage.resize(MMIO_DEFAULTBUFFER);
  } catch (const std::bad_alloc&) {
    std::fclose(file->file);
    delete file;
    return nullptr;
  }
  file->base = file->storage.data();
  return file;
}

MMRESULT mmioClose(HMMIO file, UINT) {
  if (!file) return MMIOERR_INVALIDFILE;
  if (file->file) std::fclose(file->file);
  delete file;
  return MMSYSERR_NOERROR;
}

LONG mmioRead(HMMIO file, char* buffer, LONG bytes) {
  if (!file || !buffer || bytes < 0) return -1;
  return static_cast<LONG>(file->Read(buffer, static_cast<uint32_t>(bytes)));
}

LONG mmioSeek(HMMIO file, LONG offset, int origin) {
  if (!file) return -1;
  int64_t target = offset;
  if (origin == SEEK_CUR) {
    target += file->Tell();
  } else if (origin == SEEK_END) {
    target += file->size;
  } else if (origin != SEEK_SET) {
    return -1;
  }
  if (target < 0 || target > file->size || !file->Seek(static_cast<uint32_t>(target))) return -1;
  return static_cast<LONG>(target);
}

MMRESULT mmioDescend(HMMIO file, MMCKINFO* chunk, const MMCKINFO* parent, UINT flags) {
  if (!file || !chunk) return MMIOERR_INVALIDFILE;
  uint64_t end = file->size;
  if (parent) end = std::min<uint64_t>(end, uint64_t{parent->dwDataOffset} + parent->cksize);
  for (;;) {
    const uint64_t start = file->Tell();
    if (start + 8 > end) return MMIOERR_CHUNKNOTFOUND;
    uint32_t id = 0, declared = 0;
    if (!file->ReadU32(id) || !file->ReadU32(declared)) return MMIOERR_CHUNKNOTFOUND;
    const uint32_t dataOffset = static_cast<uint32_t>(start + 8);
    const uint32_t size = static_cast<uint32_t>(std::min<uint64_t>(declared, end - dataOffset));
    const bool hasType = id == FOURCC_RIFF || id == FOURCC_LIST;
    uint32_t type = 0;
    // A "RIFF" or "LIST" too short for its type has none; a search goes past it.
    if (hasType && size >= 4 && !file->ReadU32(type)) return MMIOERR_CHUNKNOTFOUND;
    bool match = true;
    if (flags & MMIO_FINDCHUNK) match = id == chunk->ckid;
    if (flags & MMIO_FINDRIFF) match = id == FOURCC_RIFF && type == chunk->fccType;
    if (flags & MMIO_FINDLIST) match = id == FOURCC_LIST && type == chunk->fccType;
    if (match) {
      chunk->ckid = id;
      chunk->cksize = size;
      chunk->fccType = type;
      chunk->dwDataOffset = dataOffset;
      chunk->dwFlags = 0;
      return MMSYSERR_NOERROR;
    }
    const uint64_t after = std::min<uint64_t>(uint64_t{dataOffset} + size + (declared & 1u), end);
    if (!file->Seek(static_cast<uint32_t>(after))) return MMIOERR_CHUNKNOTFOUND;
  }
}

MMRESULT mmioAscend(HMMIO file, MMCKINFO* chunk, UINT) {
  if (!file || !chunk) return MMIOERR_INVALIDFILE;
  // A pad byte missing at the very end of the file is no error.
  const uint64_t after = uint64_t{chunk->dwDataOffset} + chunk->cksize + (chunk->cksize & 1u);
  return file->Seek(static_cast<uint32_t>(std::min<uint64_t>(after, file->size))) ? MMSYSERR_NOERROR
                                                                                  : MMIOERR_CANNOTSEEK;
}

MMRESULT mmioGetInfo(HMMIO file, MMIOINFO* info, UINT) {
  if (!file || !info) return MMIOERR_INVALIDFILE;
  *info = MMIOINFO{};
  info->fccIOProc = file->file ? 0 : FOURCC_MEM;
  info->cchBuffer = file->Capacity();
  info->pchBuffer = file->base;
  info->pchNext = file->base + file->next;
  info->pchEndRead = file->base + file->fill;
  info->pchEndWrite = file->base + file->Capacity();
  info->lBufOffset = static_cast<LONG>(file->bufferOffset);
  info->lDiskOffset = static_cast<LONG>(file->bufferOffset + file->fill);
  info->hmmio = file;
  return MMSYSERR_NOERROR;
}

namespace {
// The index of the caller's read pointer, when it lies in the valid bytes of the buffer.
bool TakeNext(HMMIO file, const MMIOINFO* info) {
  if (!info || info->pchBuffer != file->base || info->pchNext < file->base) return false;
  const size_t index = static_cast<size_t>(info->pchNext - file->base);
  if (index > file->fill) return false;
  file->next = static_cast<uint32_t>(index);
  return true;
}
}  // namespace

MMRESULT mmioAdvance(HMMIO file, MMIOINFO* info, UINT) {
  if (!file || !TakeNext(file, info)) return MMIOERR_INVALIDFILE;
  if (!file->Refill()) return MMIOERR_CANNOTREAD;
  return mmioGetInfo(file, info, 0);
}

MMRESULT mmioSetInfo(HMMIO file, const MMIOINFO* info, UINT) {
  if (!file || !TakeNext(file, info)) return MMIOERR_INVALIDFILE;
  return MMSYSERR_NOERROR;
}
