// CShaderManager: owns the two full-screen shader effects and tracks which one is begun, so
// that beginning one ends the default effect first and ending the transition effect brings the
// default back. The default effect is used only on a renderer that supports a default screen
// shader; the transition effect works whenever its shader loaded. Nothing is saved.
#pragma once

#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/Types.h"

class CShaderEffect;
class CShaderDefault;
class CShaderTransition;

class CShaderManager : public CRootObject {
 public:
  explicit CShaderManager(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}
  ~CShaderManager() override;

  // Creates and loads the transition effect, then the default effect. 0; ERR_OUT_OF_MEMORY
  // (also the world's last error) when one cannot be made; ERR_FAILED when one fails to load.
  virtual i32 Load();
  // Releases and deletes both effects. 0.
  virtual i32 Release();

  // Around the world's draw: begin and end the default effect (supporting renderers only).
  void EnableDefaultShader();
  void DisableDefaultShader();
  // The effect that begins; the default one is ended first when it was active.
  void SetActiveShader(CShaderEffect* effect);
  // After an effect ended: the default effect begins again (supporting renderers only).
  void RestoreDefaultShader();

  CShaderTransition* GetTransitionShader() const { return m_pTransitionShader; }
  CShaderEffect* GetActiveShader() const { return m_pActiveShader; }

  CSharedInfos* m_pSharedInfos;
  CShaderTransition* m_pTransitionShader = nullptr;
  CShaderDefault* m_pDefaultShader = nullptr;
  CShaderEffect* m_pActiveShader = nullptr;

 private:
  bool DefaultSupported() const;
  bool DefaultActive() const;
};

// The shader manager of the world the data block belongs to (null before it is made).
CShaderManager* WorldShaderManager(CSharedInfos* sharedInfos);
