// CSharedInfos: the one block of state that every engine, back-end, toolbox and game object
// reaches through its m_pSharedInfos. The engine world (CWorld) allocates it zeroed, fills it
// and frees it; it is declared here, in the foundation, because the foundation's own functions
// (module registry, packer index, streams) fill parts of it. It is a plain record.
//
// Pointers to objects are owned by the world and are not cleared when those are deleted:
// nothing reads them after CWorld::Release.
#pragma once

#include "OrvaneUtils/RegisterModules.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/Types.h"

class C3DMath;
class CTimerFactor;
class CUtilsParameters;
class CWorld;
struct CSharedInfosEx;
struct HWND__;

constexpr u32 KEY_CODE_COUNT = 101;  // internal key codes 0..100 (0 collects unmapped keys)
constexpr u32 KEY_CODE_ESCAPE = 1;   // the internal codes of Escape and Space
constexpr u32 KEY_CODE_SPACE = 20;

struct MemoryResource {
  u32 nSize;
  const void* pAddress;
};
using FindStaticFunction = i32 (*)(const wchar* name, MemoryResource* out);

struct LightInfo {
  u8 bEnabled;            // in force
  u8 bEnabledConfigured;  // the parameter value
  i32 nType;
  f32 fPosX, fPosY, fPosZ;
  f32 fDirX, fDirY, fDirZ;
  f32 fDiffuse, fSpecular, fAmbient;
  f32 fMaterialDiffuse, fMaterialSpecular, fMaterialAmbient;
};

struct FogInfo {
  u8 bEnabled;
  u8 bEnabledConfigured;
  u32 nColor;  // ARGB
  f32 fStart, fEnd, fDensity;
  u8 bFogTable;  // per-pixel fog
  u32 nTableFogMode;
  u8 bReserved;
};

// A render switch: {in force, configured}; the configured copy keeps the parameter value.
struct RenderSwitch {
  u8 bOn;
  u8 bConfigured;
};

struct CSharedInfos {
  // ---- Matrices and resolution factors (row-major, points as row vectors) ----
  f32 m_matProjection[16];
  f32 m_matProjectionScreen[16];
  f32 m_fFactorX, m_fFactorY, m_fFactorZ;  // real size / virtual size
  f32 m_matCamera[16];
  f32 m_matView[16];  // inverse of m_matCamera
  f32 m_matViewScreen[16];

  // ---- Objects and parameters ----
  C3DMath* m_p3DMath;
  CTimerFactor* m_pTimerFactor;
  CUtilsParameters* m_pParametersWorld;
  CUtilsParameters* m_pParametersApp;
  CWorld* m_pWorld;

  // ---- Errors and paths ----
  u32 m_nLastError;
  wchar m_szLastError[260];
  wchar m_szLogPath[UTILS_PATH_MAX];
  i32 m_nNameSkip;  // characters cut from the front of a stored resource name; -1 keeps all
  wchar m_szDataPath[UTILS_PATH_MAX];
  wchar m_szPathBuffer[4096];
  wchar m_szUserBuffer[2048];

  // ---- Resource sources ----
  MemoryResource m_memResource;
  FindStaticFunction m_pfnFindStatic;
  ResPacker m_packer;
  OpenPackedFunction m_pfnOpenPacked;

  // ---- Keyboard (per-frame parts cleared by CWorld::RunFrame) ----
  u8 m_abKeyDown[KEY_CODE_COUNT];
  u8 m_abKeyUp[KEY_CODE_COUNT];
  u8 m_nKeyUpCount;
  u8 m_abKeyPressed[KEY_CODE_COUNT];
  u8 m_nKeyPressedCount;
  u16 m_wLastChar;

  // ---- Mouse ----
  u8 m_bMouseLeftDown, m_bMouseMiddleDown, m_bMouseRightDown;
  u8 m_bMouseLeftUp, m_bMouseMiddleUp, m_bMouseRightUp;
  u8 m_bMouseLeftPressed, m_bMouseMiddlePressed, m_bMouseRightPressed;
  f32 m_fMouseDownX, m_fMouseDownY;
  f32 m_fMousePrevX, m_fMousePrevY;
  f32 m_fMouseX, m_fMouseY;

  // ---- Display ----
  u16 m_nVirtualWidth, m_nVirtualHeight;
  u8 m_nColorDepth;
  f32 m_fScreenDiagonal;
  u16 m_nRealWidth, m_nRealHeight;
  // Where the virtual screen's picture starts in the client area: the factors are the same on
  // both axes, and the client area left over on one axis is split into two black bars.
  u16 m_nPictureLeft, m_nPictureTop;
  u32 m_nOrientation;  // 1 upright, 2 turned 180, 3 turned -90, 4 turned +90
  u8 m_bVSync, m_bResizable, m_bFullscreen;
  u8 m_bDisplayModeChanging;
  u8 m_bIconic;
  u32 m_nRunState;  // 0 until the world can draw
  HWND__* m_hWnd;
  u32 m_nPlatformIndex;  // row of the OS target table; 0 ("WIN32") in this program

  // ---- Engine settings (read by CWorld::Load) ----
  i32 m_nGammaInitial;
  i32 m_anGammaCorrect[3];
  u8 m_bClipCursorFullscreen, m_bClipCursorWindowed;
  f32 m_fPointSpriteMinSize, m_fPointSpriteMaxSize;
  f32 m_afPointSpriteAttenuation[3];
  u8 m_nTextureShift;
  u32 m_nMaxTextureWidth, m_nMaxTextureHeight;
  u8 m_bPow2Textures;
  RenderSwitch m_bLighting, m_bSpecular, m_bAlphaBlend, m_bStencilShadow, m_bDepthWrite;
  u8 m_bWireframe;
  u8 m_bText;
  u32 m_nColorText, m_nColorClear, m_nColorAmbient, m_nColorWireframe;
  f32 m_fViewNear, m_fViewFar, m_fViewNearScreen, m_fViewFarScreen, m_fViewFieldDeg;
  f32 m_fAspectRatio;
  LightInfo m_aLights[2];
  LightInfo m_aLightsSaved[2];
  FogInfo m_fog;
  FogInfo m_fogSaved;

  // ---- Frame time ----
  f64 m_dFramesPerSecond;
  f64 m_dFrameFactor;  // elapsed time of the last frame in units of 1/30 s

  // ---- Module registry ----
  ModuleEntry m_module3D, m_moduleAudio, m_moduleInput, m_moduleNetwork;
  ModuleEntry** m_plistModules[MODULE_TYPE_COUNT];
  void* m_p3DDevice;
  void* m_pAudioDevice;
  void* m_pInputDevice;
  void* m_pNetworkDevice;

  // ---- Random source (MT19937) ----
  u32 m_anRandomState[624];
  u16 m_nRandomIndex;

  // ---- The game's extension block ----
  CSharedInfosEx* m_pSharedInfosEx;
};
