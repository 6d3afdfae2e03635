#include "World/SeekwellWorld.h"

#include <cstring>
#include <initializer_list>
#include <new>
#include <string>

#include "Objects/Abuse.h"
#include "Objects/Borders.h"
#include "Objects/Cursors.h"
#include "Objects/TouchScreen.h"
#include "Managers/ChaptersManager.h"
#include "Managers/ObjectiveManager.h"
#include "Managers/CommandManager.h"
#include "Managers/DragDropManager.h"
#include "Managers/ExtraTextManager.h"
#include "Managers/FadeManager.h"
#include "Managers/PopupManager.h"
#include "Objects/Flashlight.h"
#include "Managers/Particules.h"
#include "Managers/PositionManager.h"
#include "Managers/RotationManager.h"
#include "Managers/ScalingManager.h"
#include "Managers/ShaderManager.h"
#include "World/Transitions.h"
#include "Managers/TimerManager.h"
#include "Managers/ToolboxManager.h"
#include "Objects/ObjectsBase.h"
#include "OrvaneUtils/ObjectTypes.h"
#include "Profiles/ProfileManager.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DView.h"
#include "Orvane3D/GammaRamp.h"
#include "Orvane3D/TimerFactor.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "Orvane3D_ToolBox/MusicManager.h"
#include "Orvane3D_ToolBox/ReleaseMember.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "Orvane3D_ToolBox/StringsRaw.h"
#include "Orvane3D_ToolBox/WorldElement.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsString.h"
#include "Script/ScriptManager.h"
#include "Managers/Groups.h"
#include "Managers/SurroundManager.h"
#include "World/Loading.h"
#include "World/ProgressBar.h"
#include "World/SharedInfosEx.h"
#include "World/Splashscreens.h"

namespace {
// Virtual keys the world reads.
constexpr WPARAM kKeyReturn = 13;
constexpr WPARAM kKeyF2 = 113;
constexpr WPARAM kKeyF3 = 114;
constexpr WPARAM kKeyF4 = 115;
constexpr WPARAM kKeyPadMultiply = 106;
constexpr WPARAM kKeyPadAdd = 107;
constexpr WPARAM kKeyPadSubtract = 109;
constexpr WPARAM kKeyPadDivide = 111;
constexpr WPARAM kKeyBrightness = 222;
constexpr WPARAM kSysCommandKeyMenu = 0xF100;
constexpr u16 kMiddleGamma = 127;
constexpr f32 kSpeedStep = 0.2f;
// The music's fade speed per frame unit (1/30 s).
constexpr f32 kMusicFadeSpeed = 0.033333335f;

}  // namespace

CSeekwellWorld::CSeekwellWorld() {
  if (!m_pSharedInfos) return;
  auto* ex = static_cast<CSharedInfosEx*>(UTILS_CALLOC(1, sizeof(CSharedInfosEx)));
  if (ex) SetSharedInfosExDefaults(ex);
  m_pSharedInfos->m_pSharedInfosEx = ex;
}

CSeekwellWorld::~CSeekwellWorld() {
  if (!m_pSharedInfos || !m_pSharedInfos->m_pSharedInfosEx) return;
  UTILS_FREE(m_pSharedInfos->m_pSharedInfosEx);
  m_pSharedInfos->m_pSharedInfosEx = nullptr;
}

CSharedInfosEx* CSeekwellWorld::SharedEx() const { return m_pSharedInfos->m_pSharedInfosEx; }

void CSeekwellWorld::Initialize(u32) {}

u8 CSeekwellWorld::CameraLock() const {
  const CObjectsBase* level = m_pObjectsManager ? m_pObjectsManager->m_pCurrentLevel : nullptr;
  if (!level || IsMessagePopupOpen() || IsToolboxOpen()) return 1;
  return level->m_nMouseMode != 0;
}

// ---- Frame ---------------------------------------------------------------------------------

