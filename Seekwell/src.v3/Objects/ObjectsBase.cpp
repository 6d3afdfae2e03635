// CObjectsBase: construction, Load, Release, Update, the stops of item animations, item
// effects, and the operations of the object that later work fills in (sounds, script
// functions).
#include "Objects/ObjectsBase.h"

#include "Managers/CommandList.h"
#include "Managers/EffectManager.h"
#include "Managers/FadeManager.h"
#include "Eases/ItemEase.h"
#include "Eases/PositionEase.h"
#include "Managers/PositionManager.h"
#include "Eases/ScalingItemEase.h"
#include "Managers/ScalingManager.h"
#include "World/GameServices.h"
#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DWorld.h"
#include "Orvane3D_ToolBox/ReleaseMember.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "Script/ScriptManager.h"
#include "World/SharedInfosEx.h"
#include "Managers/SurroundManager.h"

const u16 ElementKindFlags[ELEMENT_KIND_COUNT] = {
    0x0000, 0x0001, 0x0002, 0x0304, 0x0504, 0x0904, 0x1104, 0x2104, 0x0B04, 0x1304,
    0x0D04, 0x1504, 0x2304, 0x2504, 0x2904, 0x3104, 0x0010, 0x0308, 0x0508, 0x0908,
    0x1108, 0x2108, 0x0B08, 0x1308, 0x0D08, 0x1508, 0x2308, 0x2508, 0x2908, 0x3108,
};

namespace {

// Creation and render flags of the two meshes of every object.
constexpr u32 MESH_CREATION_FLAGS = 0x28011;
constexpr u32 RENDER_MESH_FLAGS = 0x20C29;
constexpr u32 COLLISION_MESH_FLAGS = 0x24429;

CSharedInfosEx* Ex(CSharedInfos* shared) { return shared->m_pSharedInfosEx; }

CGameServices* Services(CSharedInfos* shared) {
  return Ex(shared) ? Ex(shared)->m_pGameServices : nullptr;
}

C3DEngine* Engine(CSharedInfos* shared) { return shared->m_pWorld ? shared->m_pWorld->m_p3DEngine : nullptr; }

void FreeText(char** text) {
  UTILS_FREE(*text);
  *text = nullptr;
}

// Frees the record of a command the object made, unless the record went meanwhile (the table
// was released, or the command completed and its record holds another one); forgets the handle.
void FreeCommand(CCommandManager* commands, CommandHandle* handle) {
  if (commands && handle->serial != 0 && handle->recordIndex < commands->m_nRecords &&
      commands->m_pRecords[handle->recordIndex].serial == handle->serial) {
    commands->FreeRecord(handle->recordIndex);
  }
  *handle = {};
}

}  // namespace

CObjectsBase::CObjectsBase(CSharedInfos* sharedInfos, u32 index, u32 constructId)
    : CWorldElement(sharedInfos), m_nIndex(index), m_nConstructId(constructId) {}

CObjectsBase::~CObjectsBase() {
  // Release normally ran: everything below is already null. An object destroyed without it
  // still gives back the memory it owns (the meshes and the script holder belong to the
  // engine and the script manager, which release them themselves).
  FreeSoundNames();
  ClearObjectMessages();
  ReleaseMember(m_pEffects);
  FreeObjectData();
}

// ---- Load and Release ----

