// A profile chunk holding the given data, written to memory and read back as the profile reader
// sees it: what the state readers' tests load from.
#pragma once

#include <vector>

#include "OrvaneUtils/UtilsStreamChunk.h"

struct ChunkFile {
  static constexpr u8 kMemoryFlags = UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED;

  ChunkFile(u32 id, const std::vector<u32>& words) : ChunkFile(id, words.data(), sizeof(u32), words.size()) {}
  ChunkFile(u32 id, const std::vector<u8>& bytes) : ChunkFile(id, bytes.data(), 1, bytes.size()) {}

  CUtilsStreamStatic stream{kMemoryFlags, nullptr, 0, nullptr};
  CUtilsStreamChunkTree tree{&stream, nullptr};
  CUtilsStreamChunk* chunk = nullptr;

 private:
  ChunkFile(u32 id, const void* data, u32 unit, size_t count) {
    stream.Open();
    {
      CUtilsStreamChunkTree writer(&stream, nullptr);
      CUtilsStreamChunk* written = writer.CreateChunk(id, nullptr);
      if (count) written->Write(data, unit, static_cast<u32>(count));
      writer.Write();
    }
    stream.Rewind();
    chunk = tree.ReadFirst();
  }
};
