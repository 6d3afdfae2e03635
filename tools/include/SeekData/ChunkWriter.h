// Writer of chunk-tree files (profiles): nested chunks with 20-byte headers {file position,
// top position, id, total size, data length}, positions absolute from the file's start.
#pragma once

#include <vector>

#include "SeekData/Bytes.h"

struct ChunkNode {
  u32 id = 0;
  Bytes data;
  std::vector<ChunkNode> children;
};

// The file holding the top-level chunks in order, each with its children after its data.
Bytes BuildChunkFile(const std::vector<ChunkNode>& topLevel);
