// CObjectsBase: the object's model (render mesh, collision mesh, modifiers), its localized
// textures, and the playing of item animations.
#include <cstring>
#include <iterator>

#include "Managers/EffectManager.h"
#include "World/GameServices.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsBase_Streams.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectModifier.h"
#include "Orvane3D/3DObjectRaw.h"
#include "Orvane3D/Random.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "OrvaneUtils/RegisterModules.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsString.h"
#include "World/SharedInfosEx.h"

namespace {

// The cast is unchecked, unlike a dynamic_cast: m_pWorld has to be null or really a CManagedWorld.
// Null passes through, so callers test the result.
CManagedWorld* ModelWorld(CSharedInfos* shared) { return static_cast<CManagedWorld*>(shared->m_pWorld); }

CGameServices* ModelServices(CSharedInfos* shared) {
  return shared->m_pSharedInfosEx ? shared->m_pSharedInfosEx->m_pGameServices : nullptr;
}

// The screen's texture down-scale and the small-screen flag of the extension block, kept by the
// screen fitting of the world.
u8 ScreenTextureShift(CSharedInfos* shared) {
  return shared->m_pSharedInfosEx ? shared->m_pSharedInfosEx->m_nScreenTextureShift : 0;
}
bool SmallScreen(CSharedInfos* shared) { return shared->m_pSharedInfosEx && shared->m_pSharedInfosEx->m_bSmallScreen; }

}  // namespace

// ---- Model ----

i32 CObjectsBase::LoadReleaseModel(u32 fileIndex) {
  // A loaded model makes the call a successful no-op, with no second notification to the game
  // services. ReleaseModel has to clear the flag before files are read again.
  if (m_bModelLoaded) return 0;
  if (!m_pMesh || !m_pCollisionMesh) return ERR_FAILED;

  // The shift sits in the shared block only while the files are loaded. Both the failure exit and
  // the normal path set it back to 0, so that a later load does not inherit this object's value.
  m_pSharedInfos->m_nTextureShift = GetModelTextureShift();

  struct MeshFile {
    const char* suffix;
    const wchar* failure;
  };
  // The row order is tied to the index tests in the loop: 0 is the render mesh, 1 the collision
  // mesh, and any other row goes to LoadElementModifiers.
  static const MeshFile files[] = {
      {".obj.3dx", u"# CObjectsBase::LoadReleaseModel - object \"%S\" failed to load renderer file \"%s\"\n"},
      {".col.3dx", u"# CObjectsBase::LoadReleaseModel - object \"%S\" failed to load collisions file \"%s\"\n"},
      {".ani.raw", u"# CObjectsBase::LoadReleaseModel - object \"%S\" failed to load modifiers file \"%s\"\n"},
  };
  wchar name[UTILS_PATH_MAX];
  for (u32 i = 0; i < std::size(files); ++i) {
    i32 result = ERR_FAILED;
    if (FormatObjectFileName(name, UTILS_PATH_MAX, files[i].suffix, fileIndex)) {
      if (i == 0) {
        result = LoadModelFile(m_pMesh, name);
      } else if (i == 1) {
        result = LoadModelFile(m_pCollisionMesh, name);
      } else {
        result = LoadElementModifiers(name);
      }
    }
    // Draw, pick and layout walk the mesh entries together with the item records: a mesh of
    // another entry count would have them index past the records.
    if (result >= 0 && i < 2) {
      C3DObject* mesh = i == 0 ? m_pMesh : m_pCollisionMesh;
      if (mesh->m_nEntryCount != m_nElementCount) result = ERR_FAILED;
    }
    if (result < 0) {
      m_pSharedInfos->m_nTextureShift = 0;
      UtilsLog(m_pSharedInfos->m_szLogPath, 0, files[i].failure, m_szName ? m_szName : "", name);
      return ERR_FAILED;
    }
  }
  m_pSharedInfos->m_nTextureShift = 0;
  // From here on a failure leaves m_bModelLoaded at 0, so the next call loads everything again.
  if (Resize() < 0) return ERR_FAILED;

  if (m_pModifiers) {
    for (u32 item = 0; item < m_nElementCount; ++item) {
      const ElementInfo* element = GetElement(item);
      if (element->m_nAnimationCount == 0) continue;
      // An index beyond the item's animations falls back to the first one: with 3 animations,
      // index 5 plays animation 0.
      const u32 current = element->m_nCurrentAnimation < element->m_nAnimationCount ? element->m_nCurrentAnimation : 0;
      const NamedAnimation& animation = element->m_pAnimations[current];
      SetElementAnimationRange(item, animation.m_nFirstKey, AnimationRangeEnd(animation), animation.m_fDuration, false);
      StartElementAnimation(item, animation.m_nStartMode,
                            element->m_bTextureAnimMode && element->m_bTextureAnimModeEnable, false, 0);
    }
  }

  if (m_pEffects) m_pEffects->RemoveAll();
  for (u32 item = 0; item < m_nElementCount; ++item) {
    ElementInfo* element = GetElement(item);
    // The kind is saved before both fields are cleared, because RemoveAll has just dropped the
    // effects and the old handle refers to nothing. SetElementEffect then starts from an item
    // without an effect and builds it anew.
    const u32 kind = element->m_nEffectKind;
    element->m_nEffectKind = 0;
    element->m_nEffectHandle = 0;
    SetElementEffect(item, kind);
  }

  // Set before the notification, so that OnObjectLoaded is handed an object that already counts as
  // loaded.
  m_bModelLoaded = 1;
  if (CGameServices* services = ModelServices(m_pSharedInfos)) services->OnObjectLoaded(this);
  return 0;
}