i32 CSeekwellWorld::Update() {
  CSharedInfosEx* ex = SharedEx();
  if (ex->m_bExitRequested) return ERR_FAILED;
  CManagedWorld::Update();
  // A resumed game's first frame shows it as it was saved; its random sources go on from the
  // next frame as the game never left would have. A game saved at a door goes through it again
  // (the sources are taken up there, where that game saved them).
  if (m_nWorldState == WORLD_STATE_GAME && m_pProfileManager) {
    i32 level = -1, chapter = -1;
    if (m_pObjectsManager && m_pProfileManager->TakeLevelChange(&level, &chapter)) {
      m_pObjectsManager->RequestLevelChange(level, chapter, 0);
    } else {
      m_pProfileManager->ResumeRandomSource();
    }
  }
  ex->m_fDebugLineY = 0.0f;
  if (m_pObjectsManager) m_pObjectsManager->UpdateCamera(CameraLock());
  if (m_pParticules) m_pParticules->Update();
  if (m_pScriptManager) m_pScriptManager->Update();

  if (!IsTransitionTwoPhase()) {
    if (ex->m_bBusy) {
      // Only the progress bar moves in a frame run from inside a load.
      if (m_pProgressBar) m_pProgressBar->Update();
    } else if (UpdateWorldState() < 0) {
      return ERR_FAILED;
    }
  }

  if (m_pBorders) m_pBorders->Update();
  if (m_pTransitions) m_pTransitions->Update();
  if (m_pDragDropManager) m_pDragDropManager->Update();
  if (m_pFadeManager) m_pFadeManager->Update();
  if (m_pTimerManager) m_pTimerManager->Update();
  if (m_pSurroundManager) m_pSurroundManager->Update();
  if (m_pPositionManager) m_pPositionManager->Update();
  if (m_pRotationManager) m_pRotationManager->Update();
  if (m_pScalingManager) m_pScalingManager->Update();
  for (CWorldElement* element : std::initializer_list<CWorldElement*>{m_pPopupManager, m_pToolboxManager, m_pTutoManager}) {
    if (element) element->Update();
  }
  if (ex->m_bBusy) return 0;
  if (m_pAudioEngine && m_pMusicManager) m_pMusicManager->Update(kMusicFadeSpeed);
  if (m_pTouchScreen) m_pTouchScreen->Update();
  UpdateHoverCursor();
  if (m_pCursors) m_pCursors->Update();
  SaveOptionsIfChanged();
  return 0;
}

void CSeekwellWorld::Draw() {
  const CSharedInfosEx* ex = SharedEx();
  if (m_pShaderManager) m_pShaderManager->EnableDefaultShader();
  // Pulses lie under the scene.
  if (m_pParticules && !ex->m_bBusy) m_pParticules->DrawKinds(PARTICULES_PULSE);
  if (!IsTransitionFirstPhase()) DrawWorldState();
  // The script timers advance once per drawn frame.
  if (m_pTimerManager) m_pTimerManager->Countdown();
  if (m_pBorders) m_pBorders->Draw();
  // Every other kind above levels and interfaces, below popups and the toolbox.
  if (m_pParticules && !ex->m_bBusy) m_pParticules->DrawKinds(~PARTICULES_PULSE);
  for (CWorldElement* element : std::initializer_list<CWorldElement*>{m_pPopupManager, m_pToolboxManager, m_pTutoManager}) {
    if (element) element->Draw();
  }
  if (m_pTransitions) m_pTransitions->Draw();
  if (!ex->m_bBusy) {
    if (m_pTouchScreen) m_pTouchScreen->Draw();
    if (m_pCursors) m_pCursors->Draw();
  }
  if (ex->m_bDebugMode && m_pFont && m_pStringsManager) DrawDebugOverlay();
  if (m_pSurroundManager) m_pSurroundManager->Draw();
  if (m_pShaderManager) m_pShaderManager->DisableDefaultShader();
}

void CSeekwellWorld::DrawWorldState() {
  m_bLoadingShown = 0;
  if (m_nWorldState >= WORLD_STATE_SPLASH && m_nWorldState <= WORLD_STATE_IMAGE && !SharedEx()->m_bBusy) {
    DrawSplashscreens();
    return;
  }
  const bool loading = m_nWorldState >= WORLD_STATE_LANGUAGE && m_nWorldState <= WORLD_STATE_ENTER_LEVEL;
  if (SharedEx()->m_bBusy || loading) {
    if (m_pProgressBar) m_pProgressBar->Draw();
    m_bLoadingShown = m_pProgressBar ? 1 : 0;
    return;
  }
  if (m_nWorldState == WORLD_STATE_GAME && m_pObjectsManager) DrawObjects();
}

// The splash sequence goes on to the bulk load once it is over; a script's picture back to the
// game.
void CSeekwellWorld::DrawSplashscreens() {
  CSplashscreens* splash = m_pSplashscreens;
  if (!splash) return;
  splash->Draw();
  if (!splash->m_bDone) return;
  if (m_nWorldState == WORLD_STATE_SPLASH) {
    if (m_pSurroundManager) m_pSurroundManager->PlayNegativeClickSound();
    SetWorldState(WORLD_STATE_LOAD, TRANSITION_FADE, 0);
  } else {
    SetWorldState(WORLD_STATE_GAME, TRANSITION_FADE, 0);
  }
  splash->Stop();
}