i32 CObjectsBase::Load() {
  m_bNotInterface = (m_nType & OBJECT_TYPE_INTERFACE) ? 0 : 1;
  if (!m_pTypeInfo) m_pTypeInfo = FindObjectType(m_nType);

  // Every step makes only what is not there yet: a second Load (or one after a failed first)
  // neither leaks nor doubles the meshes, the holder or the commands.
  C3DEngine* engine = Engine(m_pSharedInfos);
  if (!engine) return ERR_FAILED;
  if (!m_pMesh) m_pMesh = engine->CreateObject(MESH_CREATION_FLAGS, RENDER_MESH_FLAGS);
  if (!m_pMesh) return ERR_FAILED;
  if (!m_pCollisionMesh) m_pCollisionMesh = engine->CreateObject(MESH_CREATION_FLAGS, COLLISION_MESH_FLAGS);
  if (!m_pCollisionMesh) return ERR_FAILED;

  // A world without a script manager (tools, tests of the files) makes objects without
  // scripts; LoadReleaseParam then has nothing to load into.
  CScriptManager* scripts = Ex(m_pSharedInfos) ? Ex(m_pSharedInfos)->m_pScriptManager : nullptr;
  if (scripts && !m_pScript) {
    m_pScript = scripts->CreateScript(m_nIndex, scripts->GetMainScript());
    if (!m_pScript) {
      m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
      return ERR_OUT_OF_MEMORY;
    }
    if (RegisterScriptFunctions() < 0) return ERR_FAILED;
  }

  CCommandManager* commands = Ex(m_pSharedInfos) ? Ex(m_pSharedInfos)->m_pCommandManager : nullptr;
  if (commands && m_hLevelChange.serial == 0) {
    const i32 result = commands->AddCommand(m_nIndex, 1, 1, COMMAND_PERMANENT, 0, 0, &m_hLevelChange);
    if (result < 0) return result;
  }
  if (commands && m_hScriptResume.serial == 0) {
    const i32 result = commands->AddCommand(m_nIndex, 3, 1, COMMAND_PERMANENT, 0, 0, &m_hScriptResume);
    if (result < 0) return result;
  }

  CGameServices* services = Services(m_pSharedInfos);
  const u32 chapters = services ? services->GetChapterCount() : 0;
  if (!m_pChapterScripts && chapters) {
    m_pChapterScripts = static_cast<u8*>(UTILS_CALLOC(chapters, 1));
    if (!m_pChapterScripts) {
      m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
      return ERR_OUT_OF_MEMORY;
    }
    m_nChapterScriptCount = chapters;
  }

  if (!m_pEffects) {
    m_pEffects = new (std::nothrow) CEffectManager(m_pSharedInfos);
    if (!m_pEffects) {
      m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
      return ERR_OUT_OF_MEMORY;
    }
    if (m_pEffects->Load() < 0) return ERR_FAILED;
  }

  if (m_nConstructPositionCount == 0 && AddConstructPosition(nullptr) == CONSTRUCT_POSITION_NONE) {
    return ERR_OUT_OF_MEMORY;
  }
  return 0;
}

i32 CObjectsBase::Release() {
  CScriptManager* scripts = Ex(m_pSharedInfos) ? Ex(m_pSharedInfos)->m_pScriptManager : nullptr;
  if (m_pScript && scripts) scripts->ReleaseScript(m_pScript);
  m_pScript = nullptr;

  FreeSoundNames();
  ClearObjectMessages();

  // The permanent commands go with the object. The world releases its objects before its
  // command manager, so the table is still there; without one, the handles are only forgotten.
  CCommandManager* commands = Ex(m_pSharedInfos) ? Ex(m_pSharedInfos)->m_pCommandManager : nullptr;
  FreeCommand(commands, &m_hLevelChange);
  FreeCommand(commands, &m_hScriptResume);

  ReleaseMember(m_pEffects);

  C3DEngine* engine = Engine(m_pSharedInfos);
  if (engine) {
    if (m_pMesh) engine->ReleaseObject(m_pMesh);
    if (m_pCollisionMesh) engine->ReleaseObject(m_pCollisionMesh);
  }
  m_pMesh = nullptr;
  m_pCollisionMesh = nullptr;
  m_bModelLoaded = 0;

  FreeObjectData();
  return 0;
}

void CObjectsBase::FreeSoundNames() {
  for (void* name = m_listSounds.GetFirst(); name; name = m_listSounds.GetNext()) UTILS_FREE(name);
  m_listSounds.RemoveAll();
}

// Everything the object owns apart from its meshes, holder, commands, sounds, messages and
// effects. The counts go to 0 with their arrays: a later walk over a count must not reach freed
// rows.
void CObjectsBase::FreeObjectData() {
  ClearWaiters();
  ClearTutoSteps();

  FreeElementModifiers(m_pModifiers, m_nModifierCount);
  m_pModifiers = nullptr;
  m_nModifierCount = 0;
  FreeElements(m_pElements, m_nElementCount);
  m_pElements = nullptr;
  UTILS_FREE(m_pElementNameIndex);
  m_pElementNameIndex = nullptr;
  UTILS_FREE(m_pElementNameKeys);
  m_pElementNameKeys = nullptr;
  m_nElementNameCount = 0;

  FreeText(&m_szName);
  UTILS_FREE(m_pElementValues);
  m_pElementValues = nullptr;
  m_nElementCount = 0;
  for (u32 i = 0; m_pRects && i < m_nRectCount; ++i) UTILS_FREE(m_pRects[i].m_szName);
  UTILS_FREE(m_pRects);
  m_pRects = nullptr;
  m_nRectCount = 0;
  for (u32 i = 0; m_pConstructPositions && i < m_nConstructPositionCount; ++i) {
    UTILS_FREE(m_pConstructPositions[i].m_szName);
  }
  UTILS_FREE(m_pConstructPositions);
  m_pConstructPositions = nullptr;
  m_nConstructPositionCount = 0;
  m_nCurrentConstructPosition = 0;
  UTILS_FREE(m_pChapterScripts);
  m_pChapterScripts = nullptr;
  m_nChapterScriptCount = 0;
}