u8 CObjectsBase::GetModelTextureShift() {
  // Both bytes are read as signed, so a bias stored as 0xFF counts as -1: a screen shift of 2
  // gives 1, and a screen shift of 0 gives -1, which is raised to 0.
  i32 shift = static_cast<i8>(ScreenTextureShift(m_pSharedInfos)) + static_cast<i8>(m_nTextureBias);
  if (shift < 0) shift = 0;
  // The alternate view on a small screen gets textures one step less reduced, for example 1
  // instead of 2; a shift of 0 stays as it is.
  if (m_bAlternateView && SmallScreen(m_pSharedInfos) && shift > 0) --shift;
  return static_cast<u8>(shift);
}

i32 CObjectsBase::ReleaseModel(bool force) {
  // After a load that failed halfway the flag is still 0, so only a call with force set frees the
  // parts that were loaded.
  if (!force && !m_bModelLoaded) return 0;
  if (m_pMesh) m_pMesh->Release();
  if (m_pCollisionMesh) m_pCollisionMesh->Release();
  FreeElementModifiers(m_pModifiers, m_nModifierCount);
  // Pointer and count are cleared together, since the animation methods test both before they
  // index the modifiers.
  m_pModifiers = nullptr;
  m_nModifierCount = 0;
  if (m_pEffects) m_pEffects->RemoveAll();
  // Only the handle is cleared. The effect kind stays in the item record, and from it the next
  // LoadReleaseModel recreates the effect.
  for (u32 item = 0; item < m_nElementCount; ++item) GetElement(item)->m_nEffectHandle = 0;
  m_bModelLoaded = 0;
  if (CGameServices* services = ModelServices(m_pSharedInfos)) services->OnObjectReleased(this);
  return 0;
}