// The level-name line (F2), then the extra text of the construction's extra-text object (F3).
void CSeekwellWorld::DrawDebugOverlay() {
  CSharedInfosEx* ex = SharedEx();
  CObjectsBase* level = m_pObjectsManager ? m_pObjectsManager->m_pCurrentLevel : nullptr;
  if (ex->m_bDebugLevelName && level) {
    constexpr u32 kAlignTopLeft = 0x110;
    wchar text[300];
    UtilsSprintf(text, 300, u"level %d: %S", level->m_nIndex, level->m_szName ? level->m_szName : "");
    if (m_pFont->m_nType == FONT_TYPE_CHARSET) m_pStringsManager->DecodeSymbols(text);
    const FontSize& size = ex->m_fonts.infosSize;
    const f32 height = size.fHeight * ex->m_fTextScale;
    vec3 end;
    m_pFont->DrawText(&end, text, 0.0f, ex->m_fDebugLineY, 0.0f, kAlignTopLeft, ex->m_fonts.nInfosColor,
                      size.fWidth * ex->m_fTextScale, height, nullptr, nullptr, 0);
    ex->m_fDebugLineY += height;
  }
  if (ex->m_bDebugExtraText) DrawDebugExtraText();
}

void CSeekwellWorld::DrawDebugExtraText() {
  CSharedInfosEx* ex = SharedEx();
  CObjectsBase* object = m_pObjectsManager ? m_pObjectsManager->GetObject(m_pObjectsManager->m_nHintObject) : nullptr;
  const char* name = object ? object->GetExtraTextName() : nullptr;
  if (!name || !m_pExtraTextManager) return;
  // An unknown name shows as missing rather than as the string before the extra texts.
  const i32 number = m_pExtraTextManager->FindText(name);
  CStringsRaw* table = m_pStringsManager->m_pStrings;
  const u32 index = number < 0 ? 0xFFFFFFFFu : m_pExtraTextManager->GetStringIndex(static_cast<u32>(number));
  const wchar* text = table && index < table->GetCount() ? table->Get(index) : u"MISSING STRING !!!";
  const f32 sx = ex->m_fonts.menuSize.fWidth * ex->m_fTextScale, sy = ex->m_fonts.menuSize.fHeight * ex->m_fTextScale;
  const f32 width = static_cast<f32>(m_pSharedInfos->m_nVirtualWidth) * ex->m_fonts.fPopupTextSizeBorder;
  // A wrap breaks a line at most once per character: twice the text and its terminator.
  std::u16string wrapped(2 * UtilsStrLenW(text) + 2, u'\0');
  m_pFont->WrapText(sx, sy, text, wrapped.data(), static_cast<u32>(wrapped.size()),
                    width >= 65535.0f ? 65535 : width > 0.0f ? static_cast<u16>(width) : 0,
                    m_pStringsManager->SymbolFor(u' '), m_pStringsManager->m_szOpeningPunctuation,
                    m_pStringsManager->m_szClosingPunctuation, 0);
  constexpr u32 kCentredShadowed = 0x101;
  vec3 end;
  m_pFont->DrawText(&end, wrapped.c_str(), static_cast<f32>(m_pSharedInfos->m_nVirtualWidth) * 0.5f, 0.0f, 0.0f,
                    kCentredShadowed, ex->m_fonts.nInfosColor, sx, sy, nullptr, nullptr, 0);
}

// ---- World state ---------------------------------------------------------------------------

bool CSeekwellWorld::IsTransitionIdle() const { return !m_pTransitions || m_pTransitions->IsIdle(); }
bool CSeekwellWorld::IsTransitionTwoPhase() const { return m_pTransitions && m_pTransitions->IsTwoPhase(); }
bool CSeekwellWorld::IsTransitionFirstPhase() const { return m_pTransitions && m_pTransitions->IsFirstPhase(); }

i32 CSeekwellWorld::SetWorldState(u32 state, u32 transition, u32 argument) {
  m_nWorldState = state;
  StartTransition(transition, static_cast<u8>(argument));
  return 0;
}

void CSeekwellWorld::StartTransition(u32 type, u8 reuse) {
  if (m_pTransitions) m_pTransitions->StartTransition(static_cast<i32>(type), reuse);
}

void CSeekwellWorld::SetWorldState(u32 state) { SetWorldState(state, TRANSITION_NONE, 0); }

