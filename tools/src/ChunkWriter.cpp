/*
 * Serializes trees of chunks depth first into one buffer: five 32-bit header fields, the chunk's
 * own data, then its children, with positions counted from the buffer's start.
 */
#include "SeekData/ChunkWriter.h"

namespace {

// Covers header, data and descendants: 4 data bytes plus one empty child give 24 + 20 = 44.
u32 TotalSize(const ChunkNode& node) {
  u32 total = 20 + static_cast<u32>(node.data.size());
  for (const ChunkNode& child : node.children) total += TotalSize(child);
  return total;
}

void AppendChunk(Bytes& out, const ChunkNode& node, u32 topPosition, bool topLevel) {
  const u32 position = static_cast<u32>(out.size());
  const u32 top = topLevel ? position : topPosition;
  AppendU32(out, position);
  AppendU32(out, top);
  AppendU32(out, node.id);
  AppendU32(out, TotalSize(node));
  AppendU32(out, static_cast<u32>(node.data.size()));
  out.insert(out.end(), node.data.begin(), node.data.end());
  for (const ChunkNode& child : node.children) AppendChunk(out, child, top, false);
}

}  // namespace

Bytes BuildChunkFile(const std::vector<ChunkNode>& topLevel) {
  Bytes out;
  for (const ChunkNode& node : topLevel) AppendChunk(out, node, 0, true);
  return out;
}
