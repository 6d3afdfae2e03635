// Fuzz target: any bytes as a string table (through the table, then edited) and as a symbols
// file, and as both tables of a language merged by the strings manager. Every table that is
// accepted must keep its offsets inside the text, rising, each string ending in a zero.
#include <cstring>

#include "Orvane3D_ToolBox/StringsManager.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"

namespace {

void CheckTable(CStringsRaw& table) {
  const u32 count = table.GetCount();
  u64 sum = 0;
  for (u32 i = 0; i < count; ++i) {
    const u32 length = table.GetLength(i);
    const wchar* s = table.Get(i);
    if (length == 0 || s[length - 1] != 0) __builtin_trap();
    sum += length;
  }
  if (sum != table.GetTotal()) __builtin_trap();
  if (table.Get(count)[0] != 0) __builtin_trap();
}

struct Block {
  const uint8_t* data;
  size_t size;
};

CUtilsStream* OpenBlock(void* context, const wchar*, i32) {
  auto* block = static_cast<Block*>(context);
  auto* stream = new CUtilsStreamStatic(UTILS_STREAM_READ | UTILS_STREAM_NO_BLOCK, const_cast<u8*>(block->data),
                                        static_cast<u32>(block->size), nullptr);
  stream->Open();
  return stream;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  u8* bytes = const_cast<u8*>(data);

  CStringsRaw table(nullptr);
  CUtilsStreamStatic stream(UTILS_STREAM_READ | UTILS_STREAM_NO_BLOCK, bytes, static_cast<u32>(size), nullptr);
  stream.Open();
  if (table.LoadFromStream(&stream) == 0) {
    CheckTable(table);
    table.Append(u"fuzz", 0);
    table.Replace(u"x", table.GetCount() / 2);
    table.Remove(table.GetCount() - 1);
    table.Append(u"", -1);
    CheckTable(table);
  }

  CUtilsStreamStatic symbolsStream(UTILS_STREAM_READ | UTILS_STREAM_NO_BLOCK, bytes, static_cast<u32>(size), nullptr);
  symbolsStream.Open();
  u16* symbols = nullptr;
  u32 count = 0;
  if (ReadSymbolTable(&symbolsStream, &symbols, &count) == 0) {
    if (count < SYMBOLS_MIN_COUNT || count > SYMBOLS_MAX_COUNT) __builtin_trap();
    UTILS_FREE(symbols);
  }

  Block block{data, size};
  CStringsManager manager(nullptr);
  manager.SetStreamSource(2, OpenBlock, &block);
  manager.Load();
  if (manager.OnRawLanguage(0, u"strings/", 0, 0, manager.m_pStrings) == 0) {
    CheckTable(*manager.m_pStrings);
    if (manager.m_nCommonsCount * 2 != manager.m_pStrings->GetCount()) __builtin_trap();
  }
  if (manager.OnRawSymbols(STRINGS_MODE_INDEXED, u"strings/") == 0) {
    manager.InitPunctuation(STRINGS_MODE_INDEXED);
    wchar text[] = u"Fuzz, text!";
    manager.DecodeSymbols(text);
    manager.EncodeSymbols(text);
  }
  manager.Release();
  return 0;
}