// Works in two stages: the file is read into a temporary raw object from the source that
// ObjectResourceMode names, then the mesh is built from it. Past the allocation, success and
// failure alike reach the release of the raw object at the end, so a new early return would leak
// it.
i32 CObjectsBase::LoadModelFile(C3DObject* mesh, const wchar* fileName) {
  auto* raw = new (std::nothrow) C3DObjectRaw(m_pSharedInfos);
  if (!raw) {
    m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  CSharedInfos* shared = m_pSharedInfos;
  i32 result = ERR_FAILED;
  switch (ObjectResourceMode(shared)) {
    case RESOURCE_MEMORY: {
      MemoryResource resource{};
      if (shared->m_pfnFindStatic && shared->m_pfnFindStatic(fileName, &resource) >= 0 && resource.pAddress) {
        result = raw->MakeFromAddress(static_cast<const u8*>(resource.pAddress), resource.nSize, fileName);
      }
      break;
    }
    case RESOURCE_PACKER:
      // The opened entry lands in the one shared m_packer, so it has to be read before anything
      // else is opened through it; LocalizeModelTextures reuses the same slot later.
      if (shared->m_pfnOpenPacked && shared->m_pfnOpenPacked(fileName, &shared->m_packer) >= 0) {
        result = raw->LoadFromPacker(&shared->m_packer);
      }
      break;
    case RESOURCE_FILE: {
      wchar path[UTILS_PATH_MAX];
      const u32 written = static_cast<u32>(UtilsSprintf(path, u"%s%s", shared->m_szDataPath, fileName));
      if (written + 1 < UTILS_PATH_MAX) result = raw->LoadFromFile(path);
      break;
    }
    default:
      break;
  }
  // Localizing renames textures inside the raw data, so it has to happen before LoadFromRaw builds
  // the mesh from that data.
  if (result >= 0 && (mesh->m_nRenderFlags & RENDER_TEXTURE_STAGE0)) result = LocalizeModelTextures(raw);
  if (result >= 0) {
    // Textures come from the source of the texture resource mode; another mode builds the
    // geometry without them.
    const u32 textureMode = ModelWorld(shared) ? (ModelWorld(shared)->m_nAppFlags & 0xF) : 0;
    FindStaticFunction finder = textureMode == RESOURCE_MEMORY ? shared->m_pfnFindStatic : nullptr;
    OpenPackedFunction opener = textureMode == RESOURCE_PACKER ? shared->m_pfnOpenPacked : nullptr;
    const wchar* folder = textureMode == RESOURCE_FILE ? shared->m_szDataPath : nullptr;
    if (finder || opener || folder) {
      result = mesh->LoadFromRaw(raw, finder, opener, folder);
    } else {
      const u32 flags = mesh->m_nRenderFlags;
      // The texture flags are masked only for this one build and put back whatever the result, so
      // the mesh keeps its configured flags.
      mesh->m_nRenderFlags &= ~(RENDER_TEXTURE_STAGE0 | RENDER_TEXTURE_STAGES);
      result = mesh->LoadFromRaw(raw, nullptr, nullptr, nullptr);
      mesh->m_nRenderFlags = flags;
    }
  }
  raw->Release();
  delete raw;
  return result < 0 ? ERR_FAILED : 0;
}

i32 CObjectsBase::LocalizeModelTextures(C3DObjectRaw* raw) {
  C3DObjectRawData* data = raw->m_pData;
  if (!data || !data->ppTextureNames) return 0;
  CManagedWorld* world = ModelWorld(m_pSharedInfos);
  const u32 language = world && world->m_pStringsManager ? world->m_pStringsManager->m_nLanguage : 0;
  CSharedInfos* shared = m_pSharedInfos;

  // Consecutive entries often share a texture: the decision for the name before is reused.
  wchar previous[UTILS_PATH_MAX] = {};
  bool previousFound = false;
  bool havePrevious = false;
  wchar localized[UTILS_PATH_MAX];
  for (u32 entry = 0; entry < data->nEntryCount; ++entry) {
    char* textureName = data->ppTextureNames[entry];
    if (!textureName || !*textureName) continue;
    wchar wide[UTILS_PATH_MAX];
    if (UtilsStrLenA(textureName) + 1 > UTILS_PATH_MAX) continue;
    UtilsStrCopyAtoW(textureName, wide, UTILS_PATH_MAX);
    if (BuildLocalizedFileName(wide, language, localized, UTILS_PATH_MAX) < 0) continue;
    bool found;
    if (havePrevious && UtilsStrEqualW(wide, previous) == 0) {
      found = previousFound;
    } else {
      // Opening the entry serves as the existence test, whatever the texture mode is. Without a
      // packer function nothing is found and the original names stay.
      found = shared->m_pfnOpenPacked && shared->m_pfnOpenPacked(localized, &shared->m_packer) >= 0;
      UtilsStrCopyW(previous, UTILS_PATH_MAX, wide);
      previousFound = found;
      havePrevious = true;
    }
    if (!found) continue;
    // The copy is made before the old name is freed, so running out of memory leaves the entry
    // with a valid name. The raw data then owns the new string.
    char* narrow = UtilsStrDupWtoA(localized, UtilsStrLenW(localized));
    if (!narrow) {
      shared->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
      return ERR_OUT_OF_MEMORY;
    }
    UTILS_FREE(textureName);
    data->ppTextureNames[entry] = narrow;
  }
  return 0;
}

// Puts the language code before the last extension: "a.dds" with a code "xx" becomes "a.xx.dds".
// Here length is 5, dot is 1 and the code length 2, so the terminator goes to index 8 and the
// buffer needs 9 characters. A name without a dot, an unknown language or a short buffer fails
// before anything is written.
i32 CObjectsBase::BuildLocalizedFileName(const wchar* name, u32 language, wchar* out, u32 outSize) {
  const u32 length = UtilsStrLenW(name);
  u32 dot = length;
  // The counter runs one above the index it tests, so an unsigned value can reach index 0 and
  // still end the loop.
  for (u32 i = length; i > 0; --i) {
    if (name[i - 1] == u'.') {
      dot = i - 1;
      break;
    }
  }
  if (dot == length || language >= LANGUAGE_COUNT) return ERR_FAILED;
  const wchar* code = g_aLanguages[language].szCode;
  const u32 codeLength = UtilsStrLenW(code);
  // stem, '.', code, extension (from its '.') and the terminator.
  if (static_cast<u64>(length) + 1 + codeLength + 1 > outSize) return ERR_FAILED;
  std::memcpy(out, name, dot * sizeof(wchar));
  out[dot] = u'.';
  std::memcpy(out + dot + 1, code, codeLength * sizeof(wchar));
  std::memcpy(out + dot + 1 + codeLength, name + dot, (length - dot) * sizeof(wchar));
  out[length + 1 + codeLength] = 0;
  return 0;
}

// ---- Item animations ----

u32 CObjectsBase::SetElementAnimationRange(u32 item, u32 first, u32 end, f32 duration, bool force) {
  if (!m_pModifiers || item >= m_nModifierCount) return 0;
  u32 largest = 0;
  for (C3DObjectModifier* modifier : m_pModifiers[item].m_apKinds) {
    if (!modifier) continue;
    modifier->ResetStatePointer();
    const u32 value = modifier->SetRange(first, end, duration, force);
    if (value > largest) largest = value;
  }
  return largest;
}

void CObjectsBase::StartElementAnimation(u32 item, u32 startMode, bool textureMode, bool loop, u32 value) {
  // Play modes loop by themselves; the loop flag has no separate switch on the modifiers.
  (void)loop;
  if (!m_pModifiers || item >= m_nModifierCount) return;
  for (u32 kind = 0; kind < ITEM_MODIFIER_KINDS; ++kind) {
    C3DObjectModifier* modifier = m_pModifiers[item].m_apKinds[kind];
    if (!modifier) continue;
    modifier->ResetStatePointer();
    // Only the vertex-texture kind is affected, and only for start mode 0: with textureMode set it
    // starts in mode 1 while the other kinds start in 0. A start mode of 2 reaches all kinds
    // unchanged.
    const u32 mode = kind == ITEM_MODIFIER_VERTEX_TEXTURE && textureMode && startMode == 0 ? 1 : startMode;
    modifier->Start(mode, value != 0);
  }
}

void CObjectsBase::RandomizeElementAnimation(u32 item) {
  if (!m_pModifiers || item >= m_nModifierCount) return;
  // A 32-bit draw is scaled to between 0.05 and 0.95, away from both ends; a draw of 2147483648
  // gives 0.5. It is drawn once, before the loop, so that all kinds of the item get the same time
  // and stay in step.
  const f32 t = static_cast<f32>(0.05 + 0.9 * static_cast<f64>(UtilsRandom(m_pSharedInfos)) / 4294967296.0);
  for (C3DObjectModifier* modifier : m_pModifiers[item].m_apKinds) {
    if (!modifier) continue;
    modifier->ResetStatePointer();
    modifier->SetTime(t);
  }
}
