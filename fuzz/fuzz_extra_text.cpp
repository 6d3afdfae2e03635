// Fuzz target: the extra-text readers from any bytes. The first byte chooses the reader: the
// body of the popup groups file ("groups/_popups_groups.raw" after its raw-file header), or
// the stream record of a text drawn on an item (a string text or a counting number). Whatever
// loads must save and load back to the same bytes; then the pointer and navigation operations
// run over it, and a refused input must leave the previous names or lines as they were.
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzChunk.h"
#include "FuzzSeed.h"
#include "Managers/ExtraTextManager.h"
#include "Objects/ExtraDimTextNumber.h"
#include "Objects/ExtraDimTextString.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsStream.h"

namespace {

constexpr u32 kChunk = 210000;

void AppendU32(std::vector<u8>& out, u32 v) {
  for (u32 i = 0; i < 4; ++i) out.push_back(static_cast<u8>(v >> (8 * i)));
}

// A paged string text of three lines and its string id.
std::vector<u8> Seed() {
  CSharedInfos shared{};
  CExtraDimTextString text(&shared);
  const f32 size[2] = {10, 20}, position[3] = {1, 2, 0}, rect[4] = {0, 0, 200, 100};
  for (const char16_t* line : {u"A\nB", u"C\nD", u"E"}) text.AddLine(line, 3, EXTRA_LINE_CLICKABLE, 7, size, position, rect, 1.0f);
  text.m_nMode = EXTRA_MODE_PAGES;
  text.m_nStringId = 12;
  FuzzChunk chunk(kChunk, [&](CUtilsStreamChunkTree* tree, CUtilsStreamChunk* c) { return text.SaveToStream(tree, c) == 0; });
  std::vector<u8> seed = {1};
  const std::vector<u8> data = chunk.Data();
  seed.insert(seed.end(), data.begin(), data.end());
  return seed;
}

template <class Text>
std::vector<u8> Saved(Text& text) {
  return FuzzChunk(kChunk, [&](CUtilsStreamChunkTree* tree, CUtilsStreamChunk* c) {
           return text.SaveToStream(tree, c) == 0;
         }).Data();
}

template <class Text>
void FuzzRecord(const u8* data, size_t size) {
  CSharedInfos shared{};
  Text text(&shared);
  const f32 lineSize[2] = {1, 1}, position[3] = {0, 0, 0}, rect[4] = {0, 0, 1, 1};
  text.AddLine(u"kept", 0, 0, 0, lineSize, position, rect, 1.0f);
  FuzzChunk input = FuzzChunk::FromBytes(kChunk, data, size);
  if (text.LoadFromStream(input.chunk) != 0) {
    if (text.m_nLineCount != 1 || text.GetLine(0)->m_szText[0] != u'k') __builtin_trap();
    return;
  }
  const std::vector<u8> first = Saved(text);
  Text again(&shared);
  FuzzChunk reread = FuzzChunk::FromBytes(kChunk, first.data(), first.size());
  if (again.LoadFromStream(reread.chunk) != 0 || Saved(again) != first) __builtin_trap();

  // Pointer operations at points taken from the input; the shown line stays within the lines.
  for (size_t i = 0; i + 1 < size && i < 64; i += 2) {
    const f32 x = static_cast<f32>(data[i]) * 2.0f - 16.0f, y = static_cast<f32>(data[i + 1]) * 2.0f - 16.0f;
    text.OnClick(x, y, 0);
    text.OnHover(x, y, 0);
    text.HasNavigation();
    text.GetCurrentAlignment();
    text.Update();
    if (text.m_nLineCount && text.m_nCurrent >= text.m_nLineCount) __builtin_trap();
  }
  text.Draw(0xFFFFFFFF, nullptr, 1);
}

void FuzzGroups(const u8* data, size_t size) {
  CSharedInfos shared{};
  CExtraTextManager texts(&shared);
  std::vector<u8> kept;
  AppendU32(kept, 20);
  AppendU32(kept, 1);
  AppendU32(kept, 4);
  for (char c : {'k', 'e', 'p', 't'}) kept.push_back(static_cast<u8>(c));
  AppendU32(kept, 0);
  CUtilsStreamStatic first(UTILS_STREAM_READ, kept.data(), static_cast<u32>(kept.size()), nullptr);
  first.Open();
  if (texts.ReadExtraTexts(&first) != 0) __builtin_trap();
  std::vector<u8> body(data, data + size);
  CUtilsStreamStatic stream(UTILS_STREAM_READ | UTILS_STREAM_NO_BLOCK, body.data(), static_cast<u32>(body.size()), nullptr);
  stream.Open();
  if (texts.ReadExtraTexts(&stream) != 0) {
    if (texts.m_nExtraTextCount != 1 || texts.FindText("kept") != 0) __builtin_trap();
    return;
  }
  // Every name read is found, at its first place.
  for (u32 i = 0; i < texts.m_nExtraTextCount; ++i) {
    const i32 found = texts.FindText(texts.m_pExtraTexts[i].m_szName);
    if (found < 0 || static_cast<u32>(found) > i) __builtin_trap();
  }
  texts.Release();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WriteSeed(Seed());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1 << 20) return 0;
  switch (data[0] % 3) {
    case 0: FuzzGroups(data + 1, size - 1); break;
    case 1: FuzzRecord<CExtraDimTextString>(data + 1, size - 1); break;
    default: FuzzRecord<CExtraDimTextNumber>(data + 1, size - 1); break;
  }
  return 0;
}