void CSeekwellWorld::Skip() {
  switch (m_nWorldState) {
    case WORLD_STATE_SPLASH:
      if (m_pSplashscreens) m_pSplashscreens->Stop();
      SetWorldState(WORLD_STATE_LOAD, TRANSITION_NONE, 0);
      break;
    case WORLD_STATE_VIDEO:
    case WORLD_STATE_IMAGE:
      if (m_pSplashscreens) m_pSplashscreens->Stop();
      SetWorldState(WORLD_STATE_GAME, TRANSITION_NONE, 0);
      break;
    case WORLD_STATE_GAME:
      SkipCurrentLevel();
      break;
    default:
      break;
  }
}

i32 CSeekwellWorld::UpdateWorldState() {
  CSharedInfosEx* ex = SharedEx();
  switch (m_nWorldState) {
    case WORLD_STATE_SPLASH:
      // The end of the sequence or of a picture shows in m_bDone, which the draw acts on.
      if (m_pSplashscreens) m_pSplashscreens->UpdateSplash();
      return 0;
    case WORLD_STATE_VIDEO:
    case WORLD_STATE_IMAGE:
      if (m_pSplashscreens) m_pSplashscreens->UpdateShow();
      return 0;
    case WORLD_STATE_LANGUAGE:
      return IsTransitionIdle() ? UpdateLanguageChange() : 0;
    case WORLD_STATE_LOAD:
      if (!IsTransitionIdle()) return 0;
      ex->m_bBusy = 1;
      if (LoadWorld() < 0) return ERR_FAILED;
      ex->m_bBusy = 0;
      return 0;
    case WORLD_STATE_LEVEL_CHANGE:
      return UpdateLevelChange();
    case WORLD_STATE_ENTER_LEVEL:
      return IsTransitionIdle() ? UpdateEnterLevel() : 0;
    case WORLD_STATE_GAME:
      if (!m_pObjectsManager) return 0;
      UpdateObjects();
      // After the scene's own step: a popup its start opens is read before the notice.
      TellSaveFailure();
      return 0;
    default:
      return 0;
  }
}

i32 CSeekwellWorld::UpdateLanguageChange() {
  CStringsManager* strings = m_pStringsManager;
  if (!strings) return ERR_FAILED;
  const u32 previous = strings->m_nLanguage;
  u32 next = m_nPendingLanguage;
  if (LoadLanguageStrings(next) < 0) {
    // A language whose files cannot be loaded is not offered again; the game stays in the
    // current one.
    if (next < LANGUAGE_COUNT) strings->m_abLanguageAvailable[next] = 0;
    if (LoadLanguageStrings(previous) < 0) return ERR_FAILED;
    next = previous;
  }
  strings->m_nLanguage = next;
  m_nPendingLanguage = previous;
  // Back to the start level (the main menu) in the new language.
  return ReturnToStartLevel();
}

// ---- Messages ------------------------------------------------------------------------------

i32 CSeekwellWorld::OnMessage(const WindowMessage* message) {
  if (CManagedWorld::OnMessage(message) < 0) return ERR_FAILED;
  if (message->message == WM_SYSCOMMAND) {
    const i16 high = static_cast<i16>((static_cast<u32>(message->lParam) >> 16) & 0xFFFF);
    if (message->wParam == kSysCommandKeyMenu && high <= 0) return ERR_FAILED;
    return 0;
  }
  if (message->message != WM_KEYDOWN) return 0;
  const WPARAM key = message->wParam;
  if (key == kKeyBrightness && m_pGammaRamp) m_pGammaRamp->SetGamma(kMiddleGamma);
  CSharedInfosEx* ex = SharedEx();
  if (!ex->m_bDebugMode) return 0;
  switch (key) {
    case kKeyReturn:
    case kKeyF4:
      Skip();
      break;
    case kKeyPadMultiply:
      m_fSpeedFactor = 1.0f;
      break;
    case kKeyPadAdd:
      m_fSpeedFactor += kSpeedStep;
      break;
    case kKeyPadSubtract:
      // Game time never runs backwards: the slowest speed is a stop.
      m_fSpeedFactor -= kSpeedStep;
      if (m_fSpeedFactor < 0.0f) m_fSpeedFactor = 0.0f;
      break;
    case kKeyPadDivide:
      m_fSpeedFactor = 0.0f;
      break;
    case kKeyF2:
      ex->m_bDebugLevelName = !ex->m_bDebugLevelName;
      break;
    case kKeyF3:
      ex->m_bDebugExtraText = !ex->m_bDebugExtraText;
      break;
    default:
      break;
  }
  return 0;
}

