// The module registry: back ends of four module types (renderer, audio, input, network) are
// registered by the entry point, one per type is selected by id (ValidPlatform), and the
// world creates the selected ones. Also the constant platform tables.
#pragma once

#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

struct CSharedInfos;
struct HWND__;

enum ModuleType : u32 { MODULE_3D = 0, MODULE_AUDIO = 1, MODULE_INPUT = 2, MODULE_NETWORK = 3 };
constexpr u32 MODULE_TYPE_COUNT = 4;

// What the world asks of every module object (renderer, audio, input and network engines).
class CModuleObject : public CRootObject {
 public:
  explicit CModuleObject(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}
  // Opens the module's device for the window; a negative result is a failure.
  virtual i32 Load(HWND__* window) = 0;
  virtual i32 Release() = 0;

  CSharedInfos* m_pSharedInfos;
};

struct ModuleDescriptor {
  u32 nId;  // compared as its low 16 bits
  const wchar* szShortName;
  const wchar* szLabel;
  u32 nVersion;  // 0x10000 = 1.0; 0 for the disabled rows
  u32 nFlags;    // module class in the top byte, one bit per back end below
};

using CreateModuleFunction = CModuleObject* (*)(CSharedInfos*);
using DestroyModuleFunction = void (*)(CModuleObject*);

struct ModuleEntry {
  const ModuleDescriptor* pDescriptor;
  CreateModuleFunction pfnCreate;
  DestroyModuleFunction pfnDestroy;
};

// Appends a zeroed entry to the type's null-terminated list and returns it for the caller to
// fill; null when memory runs out or the type is out of range.
ModuleEntry* RegisterModule(u32 moduleType, CSharedInfos* sharedInfos);
// What every registrar does: a new entry of the type with the descriptor, the create function
// and DestroyModule. 0, or ERR_FAILED when no entry could be allocated.
i32 RegisterBackEnd(u32 moduleType, CSharedInfos* sharedInfos, const ModuleDescriptor* descriptor,
                    CreateModuleFunction create);
// Selects, for audio, input, network and then the renderer, the first entry with the wanted id.
// ERR_FAILED (lists kept) without a renderer; else the lists are freed and the result is 0.
i32 ValidPlatform(u16 rendererId, u16 audioId, u16 inputId, u16 networkId, CSharedInfos* sharedInfos);
void UnregisterModules(CSharedInfos* sharedInfos);
// The destroy function of every registrar: virtual destructor, then free. Null is allowed.
void DestroyModule(CModuleObject* module);

// ---- Constant platform tables ----------------------------------------------------------
struct ResolutionInfo {
  u16 nId;
  u16 nWidth;
  u32 nHeight;
  const wchar* szLabel;
  const wchar* szAlias;
};
struct ColorDepthInfo {
  u16 nId;
  u16 nBits;
  const wchar* szLabel;
};
struct AssetQualityInfo {
  u32 nId;
  const wchar* szSuffix;
  f32 fScale;
  u32 nShift;
};
struct LanguageInfo {
  u32 nGroupMask;
  const wchar* szCode;
  const wchar* szName;
  u8 abFlags[2];
};
struct OsTargetInfo {
  const wchar* szKey;
  const wchar* szLabel;
  u32 nFlag;
  u32 nDefaultResolution;
};

constexpr u32 RENDERER_COUNT = 12;
constexpr u32 AUDIO_COUNT = 6;
constexpr u32 NETWORK_COUNT = 2;
constexpr u32 RESOLUTION_COUNT = 38;
constexpr u32 COLOR_DEPTH_COUNT = 2;
constexpr u32 ASSET_QUALITY_COUNT = 4;
constexpr u32 LANGUAGE_COUNT = 17;
constexpr u32 LANGUAGE_NONE = 17;  // "no choice yet"
constexpr u32 OS_TARGET_COUNT = 16;
constexpr u32 OS_TARGET_WIN32 = 0;  // the row of the platform the game is built for

// Ids of the rows of the back-end tables (each row's id is its index). The headless renderer
// has the id after the table's rows; its descriptor lives with it.
enum RendererId : u32 {
  RENDERER_DX10 = 0,
  RENDERER_DX9 = 1,
  RENDERER_DX81 = 2,
  RENDERER_DXM = 3,
  RENDERER_GL = 4,
  RENDERER_GLES = 5,
  RENDERER_GLES2 = 6,
  RENDERER_OV3D = 7,
  RENDERER_PSGL = 8,
  RENDERER_PSPGU = 9,
  RENDERER_FLASH = 10,
  RENDERER_FLASH3D = 11,
  RENDERER_NULL = 12,
};
enum AudioId : u32 {
  AUDIO_DISABLED = 0,
  AUDIO_OS = 1,
  AUDIO_DX81 = 2,
  AUDIO_AL = 3,
  AUDIO_SLES = 4,
  AUDIO_FMOD4 = 5,
};
enum NetworkId : u32 {
  NETWORK_DISABLED = 0,
  NETWORK_OS = 1,
};
constexpr u32 INPUT_NONE = 0;

extern const ModuleDescriptor g_aRendererDescriptors[RENDERER_COUNT];
extern const ModuleDescriptor g_aAudioDescriptors[AUDIO_COUNT];
extern const ModuleDescriptor g_aNetworkDescriptors[NETWORK_COUNT];
extern const ResolutionInfo g_aResolutions[RESOLUTION_COUNT];
extern const ColorDepthInfo g_aColorDepths[COLOR_DEPTH_COUNT];
extern const AssetQualityInfo g_aAssetQualities[ASSET_QUALITY_COUNT];
extern const LanguageInfo g_aLanguages[LANGUAGE_COUNT];
extern const OsTargetInfo g_aOsTargets[OS_TARGET_COUNT];
