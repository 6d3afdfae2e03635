// One chunk of a profile in memory: the bytes a save function writes into it, read back as a
// profile reader sees them. The state targets load what they fuzz from such a chunk and save
// into one to compare.
#pragma once

#include <memory>
#include <vector>

#include "OrvaneUtils/UtilsStreamChunk.h"

struct FuzzChunk {
  static constexpr u8 kMemoryFlags = UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED;
  CUtilsStreamStatic stream{kMemoryFlags, nullptr, 0, nullptr};
  std::unique_ptr<CUtilsStreamChunkTree> reader;
  CUtilsStreamChunk* chunk = nullptr;

  // save(tree, chunk) -> whether it wrote; a chunk that cannot be made or read back traps.
  template <class Save>
  FuzzChunk(u32 id, Save save) {
    stream.Open();
    {
      CUtilsStreamChunkTree writer(&stream, nullptr);
      CUtilsStreamChunk* written = writer.CreateChunk(id, nullptr);
      if (!written || !save(&writer, written) || !writer.Write()) __builtin_trap();
    }
    stream.Rewind();
    reader = std::make_unique<CUtilsStreamChunkTree>(&stream, nullptr);
    chunk = reader->ReadFirst();
    if (!chunk) __builtin_trap();
  }
  // A chunk of that id holding the bytes (a fuzz input).
  static FuzzChunk FromBytes(u32 id, const u8* data, size_t size) {
    return FuzzChunk(id, [&](CUtilsStreamChunkTree*, CUtilsStreamChunk* c) {
      return size == 0 || c->Write(data, 1, static_cast<u32>(size));
    });
  }
  // A chunk of that id holding what saver.SaveState writes.
  template <class T>
  static FuzzChunk SavedState(u32 id, T& saver) {
    return FuzzChunk(id,
                     [&](CUtilsStreamChunkTree* tree, CUtilsStreamChunk* c) { return saver.SaveState(tree, c) == 0; });
  }
  // The chunk's data, without its header.
  std::vector<u8> Data() const {
    return std::vector<u8>(stream.GetBlock() + UTILS_CHUNK_HEADER_SIZE, stream.GetBlock() + stream.GetSize());
  }
};