void CObjectsBase::Update() {
  if (m_nRunState == 1) {
    RunScriptEvent(2);
    m_nRunState = 2;
  }
  if (m_pEffects) m_pEffects->Update();
  // A level that is not the current one keeps its messages until it becomes current.
  CGameServices* services = Services(m_pSharedInfos);
  const bool level = (m_nType & OBJECT_TYPE_LEVEL) != 0;
  if (!level || (services && services->IsCurrentLevel(m_nIndex))) DispatchObjectMessages();
}

// ---- Item records ----

ElementInfo* CObjectsBase::AllocElements(u32 count) {
  return static_cast<ElementInfo*>(
      UTILS_CALLOC_ALIGNED(count ? count : 1, sizeof(ElementInfo), ELEMENT_RECORD_ALIGNMENT));
}

ElementInfo* CObjectsBase::GetElement(u32 i) { return &m_pElements[i]; }

ElementInfo* CObjectsBase::GetElementOf(ElementInfo* array, u32 i) { return &array[i]; }

u32 CObjectsBase::GetDrawOrderElement(u32 i) {
  const ElementInfo* element = GetElement(i);
  return element->m_nDrawOverride != -1 ? static_cast<u32>(element->m_nDrawOverride) : element->m_nDrawIndex;
}

// ---- Stopping animations ----
// A handle whose slot now runs another motion (one restored from a damaged profile, or a slot
// reused after the motion ended) is only cleared: the other motion goes on.

void CObjectsBase::StopObjectMove() {
  if (m_nMoveHandle == 0) return;
  CPositionManager* moves = WorldPositionManager(m_pSharedInfos);
  const CPositionEase* move = moves ? moves->GetMove(m_nMoveHandle) : nullptr;
  if (move && move->m_nObjectIndex == m_nIndex && move->m_nElementIndex == EASE_OBJECT_ITSELF) {
    moves->Remove(m_nMoveHandle);
  }
  m_nMoveHandle = 0;
  m_vMoveOffset[0] = m_vMoveOffset[1] = m_vMoveOffset[2] = 0.0f;
}

void CObjectsBase::StopElementFade(u32 item) {
  ElementInfo* element = GetElement(item);
  if (element->m_nFadeHandle == 0) return;
  // Stopping the fade gives the item its end state. A handle whose slot now runs another item's
  // fade (one restored from a damaged profile) is only cleared.
  CFadeManager* fades = WorldFadeManager(m_pSharedInfos);
  const CItemEase* fade = fades ? fades->GetFade(element->m_nFadeHandle) : nullptr;
  if (fade && fade->m_nObjectIndex == m_nIndex && fade->m_nElementIndex == item) fades->Remove(element->m_nFadeHandle);
  element->m_nFadeHandle = 0;
}

void CObjectsBase::StopElementMove(u32 item) {
  ElementInfo* element = GetElement(item);
  if (element->m_nMoveHandle == 0) return;
  CPositionManager* moves = WorldPositionManager(m_pSharedInfos);
  const CPositionEase* move = moves ? moves->GetMove(element->m_nMoveHandle) : nullptr;
  if (move && move->m_nObjectIndex == m_nIndex && move->m_nElementIndex == item) moves->Remove(element->m_nMoveHandle);
  element->m_nMoveHandle = 0;
  element->m_vMoveOffset[0] = element->m_vMoveOffset[1] = element->m_vMoveOffset[2] = 0.0f;
}

void CObjectsBase::StopElementRotation(u32 item) {
  ElementInfo* element = GetElement(item);
  if (element->m_nRotationHandle == 0) return;
  element->m_nRotationHandle = 0;
  element->m_fRotationOffset = 0.0f;
}

void CObjectsBase::StopElementScaling(u32 item) {
  ElementInfo* element = GetElement(item);
  if (element->m_nScaleHandle == 0) return;
  CScalingManager* scalings = WorldScalingManager(m_pSharedInfos);
  const CScalingItemEase* scaling = scalings ? scalings->GetScaling(element->m_nScaleHandle) : nullptr;
  if (scaling && scaling->m_nObjectIndex == m_nIndex && scaling->m_nElementIndex == item) {
    scalings->Remove(element->m_nScaleHandle);
  }
  element->m_nScaleHandle = 0;
  element->m_fScaleOffset = 0.0f;
}

