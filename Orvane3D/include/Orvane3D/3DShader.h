// C3DShader: the renderer-independent part of a shader program: its name, and the slots for
// loading, applying and feeding it that each renderer fills. Made and released by the engine.
#pragma once

#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

struct CSharedInfos;
struct ResPacker;
class C3DTexture;

class C3DShader : public CRootObject {
 public:
  explicit C3DShader(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}
  // Frees the name.
  ~C3DShader() override;

  // Called by the engine's AddShader; 0.
  virtual i32 Create() { return 0; }
  // Frees the name (null afterwards); 0. Back ends free their program first.
  virtual i32 Release();
  // Copies the frame buffer into the texture (back ends).
  virtual void CaptureScreen(C3DTexture* texture, u32 level) { (void)texture, (void)level; }
  // Makes the shader current with up to three textures (each may be null) / no longer current.
  virtual void Apply(C3DTexture* texture0, C3DTexture* texture1, C3DTexture* texture2) {
    (void)texture0, (void)texture1, (void)texture2;
  }
  virtual void Unapply() {}
  // The loaders of the base only record the name; back ends call them after releasing their old
  // program and before compiling, so a shader keeps its name even when the compile fails. 0.
  // From memory: the file-name part of the given name (a null name changes nothing).
  virtual i32 MakeShaderFromAddress(const char* text, u32 size, const wchar* name);
  // From the packer: the packer's current entry name.
  virtual i32 LoadShaderFromPacker(ResPacker* packer);
  // From a file: the path cut by m_nNameSkip (-1: its file-name part).
  virtual i32 LoadShaderFromFile(const wchar* path);
  // Uniform values by narrow name; the base has no program: ERR_FAILED.
  virtual i32 SetInt(const char* name, i32 value);
  virtual i32 SetFloat(const char* name, f32 value);
  virtual i32 SetFloat2(const char* name, f32 x, f32 y);
  virtual i32 SetFloat3(const char* name, f32 x, f32 y, f32 z);
  virtual i32 SetFloat4(const char* name, f32 x, f32 y, f32 z, f32 w);

  CSharedInfos* m_pSharedInfos;
  wchar* m_szName = nullptr;

 private:
  void RecordName(const wchar* name);
};
