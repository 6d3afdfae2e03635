/*
 * Keeps a name and no audio data: the make and load calls store nothing but a name from their
 * arguments and still report ERR_OK. Names go through SetName, which keeps its own copy.
 */
#include "Orvane3D/AudioObject.h"

#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsString.h"

CAudioObject::~CAudioObject() { UTILS_FREE(m_szName); }

// The old copy is freed before the new one is made, so name must not point into m_szName.
void CAudioObject::SetName(const wchar* name) {
  UTILS_FREE(m_szName);
  m_szName = name ? UtilsStrDupW(name, 0) : nullptr;
}

i32 CAudioObject::Release() {
  SetName(nullptr);
  return ERR_OK;
}

// A null name leaves the current name in place.
i32 CAudioObject::MakeAudioFromRaw(u32, u32, u32, const void*, const wchar* name) {
  if (name) SetName(UtilsGetFileNameW(name));
  return ERR_OK;
}

i32 CAudioObject::UpdateAudioFromRaw(u32, u32, u32, const void*) { return ERR_FAILED; }

i32 CAudioObject::MakeAudioFromAddress(const void*, u32, const wchar* name) {
  SetName(UtilsGetFileNameW(name));
  return ERR_OK;
}

i32 CAudioObject::LoadAudioFromPacker(ResPacker* packer) {
  SetName(packer ? packer->m_szEntryName : nullptr);
  return ERR_OK;
}

i32 CAudioObject::LoadAudioFromFile(const wchar* path, bool keepPath) {
  const i32 skip = m_pSharedInfos ? m_pSharedInfos->m_nNameSkip : -1;
  if (!keepPath && skip == -1) {
    SetName(UtilsGetFileNameW(path));
    return ERR_OK;
  }
  // A skip past the end of the path (or a negative one with keepPath) keeps nothing.
  const u32 length = UtilsStrLenW(path);
  // With a skip of 5, "data/a.wav" is stored as "a.wav"; a skip equal to the length stores an
  // empty name.
  SetName(skip >= 0 && static_cast<u32>(skip) <= length ? path + skip : nullptr);
  return ERR_OK;
}

i32 CAudioObject::Reserved(void*) { return ERR_FAILED; }