// ---- Effects ----

i32 CObjectsBase::SetElementEffect(u32 item, u32 kind) {
  ElementInfo* element = GetElement(item);
  if (kind == element->m_nEffectKind) return 0;
  if (element->m_nEffectHandle && m_pEffects) m_pEffects->RemoveEffect(element->m_nEffectHandle);
  element->m_nEffectHandle = 0;
  if (kind != 0 && !element->m_pEffectRecord) {
    element->m_pEffectRecord = static_cast<EffectRecord*>(UTILS_CALLOC(1, sizeof(EffectRecord)));
    if (!element->m_pEffectRecord) return 0;
  }
  // Kind 0 is no effect: nothing is added for it, so that the effect count stays the count of
  // items with an effect.
  if (kind != 0 && m_pEffects) element->m_nEffectHandle = m_pEffects->AddEffect(kind, m_nIndex, item);
  element->m_nEffectKind = kind;
  return 0;
}

// The pulse is the whole game's: an object whose effects do not pulse leaves the glow of the
// others alone.
void CObjectsBase::RestartEffectPulse() {
  if (m_pEffects && m_pEffects->GetPulseCount() > 0) m_pEffects->RestartPulse();
}

void FreeTutoStep(TutoStep* step) {
  if (!step) return;
  UTILS_FREE(step->m_szTextName);
  UTILS_FREE(step->m_szCallback);
  UTILS_FREE(step);
}

void CObjectsBase::ClearTutoSteps() {
  for (void* data = m_listTutoSteps.GetFirst(); data; data = m_listTutoSteps.GetNext()) FreeTutoStep(static_cast<TutoStep*>(data));
  m_listTutoSteps.RemoveAll();
}

// ---- Sounds ----
// The surround manager keeps the sounds; an object names them by 1-based positions in its own
// sound list there (its declared sounds, then its items' click sounds). Without a surround
// manager an object has no sounds and these do nothing.

// Asks for the click sounds of the shown items to be loaded with the level. An item's click
// sound is a position in this object's list, which the manager's request does not take: it is
// turned into the sound's table index first. Positions outside the list name no sound.
i32 CObjectsBase::LoadElementSounds() {
  CSurroundManager* sounds = WorldSurroundManager(m_pSharedInfos);
  if (!sounds || !m_pMesh || !m_pElements) return 0;
  const ObjectSounds* own = sounds->m_apObjectSounds && m_nIndex < sounds->m_nObjectCount
                                ? sounds->m_apObjectSounds[m_nIndex]
                                : nullptr;
  if (!own || !own->sounds) return 0;
  const u32 count = m_pMesh->m_nEntryCount < m_nElementCount ? m_pMesh->m_nEntryCount : m_nElementCount;
  for (u32 item = 0; item < count; ++item) {
    const ElementInfo* e = GetElement(item);
    const u32 position = e->m_nClickSound;
    if (e->m_bHidden || position == 0 || position > own->soundCount) continue;
    if (sounds->RequestSound(own->sounds[position - 1]) < 0) return ERR_FAILED;
  }
  return 0;
}

// Registers the sounds the element file declares; the first that cannot be registered fails.
i32 CObjectsBase::LoadObjectSounds() {
  CSurroundManager* sounds = WorldSurroundManager(m_pSharedInfos);
  if (!sounds) return 0;
  for (void* name = m_listSounds.GetFirst(); name; name = m_listSounds.GetNext()) {
    if (sounds->AddObjectSound(m_nIndex, static_cast<const char*>(name)) < 0) return ERR_FAILED;
  }
  return 0;
}

i32 CObjectsBase::ReleaseObjectSounds() {
  CSurroundManager* sounds = WorldSurroundManager(m_pSharedInfos);
  if (!sounds) return 0;
  return sounds->ReleaseObjectSounds(m_nIndex) < 0 ? ERR_FAILED : 0;
}

// ---- Two-point gestures and the wheel ----
// Not handled by the base object.
i32 CObjectsBase::OnTwoPointMove(f32 x1, f32 y1, f32 x2, f32 y2) { (void)x1, (void)y1, (void)x2, (void)y2; return ERR_FAILED; }
i32 CObjectsBase::OnTwoPointUp(f32 x, f32 y, u8 flag) { (void)x, (void)y, (void)flag; return ERR_FAILED; }
void CObjectsBase::OnZoom(f32 step) { (void)step; }
