// The project's WinMM-shaped buffered file I/O (mmio), read-only: the calls the WAV reader
// makes to walk a RIFF file, with the same names, arguments and results.
//
// A file is read from disk (mmioOpenW with a path) or from a memory block (MMIOINFO with
// fccIOProc FOURCC_MEM). Reads go through an I/O buffer that a caller may also read directly
// (mmioGetInfo, mmioAdvance, mmioSetInfo).
//
// RIFF chunks: little-endian, an id and a u32 size, then the data and a pad byte when the size
// is odd. Unlike WinMM, a chunk that claims more bytes than its parent (or, at the top, the
// file) still holds is cut to what is there: no search, read or ascend runs past real data.
#pragma once

#include <cstdint>

#include "OrvanePlatform/Win32.h"

struct MmioFile;
using HMMIO = MmioFile*;
using FOURCC = DWORD;
using MMRESULT = UINT;

constexpr FOURCC mmioFOURCC(char a, char b, char c, char d) {
  return static_cast<FOURCC>(static_cast<uint8_t>(a)) | (static_cast<FOURCC>(static_cast<uint8_t>(b)) << 8) |
         (static_cast<FOURCC>(static_cast<uint8_t>(c)) << 16) | (static_cast<FOURCC>(static_cast<uint8_t>(d)) << 24);
}
constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');
constexpr FOURCC FOURCC_MEM = mmioFOURCC('M', 'E', 'M', ' ');

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMIOERR_CANNOTOPEN = 259;
constexpr MMRESULT MMIOERR_CANNOTREAD = 261;
constexpr MMRESULT MMIOERR_CANNOTSEEK = 263;
constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = 265;
constexpr MMRESULT MMIOERR_INVALIDFILE = 272;

// mmioOpenW flags: reading is the only access offered; MMIO_ALLOCBUF is accepted (every file
// is buffered here).
constexpr DWORD MMIO_READ = 0x00000000;
constexpr DWORD MMIO_WRITE = 0x00000001;
constexpr DWORD MMIO_READWRITE = 0x00000002;
constexpr DWORD MMIO_ALLOCBUF = 0x00010000;
constexpr DWORD MMIO_DEFAULTBUFFER = 8192;

// mmioDescend flags.
constexpr UINT MMIO_FINDCHUNK = 0x0010;  // the first chunk with ckid
constexpr UINT MMIO_FINDRIFF = 0x0020;   // the first "RIFF" chunk with fccType
constexpr UINT MMIO_FINDLIST = 0x0040;   // the first "LIST" chunk with fccType

struct MMCKINFO {
  FOURCC ckid;
  DWORD cksize;        // data bytes (cut to what the parent holds)
  FOURCC fccType;      // form or list type of "RIFF" and "LIST" chunks
  DWORD dwDataOffset;  // file offset of the first data byte (of the form type for RIFF/LIST)
  DWORD dwFlags;
};

// The buffer state a caller can read from directly. For a memory file, pchBuffer and
// cchBuffer describe the block given to mmioOpenW (never written: only reading is offered).
struct MMIOINFO {
  DWORD dwFlags;
  FOURCC fccIOProc;
  DWORD cchBuffer;
  char* pchBuffer;
  char* pchNext;     // next byte to read
  char* pchEndRead;  // end of the bytes read into the buffer
  char* pchEndWrite;
  LONG lBufOffset;   // file offset of pchBuffer[0]
  LONG lDiskOffset;  // file offset just past the buffer's bytes
  HMMIO hmmio;
};

// Opens a file for buffered reading: a UTF-16 path opened as _wfopen does, or, with info
// whose fccIOProc is FOURCC_MEM, the memory block info->pchBuffer of info->cchBuffer bytes
// (path ignored; the block must outlive the handle). Null when the file cannot be opened or
// the flags ask for writing.
HMMIO mmioOpenW(LPCWSTR path, MMIOINFO* info, DWORD flags);
// Closes the file (null: MMIOERR_INVALIDFILE, nothing else happens).
MMRESULT mmioClose(HMMIO file, UINT flags);
// Up to `bytes` bytes into buffer: the count read (0 at the end), -1 for a bad argument.
LONG mmioRead(HMMIO file, char* buffer, LONG bytes);
// SEEK_SET / SEEK_CUR / SEEK_END (as <cstdio>): the new offset, or -1 (negative result, bad
// origin, null file).
LONG mmioSeek(HMMIO file, LONG offset, int origin);
// Reads the chunk header at the current offset into chunk and leaves the offset on its data
// (after the form type for "RIFF" and "LIST"). With a find flag, skips chunks (and their pad
// bytes) until one matches chunk's ckid (or fccType). Stays inside parent when given.
// MMIOERR_CHUNKNOTFOUND when the header or the match is not there (the offset is then
// unspecified).
MMRESULT mmioDescend(HMMIO file, MMCKINFO* chunk, const MMCKINFO* parent, UINT flags);
// Moves the offset past the chunk (and its pad byte). MMIOERR_CANNOTSEEK on failure.
MMRESULT mmioAscend(HMMIO file, MMCKINFO* chunk, UINT flags);
// Copies the buffer state for direct reading.
MMRESULT mmioGetInfo(HMMIO file, MMIOINFO* info, UINT flags);
// Takes info->pchNext as the bytes consumed, then refills the buffer from there (MMIO_READ):
// pchNext = pchBuffer, pchEndRead after the bytes read, which are none at the end of the file.
// MMIOERR_CANNOTREAD when reading fails.
MMRESULT mmioAdvance(HMMIO file, MMIOINFO* info, UINT flags);
// Hands the buffer state back: the offset becomes info->pchNext's.
MMRESULT mmioSetInfo(HMMIO file, const MMIOINFO* info, UINT flags);