i32 CSeekwellWorld::OnChar(u16 character) {
  const CSharedInfosEx* ex = SharedEx();
  if (ex->m_bBusy) return 0;
  m_pSharedInfos->m_wLastChar = character;
  if (ex->m_bDebugMode && (character == 13 || character == 10)) Skip();
  return 0;
}

i32 CSeekwellWorld::OnNotify(u32 code, u32) {
  constexpr u32 kNotifyResizeStartLevel = 11;
  if (code == kNotifyResizeStartLevel) ResizeStartLevel();
  return 0;
}

// ---- Title ---------------------------------------------------------------------------------

i32 CSeekwellWorld::BuildTitle(const wchar*, const wchar* second, wchar* out) {
  constexpr u32 kTitleMax = 260;
  CStringsManager* strings = m_pStringsManager;
  if (!strings) {
    UtilsStrCopyW(out, kTitleMax, second ? second : m_szRawSignature);
    return 0;
  }
  wchar title[kTitleMax];
  // String 1 is the game's name; it is a string of the language table only when the table
  // holds at least two strings before the commons.
  CStringsRaw* table = strings->m_pStrings;
  if (table && table->GetCount() >= strings->m_nCommonsCount + 2)
    UtilsStrCopyW(title, kTitleMax, table->Get(1));
  else
    UtilsStrCopyW(title, kTitleMax, u"MISSING GAME STRING !!!");
  // Indexed text holds glyph codes: the window shows characters.
  if (m_pFont && m_pFont->m_nType == FONT_TYPE_CHARSET) strings->EncodeSymbols(title);
  UtilsStrCopyW(out, kTitleMax, title);
  return 0;
}

// ---- Display changes -----------------------------------------------------------------------

i32 CSeekwellWorld::ChangeDisplayMode(const wchar* className, const wchar* titlePart, u8 fullscreen, HMENU menu) {
  if (CManagedWorld::ChangeDisplayMode(className, titlePart, fullscreen, menu) < 0) return ERR_FAILED;
  OnResolutionChanged();
  return 0;
}

i32 CSeekwellWorld::OnResolutionChanged() {
  CSharedInfos* s = m_pSharedInfos;
  FitVirtualResolution(s->m_nVirtualWidth, s->m_nVirtualHeight, s->m_fScreenDiagonal);
  UpdateScreenTransforms();
  if (m_p3DEngine && m_p3DEngine->m_pView) m_p3DEngine->m_pView->UpdateProjection();
  for (u32 i = 0; i < m_nManagers; ++i) {
    if (m_apManagers[i]->Resize() < 0) return ERR_FAILED;
  }
  if (!m_pObjectsManager) return 0;
  // An object's layout may lay out others first (a menu its popup object): those are marked and
  // skipped when their turn comes.
  const u32 count = m_pObjectsManager->m_nObjectCount;
  for (u32 i = 0; i < count; ++i) {
    if (CObjectsBase* object = m_pObjectsManager->GetObject(i)) object->m_bResized = 0;
  }
  for (u32 i = 0; i < count; ++i) {
    CObjectsBase* object = m_pObjectsManager->GetObject(i);
    if (object && !object->m_bResized && object->Resize() < 0) return ERR_FAILED;
  }
  return 0;
}

// ---- Element registry and release ----------------------------------------------------------

i32 CSeekwellWorld::RegisterElement(CWorldElement* element) {
  if (!element) return 0;
  auto* grown = static_cast<CWorldElement**>(
      UTILS_REALLOC(m_apManagers, static_cast<u32>((m_nManagers + 1) * sizeof(CWorldElement*))));
  if (!grown) {
    m_pSharedInfos->m_nLastError = ERR_OUT_OF_MEMORY;
    return ERR_OUT_OF_MEMORY;
  }
  m_apManagers = grown;
  m_apManagers[m_nManagers++] = element;
  return 0;
}

