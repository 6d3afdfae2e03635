// Byte streams: the one way binary data is read and written, whatever the source (a disk file,
// a block of memory, one entry of the resource packer). Typed item reads and writes, optional
// byte swapping for big-endian data, and the string record of the save files.
//
// String record: u32 length (characters with the terminating zero; 0 = null string and nothing
// follows), u8 character size (2 wide, 1 narrow), then the characters and the zero. In an
// inverted record every character before the zero is stored bitwise complemented.
//
// Every read is bounded by the bytes the source holds: a memory or packer-entry stream never
// reads or writes outside its block or entry, and a failed read leaves the caller's buffer
// content unspecified but never reaches past the requested bytes.
#pragma once

#include <cstdio>
#include <cstring>

#include "OrvaneUtils/Types.h"

struct ResPacker;
class CUtilsStreamCompare;

// Stream flags, given at construction.
constexpr u8 UTILS_STREAM_READ = 0x01;
constexpr u8 UTILS_STREAM_WRITE = 0x02;
constexpr u8 UTILS_STREAM_SWAP_READ = 0x10;   // 2- and 4-byte items swapped after every read
constexpr u8 UTILS_STREAM_SWAP_WRITE = 0x20;  // file streams: 2- and 4-byte items written swapped
constexpr u8 UTILS_STREAM_NO_BLOCK = 0x40;    // memory streams: Open succeeds without a block
constexpr u8 UTILS_STREAM_OWNED = 0xC0;       // memory streams: block owned and growable

// The longest string record a stream accepts (characters with the zero); a longer length read
// from data is taken as damage rather than allocated.
constexpr u32 UTILS_STREAM_STRING_MAX = 0x100000;

class CUtilsStream {
 public:
  explicit CUtilsStream(u8 flags) : m_nFlags(flags) {}
  virtual ~CUtilsStream() = default;
  CUtilsStream(const CUtilsStream&) = delete;
  CUtilsStream& operator=(const CUtilsStream&) = delete;

  // Opens the source. 0, or ERR_FAILED.
  virtual i32 Open() = 0;
  // Closes the source. Always 0.
  virtual i32 Close() = 0;
  // Reads count items of itemSize bytes. The base only applies the read swap (flag 0x10) to
  // items just read and answers true; the derived streams read first and then call it.
  virtual bool Read(void* buffer, u32 itemSize, u32 count);
  // Writes count items of itemSize bytes. true when every byte was written.
  virtual bool Write(const void* buffer, u32 itemSize, u32 count);
  // Moves the position: origin 0 from the start, 1 from the current position, 2 from the end.
  virtual bool Seek(i32 offset, u32 origin);
  // The position in bytes from the start of the source.
  virtual u32 Tell();
  // Back to the start; clears the end-of-stream state.
  virtual bool Rewind();
  // true only after a read tried to go past the end of the source (reading the last byte
  // exactly does not set it).
  virtual bool IsEOF();

  // Reads a string record into a new string (UtilsAlloc; the caller frees it with UtilsFree).
  // A null record (length 0) answers true and leaves *out as it was. On any failure after the
  // length was read, nothing is allocated and *out is null. The string is always terminated.
  // inverted: the record's characters are complemented back.
  virtual bool ReadStringW(wchar** out, bool inverted);
  virtual bool ReadStringA(char** out, bool inverted);
  // Writes s as a string record (a null s writes the null record). The caller's string is
  // never modified, also when inverted.
  virtual bool WriteStringW(const wchar* s, bool inverted);
  virtual bool WriteStringA(const char* s, bool inverted);

  // With flag 0x10: swaps the bytes of each 2- or 4-byte item in place and answers true; other
  // sizes, or without the flag, false.
  virtual bool SwapBytes(void* items, u32 itemSize, u32 count);

  u8 GetFlags() const { return m_nFlags; }
  // Bytes that can still be read from the position (UINT64_MAX when the source cannot tell),
  // so that readers can refuse counts the source cannot hold before allocating for them.
  u64 GetBytesLeft() { return BytesLeft(); }

 protected:
  // Bytes that can still be read, used to refuse string lengths that the source cannot hold;
  // UINT64_MAX when unknown.
  virtual u64 BytesLeft();

  u8 m_nFlags;

 private:
  bool ReadStringRecord(void** out, u8 charSize, bool inverted);
  bool WriteStringRecord(const void* s, u32 length, u8 charSize, bool inverted);
};

// A disk file. Open uses mode "r+b" with both read and write flags (the file must exist),
// "rb" with the read flag, "wb" with the write flag (created or truncated).
class CUtilsStreamFile : public CUtilsStream {
 public:
  // path: copied. The file is opened by Open.
  CUtilsStreamFile(u8 flags, const wchar* path);
  ~CUtilsStreamFile() override;

