/*
 * Recognizes mesh files by extension and tests a .3dx file by loading it with C3DObjectRaw. *found
 * receives a summary of the counts on success, or a reason with the result code in hexadecimal on
 * failure.
 */
#include "SeekData/MeshCheck.h"

#include <memory>

#include "Orvane3D/3DObjectRaw.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "SeekData/Bytes.h"
#include "SeekData/Check.h"

namespace {

std::string Refusal(i32 code) {
  const char* why = code == ERR_FILE_NOT_FOUND  ? "cannot be opened"
                    : code == ERR_OUT_OF_MEMORY ? "out of memory"
                                                : "damaged or of another kind";
  return UtilsFormatA("%s (0x%08X)", why, static_cast<u32>(code));
}

}  // namespace

bool IsMeshFile(std::string_view fileName) { return HasExtensionNoCase(fileName, ".3dx"); }
bool IsWavefrontFile(std::string_view fileName) { return HasExtensionNoCase(fileName, ".obj"); }

bool CheckMeshFile(const std::string& path, std::string* found) {
  auto shared = std::make_unique<CSharedInfos>();
  C3DObjectRaw raw(shared.get());
  const i32 result = raw.LoadFromFile(UtilsUtf8ToUtf16(path).c_str());
  if (result < 0) {
    *found = Refusal(result);
    return false;
  }
  // The modifier table is flat, with MESH_MODIFIER_SLOTS pointers per entry. A null pointer is an
  // unused slot, and a missing table counts as no modifiers.
  u32 modifiers = 0;
  const C3DObjectRawData* d = raw.m_pData;
  for (u32 i = 0; d && d->ppModifiers && i < d->nEntryCount * MESH_MODIFIER_SLOTS; ++i)
    modifiers += d->ppModifiers[i] != nullptr;
  *found = UtilsFormatA("%u entries, %u vertices, %u indexes, %u modifiers", raw.GetEntryCount(), raw.GetVertexCount(),
                        raw.GetIndexCount(), modifiers);
  // Comes after the summary, which still reads its counts from the loaded data.
  raw.Release();
  return true;
}