i32 CSeekwellWorld::Release() {
  SaveAll();
  OpenURL(nullptr);
  if (OnPreRelease() < 0) return ERR_FAILED;
  ReleaseMember(m_pProfileManager);
  UTILS_FREE(m_apManagers);
  m_apManagers = nullptr;
  m_nManagers = 0;
  // The fades go first: stopping them still reaches their items.
  ReleaseMember(m_pFadeManager);
  // The effects' shaders go before the engine that made them.
  ReleaseMember(m_pShaderManager);
  ReleaseMember(m_pTransitions);
  ReleaseMember(m_pPositionManager);
  ReleaseMember(m_pRotationManager);
  ReleaseMember(m_pScalingManager);
  ReleaseMember(m_pSurroundManager);
  ReleaseMember(m_pTutoManager);
  ReleaseObjectsManager();
  ReleaseMember(m_pExtraTextManager);
  ReleaseMember(m_pObjectiveManager);
  ReleaseMember(m_pPopupManager);
  ReleaseMember(m_pToolboxManager);
  ReleaseMember(m_pDragDropManager);
  ReleaseMember(m_pGroups);
  ReleaseMember(m_pLabels);
  ReleaseChaptersManager();
  if (m_pScriptManager && SharedEx()->m_pScriptManager == m_pScriptManager) SharedEx()->m_pScriptManager = nullptr;
  ReleaseMember(m_pScriptManager);
  if (m_pCommandManager && SharedEx()->m_pCommandManager == m_pCommandManager) SharedEx()->m_pCommandManager = nullptr;
  ReleaseMember(m_pCommandManager);
  ReleaseMember(m_pTimerManager);
  ReleaseMember(m_pSplashscreens);
  ReleaseMember(m_pFlashlight);
  ReleaseMember(m_pParticules);
  ReleaseMember(m_pLoading);
  ReleaseMember(m_pBorders);
  ReleaseMember(m_pAbuse);
  ReleaseMember(m_pTouchScreen);
  ReleaseMember(m_pCursors);
  ReleaseMember(m_pProgressBar);
  ReleaseMember(m_pObstruction);
  if (SharedEx()->m_pGameServices == this) SharedEx()->m_pGameServices = nullptr;

  i32 result = 0;
  if (m_pSharedInfos->m_packer.m_pFile && UnloadResPackerDichotomy(&m_pSharedInfos->m_packer) < 0) result = ERR_FAILED;
  if (m_packerExternal.m_pFile && UnloadResPackerDichotomy(&m_packerExternal) < 0) result = ERR_FAILED;
  if (CManagedWorld::Release() < 0) result = ERR_FAILED;
  return result;
}

// ---- Objects manager and chapters ----------------------------------------------------------

i32 CSeekwellWorld::CreateObjectsManager() {
  if (!(m_pObjectsManager = new (std::nothrow) CObjectsManager(m_pSharedInfos))) {
    m_pSharedInfos->m_nLastError = ERR_OUT_OF_MEMORY;
    return ERR_OUT_OF_MEMORY;
  }
  if (m_pObjectsManager->Load() < 0) return ERR_FAILED;
  return RegisterElement(m_pObjectsManager);
}

i32 CSeekwellWorld::CreateChaptersManager() {
  if (!(m_pChaptersManager = new (std::nothrow) CChaptersManager(m_pSharedInfos))) {
    m_pSharedInfos->m_nLastError = ERR_OUT_OF_MEMORY;
    return ERR_OUT_OF_MEMORY;
  }
  return m_pChaptersManager->Load() < 0 ? ERR_FAILED : 0;
}

i32 CSeekwellWorld::LoadConstructionFile() { return m_pObjectsManager && m_pChaptersManager ? LoadRelease() : ERR_FAILED; }

// Objects whose type keeps them loaded for the whole run are loaded and started now.
i32 CSeekwellWorld::AutoLoadModels() {
  if (!m_pObjectsManager) return 0;
  for (u32 i = 0; i < m_pObjectsManager->m_nObjectCount; ++i) {
    CObjectsBase* object = m_pObjectsManager->GetObject(i);
    if (!object || object->m_bModelLoaded || !object->m_pTypeInfo || !object->m_pTypeInfo->m_bAutoLoad) continue;
    if (object->LoadAndStart(object->m_nIndex) < 0) return ERR_FAILED;
  }
  return 0;
}

void CSeekwellWorld::UpdateObjects() {
  const CObjectsBase* current = m_pObjectsManager->m_pCurrentLevel;
  if (m_pProfileManager && current && (current->m_nType & OBJECT_TYPE_LEVEL)) m_pProfileManager->UpdatePlayTime();
  m_pObjectsManager->Update();
}

void CSeekwellWorld::DrawObjects() { m_pObjectsManager->Draw(); }

// The open popups close first.
void CSeekwellWorld::SkipCurrentLevel() {
  if (auto* popups = dynamic_cast<CPopupManager*>(m_pPopupManager)) {
    if (popups->m_szText) popups->CloseTextPopup(false);
    if (popups->m_nMessageOwner != -1) popups->CloseMessage(false);
  }
  if (m_pObjectsManager && m_pObjectsManager->m_pCurrentLevel) m_pObjectsManager->m_pCurrentLevel->OnSkip();
}