  i32 Open() override;  // ERR_FAILED when the file cannot be opened or the stream was closed
  // Closes the file and forgets the path: the stream cannot be opened again.
  i32 Close() override;
  bool Read(void* buffer, u32 itemSize, u32 count) override;
  // With flag 0x20, 2- and 4-byte items are written swapped from a temporary copy; the
  // caller's buffer is unchanged.
  bool Write(const void* buffer, u32 itemSize, u32 count) override;
  bool Seek(i32 offset, u32 origin) override;
  u32 Tell() override;
  bool Rewind() override;
  bool IsEOF() override;
  // Truncates the file (or creates it) and opens it again with the stream's flags.
  // 0, or ERR_FAILED when the file cannot be created or opened.
  virtual i32 Recreate();

 protected:
  u64 BytesLeft() override;

 private:
  wchar* m_szPath;
  FILE* m_pFile = nullptr;
};

// A block of memory. The cursor never leaves [0, size]. With flags 0xC0 the block is owned
// (freed by Close) and writes past the end grow it; the capacity is kept apart from the size
// so that the size only ever covers bytes that were written. Final, so that its reads, which
// loaders make by the thousand, can be called and inlined without a virtual call.
class CUtilsStreamStatic final : public CUtilsStream {
 public:
  // block: the caller's bytes (owned by the stream with flags 0xC0, and then allocated with
  // UtilsAlloc); may be null. comparer: handed every write; not owned; may be null.
  CUtilsStreamStatic(u8 flags, u8* block, u32 size, CUtilsStreamCompare* comparer);
  ~CUtilsStreamStatic() override;

  // 0 when flag 0x40 is set or a block is present, else ERR_FAILED.
  i32 Open() override;
  // Size 0; with flags 0xC0 the block is freed; block and cursor become null.
  i32 Close() override;
  // Fails without copying when the items exceed the bytes after the cursor.
  [[gnu::always_inline]] bool Read(void* buffer, u32 itemSize, u32 count) override {
    if (!(m_nFlags & UTILS_STREAM_READ) || !buffer) return false;
    const u64 bytes = static_cast<u64>(itemSize) * count;
    if (bytes > BytesLeft()) {
      m_bEOF = true;
      return false;
    }
    if (bytes == 0) return true;
    std::memcpy(buffer, m_pCursor, bytes);
    m_pCursor += bytes;
    // Only a swapping stream has more to do with the items read.
    return !(m_nFlags & UTILS_STREAM_SWAP_READ) || CUtilsStream::Read(buffer, itemSize, count);
  }
  // Copies at the cursor and advances it. Past the end of the block: grows an owned block,
  // fails otherwise (nothing is written). The comparer then sees the bytes written.
  bool Write(const void* buffer, u32 itemSize, u32 count) override;
  // Refuses a target outside [0, size] (the position is then unchanged).
  bool Seek(i32 offset, u32 origin) override;
  u32 Tell() override;
  bool Rewind() override;
  bool IsEOF() override;

  // Grows an owned block to hold capacity bytes, so that writes up to there do not move it
  // again; the bytes, the size and the cursor are unchanged. false when the block is not
  // owned or cannot grow (it is then unchanged); true when it already holds that much.
  bool Reserve(u32 capacity);
  const u8* GetBlock() const { return m_pBlock; }
  u32 GetSize() const { return m_nSize; }

 protected:
  u64 BytesLeft() override { return m_nSize - static_cast<u64>(m_pCursor - m_pBlock); }

 private:
  bool IsOwned() const { return (m_nFlags & UTILS_STREAM_OWNED) == UTILS_STREAM_OWNED; }

  u32 m_nSize;
  u32 m_nCapacity;
  u8* m_pBlock;
  u8* m_pCursor;
  CUtilsStreamCompare* m_pComparer;
  bool m_bEOF = false;
};

// The entry on which the packer was positioned last (OpenResPackerEntry), read-only. Open
// records where the entry's data starts, so that the position counts from the entry's first
// byte and Seek and Rewind stay within the entry. The packer's file is shared: only one
// packer-entry stream may be read at a time.
class CUtilsStreamPacker : public CUtilsStream {
 public:
  CUtilsStreamPacker(u8 flags, ResPacker* packer);

  // ERR_FAILED with the write flag, without a packer or without an open packer file.
  i32 Open() override;
  i32 Close() override;  // forgets the packer; position 0
  // Fails without reading when the items exceed the bytes left in the entry.
  bool Read(void* buffer, u32 itemSize, u32 count) override;
  bool Write(const void* buffer, u32 itemSize, u32 count) override;  // always false
  // Within [0, entry size] only.
  bool Seek(i32 offset, u32 origin) override;
  u32 Tell() override;
  bool Rewind() override;
  bool IsEOF() override;

 protected:
  u64 BytesLeft() override;

 private:
  ResPacker* m_pPacker;
  u32 m_nPosition = 0;
  u32 m_nEntryOffset = 0;
  u32 m_nEntrySize = 0;
  bool m_bEOF = false;
};
