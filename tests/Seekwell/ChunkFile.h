// A profile chunk holding the given data, written to memory and read back as the profile reader
// sees it: what the state readers' tests load from.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsStreamChunk.h"

// Little-endian bytes of a chunk's data, field by field.
struct ChunkData {
  ChunkData& U8(u8 v) { return Raw(&v, 1); }
  ChunkData& U32(u32 v) { return Raw(&v, 4); }
  ChunkData& F32(f32 v) { return Raw(&v, 4); }
  ChunkData& Raw(const void* p, size_t n) {
    data.insert(data.end(), static_cast<const u8*>(p), static_cast<const u8*>(p) + n);
    return *this;
  }
  std::vector<u8> data;
};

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

// The data of the chunk of that id as the manager's SaveState writes it (header left out).
template <class Manager>
std::vector<u8> SavedState(Manager& manager, u32 id) {
  CUtilsStreamStatic stream(ChunkFile::kMemoryFlags, nullptr, 0, nullptr);
  stream.Open();
  CUtilsStreamChunkTree tree(&stream, nullptr);
  CUtilsStreamChunk* chunk = tree.CreateChunk(id, nullptr);
  EXPECT_EQ(manager.SaveState(&tree, chunk), 0);
  EXPECT_TRUE(tree.Write());
  const u8* block = stream.GetBlock() + UTILS_CHUNK_HEADER_SIZE;
  return std::vector<u8>(block, block + (stream.GetSize() - UTILS_CHUNK_HEADER_SIZE));
}

// A game object's state as the profile holds it: the whole file of its chunk 20000, headers
// included; and an object loaded back from such a file (ERR_FAILED when it holds no chunk).
// The whole file of one chunk 20000 that `write` fills, and such a file handed to `read`
// (ERR_FAILED when it holds no chunk).
template <class Write>
std::vector<u8> WrittenObjectChunk(Write write) {
  CUtilsStreamStatic stream(ChunkFile::kMemoryFlags, nullptr, 0, nullptr);
  stream.Open();
  {
    CUtilsStreamChunkTree tree(&stream, nullptr);
    EXPECT_EQ(write(&tree, tree.CreateChunk(20000, nullptr)), 0);
    EXPECT_TRUE(tree.Write());
  }
  return std::vector<u8>(stream.GetBlock(), stream.GetBlock() + stream.GetSize());
}

template <class Read>
i32 ReadObjectChunk(const std::vector<u8>& file, Read read) {
  CUtilsStreamStatic stream(ChunkFile::kMemoryFlags, nullptr, 0, nullptr);
  stream.Open();
  stream.Write(file.data(), 1, static_cast<u32>(file.size()));
  stream.Rewind();
  CUtilsStreamChunkTree tree(&stream, nullptr);
  CUtilsStreamChunk* chunk = tree.ReadFirst();
  return chunk ? read(chunk) : ERR_FAILED;
}

template <class Object>
std::vector<u8> SavedObjectFile(Object* object) {
  return WrittenObjectChunk(
      [object](CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) { return object->SaveState(tree, chunk); });
}

template <class Object>
i32 LoadObjectFile(Object* object, const std::vector<u8>& file) {
  return ReadObjectChunk(file, [object](CUtilsStreamChunk* chunk) { return object->LoadState(chunk); });
}