i32 CSeekwellWorld::ReturnToStartLevel() {
  if (!m_pObjectsManager) return SetWorldState(WORLD_STATE_IDLE, TRANSITION_NONE, 0);
  return m_pObjectsManager->RequestLevelChange(static_cast<i32>(m_pObjectsManager->m_nStartLevel), -1, 1) < 0
             ? ERR_FAILED
             : 0;
}

void CSeekwellWorld::ResizeStartLevel() {
  if (!m_pObjectsManager || m_pObjectsManager->m_nStartLevel == OBJECT_NONE) return;
  if (CObjectsBase* start = m_pObjectsManager->GetObject(m_pObjectsManager->m_nStartLevel)) start->Resize();
}

void CSeekwellWorld::ReleaseObjectsManager() { ReleaseMember(m_pObjectsManager); }
void CSeekwellWorld::ReleaseChaptersManager() { ReleaseMember(m_pChaptersManager); }

// State 6. A level of the current game whose models are all loaded is shown at once; anything
// else (the main menu, no current profile, another chapter, models to load) goes through state
// 7 behind the loading screen, faded in over the last frame unless that frame showed the
// loading screen already (the game's first level, after the bulk load).
i32 CSeekwellWorld::UpdateLevelChange() {
  CSharedInfosEx* ex = SharedEx();
  CObjectsManager* objects = m_pObjectsManager;
  const i32 level = objects ? objects->m_nRequestedLevel : -1;
  const CObjectsBase* requested = level == -1 ? nullptr : objects->GetObject(static_cast<u32>(level));
  const i32 chapter = objects ? objects->m_nRequestedChapter : -1;
  SaveAtTheDoor(requested, chapter);
  ex->m_bBusy = 1;
  m_bNeedsLoad = 1;
  const bool sameChapter =
      chapter == -1 || (m_pChaptersManager && static_cast<u32>(chapter) == m_pChaptersManager->m_nCurrentChapter);
  if (requested && requested->m_nType != OBJECT_TYPE_MAIN_MENU && m_pProfileManager &&
      m_pProfileManager->m_nCurrent != -1 && sameChapter) {
    if (objects->OpenLevel(static_cast<u32>(level), objects->m_bStartGame, &m_bNeedsLoad) < 0) return ERR_FAILED;
  }
  if (m_bNeedsLoad) {
    SetWorldState(WORLD_STATE_ENTER_LEVEL, m_bLoadingShown ? TRANSITION_NONE : TRANSITION_FADE, 0);
    ResetLoadingBar(objects && objects->m_pCurrentLevel);
    ex->m_bBusy = 0;
    return 0;
  }
  if (objects->SwitchLevel(level, objects->m_bStartGame, 0) < 0) return ERR_FAILED;
  if (m_pSurroundManager) m_pSurroundManager->ClearRequests();
  if (objects->PrepareFocusSounds() < 0) return ERR_FAILED;
  SetWorldState(WORLD_STATE_GAME, requested->m_bAlternateView ? TRANSITION_OBJECT_ZOOM : TRANSITION_FADE, 0);
  ex->m_bBusy = 0;
  return 0;
}

// The game is saved with the level it leaves, and with the change under way when it goes on in
// the game (a door, a chapter): a game resumed from this save goes through the same door. A new
// game, or the way back to the title screen, is no door. A save that fails is logged and play
// goes on: the previous save is still there.
void CSeekwellWorld::SaveAtTheDoor(const CObjectsBase* requested, i32 chapter) {
  if (!m_pProfileManager) return;  // nothing to save
  // A resumed game going through the door it was saved at takes up its random sources here,
  // where the game never left saved them.
  m_pProfileManager->ResumeRandomSource();
  const bool door = m_pObjectsManager && !m_pObjectsManager->m_bStartGame &&
                    (requested ? (requested->m_nType & OBJECT_TYPE_LEVEL) && requested->m_nType != OBJECT_TYPE_MAIN_MENU
                               : chapter != -1);
  if (door) {
    m_pProfileManager->m_nSavingLevel = requested ? static_cast<i32>(requested->m_nIndex) : -1;
    m_pProfileManager->m_nSavingChapter = chapter;
  }
  SaveCurrentProfile();
  m_pProfileManager->m_nSavingLevel = m_pProfileManager->m_nSavingChapter = -1;
}

