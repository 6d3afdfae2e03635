// Fuzz target: any bytes as a chunk-tree file. Everything that loads is searched and read as
// data and string records; written back at the same origin it must give the same bytes, and
// after a chunk is added the written file must load again whole.
#include <cstring>
#include <memory>
#include <string>

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"

namespace {

constexpr u8 kGrowable = UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED;

// Reads the chunk's data as a number, a wide and a narrow string record, then its children.
void ReadAll(CUtilsStreamChunk* chunk, u32 depth) {
  u32 word;
  chunk->Read(&word, 4, 1);
  wchar* wide = nullptr;
  if (chunk->ReadStringW(&wide, depth & 1)) UTILS_FREE(wide);
  char* narrow = nullptr;
  if (chunk->ReadStringA(&narrow, false)) UTILS_FREE(narrow);
  for (CUtilsStreamChunk* child = chunk->ReadFirstChild(); child; child = chunk->ReadNextChild()) {
    if (child->GetParent() != chunk) __builtin_trap();
    ReadAll(child, depth + 1);
  }
}

// What a walk sees of a chunk read from a file and of everything inside it: ids and data
// lengths, depth first, through cursors where the chunk allows them, else through a walk.
std::string Walked(CUtilsStreamChunk* chunk);
std::string Walked(CUtilsChunkCursor* chunk) {
  std::string seen = std::to_string(chunk->GetId()) + ":" + std::to_string(chunk->GetDataLength()) + "[";
  for (CUtilsChunkCursor child; chunk->NextChild(&child);) seen += Walked(&child);
  return seen + "]";
}
std::string Walked(CUtilsStreamChunk* chunk) {
  std::string seen = std::to_string(chunk->GetId()) + ":" + std::to_string(chunk->GetDataLength()) + "[";
  CUtilsChunkCursor children;
  if (chunk->GetLoadedChildren(&children)) {
    for (CUtilsChunkCursor child; children.NextChild(&child);) seen += Walked(&child);
  } else {
    CUtilsStreamChunkWalk walk(chunk);
    while (CUtilsStreamChunk* child = walk.Next()) seen += Walked(child);
  }
  return seen + "]";
}

// Each top-level chunk read for walks is taken exactly when reading it in place takes it,
// whatever its walks reach (all of it, its first child only, nothing), and is seen alike.
void CheckReadForWalks(const u8* data, u32 size) {
  for (u32 at = 0; size - at >= UTILS_CHUNK_HEADER_SIZE;) {
    const u32 total = UtilsChunkHeaderSize(data + at);
    if (total < UTILS_CHUNK_HEADER_SIZE || total > size - at) return;
    CUtilsStreamChunkTree inPlace(nullptr, nullptr);
    const bool taken = inPlace.ReadInPlace(data + at, total, at) == total;
    for (u32 reach = 0; reach < 3; ++reach) {
      CUtilsStreamChunkTree tree(nullptr, nullptr);
      CUtilsStreamChunk* chunk = tree.ReadForWalk(data + at, total, at);
      std::string seen;
      if (chunk && reach == 0) seen = Walked(chunk);
      CUtilsChunkCursor children, first;
      if (chunk && reach == 1 && chunk->GetLoadedChildren(&children)) children.NextChild(&first);
      if ((chunk && tree.FinishChecks()) != taken) __builtin_trap();
      if (taken && reach == 0 && seen != Walked(inPlace.GetFirst())) __builtin_trap();
    }
    if (!taken) return;
    at += total;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  auto bytes = std::make_unique<u8[]>(size);
  std::memcpy(bytes.get(), data, size);
  CUtilsStreamStatic in(UTILS_STREAM_READ, bytes.get(), static_cast<u32>(size), nullptr);
  if (in.Open() != ERR_OK) return 0;
  // Chunk by chunk, each written back as it loads: the same bytes as the file's start.
  CUtilsStreamChunkTree tree(&in, nullptr);
  CUtilsStreamStatic copy(kGrowable, nullptr, 0, nullptr);
  if (copy.Open() != ERR_OK) return 0;
  CUtilsStreamChunk* first = tree.ReadFirst();
  if (!first) return 0;
  for (CUtilsStreamChunk* top = first; top; top = tree.ReadNext()) {
    if (!top->WriteTo(&copy, copy.Tell())) __builtin_trap();
  }
  if (std::memcmp(copy.GetBlock(), data, copy.GetSize()) != 0) __builtin_trap();
  CheckReadForWalks(bytes.get(), static_cast<u32>(size));

  // The whole file at once finds the same chunks, also with the file itself as the reference.
  u8* reference = static_cast<u8*>(UTILS_ALLOC(size));
  if (!reference) return 0;
  std::memcpy(reference, data, size);
  CUtilsStreamCompare comparer(static_cast<u32>(size), reference);
  comparer.SetValidIdRange(0, 0xFFFFFFFF);
  CUtilsStreamChunkTree whole(&in, &comparer);
  if (whole.ReadChildren(whole.ReadFirst()) == ERR_OK && whole.GetChunkCount() != tree.GetChunkCount()) {
    __builtin_trap();
  }
  whole.FindChunk(first->GetId());
  whole.FindChunk(0xFFFFFFFF);
  ReadAll(first, 0);

  // A new chunk under the first one, then the first chunk written and read again.
  CUtilsStreamChunk* added = tree.CreateChunk(0x5EC0, first);
  if (!added || !added->Write("abcd", 1, 4) || !added->WriteStringW(u"name", true)) __builtin_trap();
  u8* previous = static_cast<u8*>(UTILS_ALLOC(size));
  if (!previous) return 0;
  std::memcpy(previous, data, size);
  CUtilsStreamCompare against(static_cast<u32>(size), previous);
  CUtilsStreamStatic rewritten(kGrowable, nullptr, 0, &against);
  if (rewritten.Open() != ERR_OK || !first->WriteTo(&rewritten, 0)) __builtin_trap();
  CUtilsStreamChunkTree again(&rewritten, nullptr);
  CUtilsStreamChunk* reread = again.ReadFirst();
  if (!reread || reread->GetTotalSize() != first->GetTotalSize() || !again.FindChunk(0x5EC0)) __builtin_trap();
  return 0;
}
