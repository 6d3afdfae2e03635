/*
 * Keeps a shader's name and nothing more. The loaders take a name from memory, a packer or a path
 * and return ERR_OK without reading any shader source, while the constant setters just return
 * ERR_FAILED.
 */
#include "Orvane3D/3DShader.h"

#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsString.h"

C3DShader::~C3DShader() { UTILS_FREE(m_szName); }

void C3DShader::RecordName(const wchar* name) {
  // The old name is freed before the new one is copied, so name must not point into m_szName.
  UTILS_FREE(m_szName);
  m_szName = name ? UtilsStrDupW(name, 0) : nullptr;
}

i32 C3DShader::Release() {
  RecordName(nullptr);
  return ERR_OK;
}

i32 C3DShader::MakeShaderFromAddress(const char*, u32, const wchar* name) {
  // A null name keeps the earlier one here, whereas the other two loaders clear it.
  if (name) RecordName(UtilsGetFileNameW(name));
  return ERR_OK;
}

i32 C3DShader::LoadShaderFromPacker(ResPacker* packer) {
  RecordName(packer ? packer->m_szEntryName : nullptr);
  return ERR_OK;
}

i32 C3DShader::LoadShaderFromFile(const wchar* path) {
  const i32 skip = m_pSharedInfos ? m_pSharedInfos->m_nNameSkip : -1;
  if (!path) {
    RecordName(nullptr);
  } else if (skip == -1) {
    RecordName(UtilsGetFileNameW(path));
  } else {
    // With skip 5, "data/a.fx" is recorded as "a.fx"; a path shorter than skip gives an empty
    // name.
    RecordName(UtilsStrLenW(path) >= static_cast<u32>(skip) ? path + skip : u"");
  }
  return ERR_OK;
}

i32 C3DShader::SetInt(const char*, i32) { return ERR_FAILED; }
i32 C3DShader::SetFloat(const char*, f32) { return ERR_FAILED; }
i32 C3DShader::SetFloat2(const char*, f32, f32) { return ERR_FAILED; }
i32 C3DShader::SetFloat3(const char*, f32, f32, f32) { return ERR_FAILED; }
i32 C3DShader::SetFloat4(const char*, f32, f32, f32, f32) { return ERR_FAILED; }