// A profile whose game has never been saved is saved as soon as its first level is entered: a
// new player lost before the first door (a crash, a power cut) keeps the name and the game begun.
void CSeekwellWorld::SaveANewGame() {
  if (!m_pProfileManager || m_pProfileManager->m_nCurrent < 0) return;
  const ProfileRecord* record = m_pProfileManager->GetProfile(static_cast<u32>(m_pProfileManager->m_nCurrent));
  if (record && !record->m_bSaved) SaveCurrentProfile();
}

// State 7, once no transition covers the screen.
i32 CSeekwellWorld::UpdateEnterLevel() {
  CSharedInfosEx* ex = SharedEx();
  ex->m_bBusy = 1;
  if (!m_pObjectsManager) return ERR_FAILED;
  // A level that cannot be entered (a damaged save, a missing model) restarts the profile's
  // game from its chapter's start rather than leaving the player in a broken scene.
  // A restart that fails as well ends the run instead of trying again at every frame.
  if (m_pObjectsManager->EnterLevel() < 0) {
    if (m_bRestartingGame || m_pObjectsManager->PlayProfile(1) < 0) return ERR_FAILED;
    m_bRestartingGame = 1;
    ex->m_bBusy = 0;
    return 0;
  }
  m_bRestartingGame = 0;
  // The pictures of the label groups a resumed popup shows come back with the level.
  if (auto* popups = dynamic_cast<CPopupManager*>(m_pPopupManager)) popups->ReloadLabelGroupImages();
  RunFrame();
  SaveANewGame();
  // Without splash screens no full-screen picture can be pending: the game comes next.
  SetWorldState(WORLD_STATE_GAME, TRANSITION_FADE, 0);
  ex->m_bBusy = 0;
  SkipLoadTime();
  return 0;
}

// ---- Game services -------------------------------------------------------------------------
// Each answers as a world without objects when there is no objects manager or no such object.

namespace {
CObjectsBase* ObjectIn(CObjectsManager* objects, u32 index) { return objects ? objects->GetObject(index) : nullptr; }
}  // namespace

i32 CSeekwellWorld::KillTimer(u32 objectIndex, u32 callRecord) {
  return m_pTimerManager ? m_pTimerManager->KillTimer(objectIndex, callRecord) : 0;
}

bool CSeekwellWorld::IsObjectScriptActive(u32 objectIndex) {
  const CObjectsBase* object = ObjectIn(m_pObjectsManager, objectIndex);
  return object && object->m_bScriptActive;
}

i32 CSeekwellWorld::OnCommandCompleted(u32 objectIndex, const CommandHandle& handle, u32 subKind, u32 arg1, u32 arg2) {
  CObjectsBase* object = ObjectIn(m_pObjectsManager, objectIndex);
  return object ? object->OnCommandCompleted(&handle, subKind, arg1, arg2) : ERR_FAILED;
}

i32 CSeekwellWorld::PostObjectMessage(u32 objectIndex, const char* message, u32 wParam, u32 lParam) {
  CObjectsBase* object = ObjectIn(m_pObjectsManager, objectIndex);
  if (!object || !message) return ERR_FAILED;
  const u32 length = static_cast<u32>(std::strlen(message));
  char* copy = static_cast<char*>(UTILS_ALLOC(length + 1));
  if (!copy) {
    m_pSharedInfos->m_nLastError = ERR_OUT_OF_MEMORY;
    return ERR_FAILED;
  }
  std::memcpy(copy, message, length + 1);
  return object->PostObjectMessage(copy, wParam, lParam) < 0 ? ERR_FAILED : 0;
}

i32 CSeekwellWorld::FindObjectByName(const char* name) {
  return m_pObjectsManager ? m_pObjectsManager->FindObjectByName(name) : -1;
}

// An object of -1 keeps the level already requested (a chapter change asks for its own level).
i32 CSeekwellWorld::RequestLevelChange(u32 objectIndex, u32 chapter, u8 resume) {
  if (!m_pObjectsManager) return ERR_FAILED;
  if (objectIndex != OBJECT_NONE && objectIndex >= m_pObjectsManager->m_nObjectCount) return ERR_FAILED;
  return m_pObjectsManager->RequestLevelChange(static_cast<i32>(objectIndex), static_cast<i32>(chapter), resume);
}

i32 CSeekwellWorld::GetRequestedLevel() { return m_pObjectsManager ? m_pObjectsManager->m_nRequestedLevel : -1; }

u32 CSeekwellWorld::GetChapterCount() { return m_pChaptersManager ? m_pChaptersManager->m_nChapterCount : 0; }

