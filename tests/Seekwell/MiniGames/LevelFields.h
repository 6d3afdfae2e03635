// The puzzles' own part of a saved level state (what SaveStateEx writes after the game object's
// record), and a level that saves as the game did before the last bytes of that part were kept.
#pragma once

#include <vector>

#include "Seekwell/ChunkFile.h"

// The fields `write` puts in a chunk of its own (the chunk's data, header left out).
template <class Write>
std::vector<u8> WrittenFields(Write write) {
  const std::vector<u8> file = WrittenObjectChunk(write);
  return std::vector<u8>(file.begin() + UTILS_CHUNK_HEADER_SIZE, file.end());
}

// The level's class fields as its SaveStateEx writes them.
template <class Level>
std::vector<u8> ClassFields(Level* level) {
  return WrittenFields([level](CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
    return level->SaveStateEx(tree, chunk);
  });
}

// A level whose state ends `dropped` bytes early: the state an older game wrote, before it kept
// those last fields.
template <class Level, u32 dropped>
struct SavedBefore : Level {
  using Level::Level;
  i32 SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override {
    (void)tree;
    std::vector<u8> fields = WrittenFields([this](CUtilsStreamChunkTree* own, CUtilsStreamChunk* into) {
      return Level::SaveStateEx(own, into);
    });
    if (fields.size() < dropped) return ERR_FAILED;
    fields.resize(fields.size() - dropped);
    return chunk->Write(fields.data(), 1, static_cast<u32>(fields.size())) ? 0 : ERR_FAILED;
  }
};
