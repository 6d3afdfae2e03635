// The engine's two libjpeg data sources (source managers of the jpeg_source_mgr interface),
// installed on a decompressor before jpeg_read_header:
//   jpeg_memory_src         a JPEG held in a block of memory;
//   jpeg_bounded_stdio_src  a JPEG read from an open file, never past a byte limit: at the limit
//                           the source presents a fake end-of-image marker (FF D9), so a packer
//                           entry is decoded exactly up to its end even when the next entry
//                           follows at once.
// Neither source suspends (a fill always succeeds). When the data ends before the image does,
// libjpeg gets its "Premature end of JPEG file" warning and the fake marker, and finishes the
// picture with what it has; an empty file raises libjpeg's "Empty input file" error.
//
// Each source keeps its state in a manager that the decompressor's src pointer holds (allocated
// from its permanent pool with the first source and reused by later ones), so this header names
// libjpeg's decompressor only by declaration.
#pragma once

#include <cstdio>

#include "OrvaneUtils/Types.h"

struct jpeg_decompress_struct;

// Fill size of the file source; its buffer has two more bytes for the fake marker.
constexpr u32 JPEG_SOURCE_BUFFER = 4096;
// Limit meaning "no limit".
constexpr u32 JPEG_SOURCE_UNLIMITED = 0xFFFFFFFF;

// Reads the size bytes at data. The block is neither copied nor freed and must stay valid
// until the decompressor is destroyed. The first fill presents the whole block (an empty block:
// the fake marker); every later fill gives the premature-end warning and the fake marker.
void jpeg_memory_src(jpeg_decompress_struct* cinfo, const u8* data, u32 size);
// Reads the open file from its current position, at most limit bytes (JPEG_SOURCE_UNLIMITED:
// to its end). The file is neither rewound nor closed.
void jpeg_bounded_stdio_src(jpeg_decompress_struct* cinfo, FILE* file, u32 limit);
