// The resource packer: one ".pak" file of named entries that stays open for the whole run.
//
// File layout (little-endian u32), from the base offset:
//   u32 data size, u32 name length (with the terminating zero, 1..259),
//   name bytes each XORed with key byte (i & 3) of 0x3C5A9E21, data bytes.
// The first entry is the count entry "*=N" without data; readers stop after N entries.
// To read an asset, position the packer on the entry (OpenResPackerEntry), then read at most
// m_nEntrySize bytes from m_pFile at its current position. One reader at a time.
#pragma once

#include <cstdio>

#include "OrvaneUtils/Types.h"

struct CSharedInfos;

constexpr u32 RES_PACKER_KEY = 0x3C5A9E21;
constexpr u32 RES_PACKER_NAME_MAX = UTILS_PATH_MAX;  // name length limit, terminator included

struct ResPackerIndexRow {
  u32 nDataSize;
  u32 nDataOffset;  // absolute file position of the entry's first data byte
  u32 nNameOffset;  // offset of the entry's name in the names buffer
};

struct ResPackerIndex {
  u32* pSorted;  // row numbers ordered by name
  u32 nSortedCount;
  char* pNames;  // every entry name back to back, each with its zero
  u32 nNamesSize;
  ResPackerIndexRow* pRows;
  u32 nRowCount;
};

struct ResPacker {
  FILE* m_pFile;
  u32 m_nBaseOffset;
  wchar m_szPath[UTILS_PATH_MAX];
  u32 m_nEntrySize;        // data size of the entry the file is positioned on
  wchar m_szEntryName[RES_PACKER_NAME_MAX];
  u32 m_nEntryOffset;      // absolute file position of that entry's first data byte
  ResPackerIndex* m_pIndex;
};

using OpenPackedFunction = i32 (*)(const wchar* name, ResPacker* packer);

// Opens the packer file (binary read) and fills the record: base offset, path, no entry, no
// index. The record must be zeroed or closed; one that is open is closed first.
// 0, or ERR_FILE_NOT_FOUND (the record is left closed).
i32 OpenResPacker(ResPacker* packer, const wchar* path, u32 baseOffset);
// Frees the index and closes the file; the record is left closed (harmless when it is).
void CloseResPacker(ResPacker* packer);

// Called for each entry of a walk, in file order: the unscrambled name, the data size and the
// absolute file position of the entry's first data byte. Returning false ends the walk early.
using ResPackerVisitor = bool (*)(void* context, const char* name, u32 dataSize, u32 dataOffset);
// Walks every entry header from the base offset, checking each one (name length 1..259 with
// its zero last, data inside the file, the count entry's promise kept). Leaves the file
// position unspecified. 0 when the walk ended (at the count or when the visitor stopped it);
// ERR_FAILED on a malformed file or a closed packer.
i32 WalkResPackerEntries(ResPacker* packer, ResPackerVisitor visitor, void* context);

// Builds the index (freeing an earlier one first): 0; ERR_FAILED on a malformed file;
// ERR_OUT_OF_MEMORY (also in m_nLastError when sharedInfos is given) when an allocation fails
// or there is no entry. A failed build leaves no index, so lookups keep scanning.
i32 LoadResPackerDichotomy(ResPacker* packer, CSharedInfos* sharedInfos);
// Frees the index and clears the pointer; harmless without an index. Always 0.
i32 UnloadResPackerDichotomy(ResPacker* packer);
// Halving search of the index for the exact name (each character's low byte). On success the
// file is positioned at the entry's data and the entry size, name and offset are set: 0.
// ERR_FAILED when absent (the record's entry fields are unchanged).
i32 FindResPackerEntryDichotomy(const wchar* name, ResPacker* packer, ResPackerIndex* index);
// The open-packed function kept in m_pfnOpenPacked: positions the file on the named entry
// (index when built, else a scan in file order, which finds the first of equal names).
// 0 / ERR_FAILED (empty name, absent entry, malformed file, closed packer).
i32 OpenResPackerEntry(const wchar* name, ResPacker* packer);
