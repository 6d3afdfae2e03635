#include "SeekData/MeshCheck.h"

#include <memory>

#include "Orvane3D/3DObjectModifier.h"
#include "Orvane3D/3DObjectRaw.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsStream.h"
#include "SeekData/Bytes.h"
#include "SeekData/Check.h"

namespace {

std::string Refusal(i32 code) {
  const char* why = code == ERR_FILE_NOT_FOUND  ? "cannot be opened"
                    : code == ERR_OUT_OF_MEMORY ? "out of memory"
                                                : "damaged or of another kind";
  return UtilsFormatA("%s (0x%08X)", why, static_cast<u32>(code));
}

const char* const kKindNames[MODIFIER_KIND_COUNT] = {"scale",  "position",        "rotation",      "alpha",
                                                     "colour", "vertex position", "vertex texture"};

}  // namespace

bool IsMeshFile(std::string_view fileName) { return HasExtensionNoCase(fileName, ".3dx"); }
bool IsWavefrontFile(std::string_view fileName) { return HasExtensionNoCase(fileName, ".obj"); }
bool IsModifierFile(std::string_view fileName) { return fileName.ends_with(".ani.raw"); }

bool CheckMeshFile(const std::string& path, std::string* found) {
  auto shared = std::make_unique<CSharedInfos>();
  C3DObjectRaw raw(shared.get());
  const i32 result = raw.LoadFromFile(UtilsUtf8ToUtf16(path).c_str());
  if (result < 0) {
    *found = Refusal(result);
    return false;
  }
  u32 modifiers = 0;
  const C3DObjectRawData* d = raw.m_pData;
  for (u32 i = 0; d && d->ppModifiers && i < d->nEntryCount * MESH_MODIFIER_SLOTS; ++i)
    modifiers += d->ppModifiers[i] != nullptr;
  *found = UtilsFormatA("%u entries, %u vertices, %u indexes, %u modifiers", raw.GetEntryCount(), raw.GetVertexCount(),
                        raw.GetIndexCount(), modifiers);
  raw.Release();
  return true;
}

bool CheckModifierFile(const std::string& path, std::string* found) {
  Bytes data;
  if (!ReadFileBytes(path, &data)) {
    *found = "cannot be opened";
    return false;
  }
  auto shared = std::make_unique<CSharedInfos>();
  CUtilsStreamStatic stream(UTILS_STREAM_READ | UTILS_STREAM_NO_BLOCK, data.empty() ? nullptr : data.data(),
                            static_cast<u32>(data.size()), nullptr);
  stream.Open();
  u32 items = 0, modifiers = 0;
  if (!stream.Read(&items, 4, 1)) {
    *found = "no item count";
    return false;
  }
  for (u32 item = 0; item < items; ++item) {
    for (u32 kind = 0; kind < MODIFIER_KIND_COUNT; ++kind) {
      u32 tag = 0;
      if (!stream.Read(&tag, 4, 1)) {
        *found = UtilsFormatA("truncated at item %u of %u", item, items);
        return false;
      }
      if (tag == 0) continue;
      std::unique_ptr<C3DObjectModifier> modifier(C3DObjectModifier::CreateFromKind(kind, shared.get()));
      const i32 result = modifier ? modifier->Load(&stream, tag) : ERR_OUT_OF_MEMORY;
      if (modifier) modifier->Release();
      if (result < 0) {
        *found = UtilsFormatA("item %u, %s modifier: %s", item, kKindNames[kind], Refusal(result).c_str());
        return false;
      }
      ++modifiers;
    }
  }
  *found = UtilsFormatA("%u items, %u modifiers", items, modifiers);
  const u64 left = data.size() - stream.Tell();
  if (left)
    *found += UtilsFormatA(" (%llu bytes after the last item are not read)", static_cast<unsigned long long>(left));
  return true;
}
