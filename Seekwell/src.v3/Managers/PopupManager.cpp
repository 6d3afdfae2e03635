// CPopupManager: life, opening and closing, the frame step, the pointer and the label groups.
#include "Managers/PopupManager.h"

#include <new>
#include <vector>

#include "Interfaces/ObjectsInterfacePopups.h"
#include "Managers/CommandList.h"
#include "Managers/ExtraTextManager.h"
#include "Managers/Groups.h"
#include "Managers/SurroundManager.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D_ToolBox/AutoLoad.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "Orvane3D_ToolBox/ResourceMode.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "Orvane3D_ToolBox/StringsRaw.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {

// The extra texts' base while none is loaded; no text index reaches it.
constexpr u32 kNoTextIndex = 0xFFFFFFFFu;
// A label picture stays loaded through this many sections that do not show it.
constexpr u8 kImageSections = 3;
// The fades of the text popup and the message move by this much per frame unit.
constexpr f32 kFadeRate = 0.1f;
// Frame units per second.
constexpr f32 kFramesPerSecond = 30.0f;

// Yields null without shared infos, without a world, or when the world is of another class,
// because dynamic_cast turns each of these into null. The helpers below build on this, so their
// callers have only one null to test.
CSeekwellWorld* GameWorld(CSharedInfos* shared) {
  return shared ? dynamic_cast<CSeekwellWorld*>(shared->m_pWorld) : nullptr;
}

CObjectsManager* Objects(CSharedInfos* shared) {
  CSeekwellWorld* world = GameWorld(shared);
  return world ? world->m_pObjectsManager : nullptr;
}

// Without shared infos there is no log path, so the message is dropped. Callers can therefore
// report a failure before they know whether the environment exists.
void LogFailure(CSharedInfos* shared, const wchar* what) {
  if (shared) UtilsLog(shared->m_szLogPath, 1, u"# CPopupManager: %s\n", what);
}

}  // namespace

// The world's member has a more general type, so the cast gives null if it holds some other
// manager. The pointer stays the world's and must not be deleted by the caller.
CPopupManager* WorldPopupManager(CSharedInfos* sharedInfos) {
  CSeekwellWorld* world = GameWorld(sharedInfos);
  return world ? dynamic_cast<CPopupManager*>(world->m_pPopupManager) : nullptr;
}

// Each handler row pairs a tag key with the method that receives the tag's value. The displayed
// forms start equal to the keys; Load rewrites them once the font is known.
CPopupManager::CPopupManager(CSharedInfos* sharedInfos) : CWorldElement(sharedInfos) {
  m_aTagHandlers[0] = {u"L=", u"L=", 2, &CPopupManager::OnTagLabelGroup};
  m_aTagHandlers[1] = {u"A=", u"A=", 2, &CPopupManager::OnTagIgnored};
  m_szNarratorPrefix = u"\\narrator\\";
}

// Release nulls what it frees, so running it here after an explicit Release does no harm.
CPopupManager::~CPopupManager() { Release(); }

// ---- The world's parts ---------------------------------------------------------------------------

CObjectsInterfacePopups* CPopupManager::PopupsObject() const {
  // The index comes from the objects manager and is tested against the object count before use. An
  // object of another class at that index also gives null, and callers treat that as having no
  // popup interface.
  CObjectsManager* objects = Objects(m_pSharedInfos);
  if (!objects || objects->m_nPopupsObject >= objects->m_nObjectCount) return nullptr;
  return dynamic_cast<CObjectsInterfacePopups*>(objects->GetObject(objects->m_nPopupsObject));
}

CObjectsBase* CPopupManager::LabelsObject() const {
  // Same bounds test as for the popups object, but without a cast, since the labels are used
  // through the common object base. Null means that the level data has no usable labels object.
  CObjectsManager* objects = Objects(m_pSharedInfos);
  if (!objects || objects->m_nLabelsObject >= objects->m_nObjectCount) return nullptr;
  return objects->GetObject(objects->m_nLabelsObject);
}

// Takes a signed index so that the -1 used for "no owner" can be passed directly. The negative
// test has to come before the cast to u32, which would turn -1 into 4294967295.
CObjectsBase* CPopupManager::ObjectAt(i32 index) const {
  CObjectsManager* objects = Objects(m_pSharedInfos);
  if (!objects || index < 0 || static_cast<u32>(index) >= objects->m_nObjectCount) return nullptr;
  return objects->GetObject(static_cast<u32>(index));
}

CLumenFont* CPopupManager::Font() const {
  CSeekwellWorld* world = GameWorld(m_pSharedInfos);
  return world ? world->m_pFont : nullptr;
}

// Translates a stored group number into its record. The pointer leads into the label table's own
// array, so it is borrowed, and -1 or a number past the end gives null.
const LabelGroup* CPopupManager::Group(i32 index) const {
  CSeekwellWorld* world = GameWorld(m_pSharedInfos);
  CLabels* labels = world ? world->m_pLabels : nullptr;
  if (!labels || index < 0 || static_cast<u32>(index) >= labels->m_nGroupCount) return nullptr;
  return &labels->m_pGroups[index];
}

wchar CPopupManager::Symbol(char c) const {
  CSeekwellWorld* world = GameWorld(m_pSharedInfos);
  CStringsManager* strings = world ? world->m_pStringsManager : nullptr;
  // Going through u8 first prevents sign extension where char is signed: byte 0xE9 becomes 0x00E9,
  // not 0xFFE9, which would be a different symbol.
  const wchar plain = static_cast<wchar>(static_cast<u8>(c));
  return strings ? strings->SymbolFor(plain) : plain;
}

// Returns a private copy, so the line breaks can be written into it without touching the string
// table. An index outside the table, or a missing table, gives the placeholder text instead of an
// error.
std::u16string CPopupManager::TakeText(u32 stringIndex) const {
  CSeekwellWorld* world = GameWorld(m_pSharedInfos);
  CStringsManager* strings = world ? world->m_pStringsManager : nullptr;
  CStringsRaw* table = strings ? strings->m_pStrings : nullptr;
  std::u16string text = table && stringIndex < table->GetCount() ? table->Get(stringIndex) : POPUP_MISSING_STRING;
  // The text may already be in displayed codes, so the bar is looked up in that form too.
  // Comparing with a plain '|' would miss the breaks under such a font. Each bar found becomes a
  // line feed (10).
  const wchar bar = Symbol('|');
  for (wchar& c : text) {
    if (c == bar) c = 10;
  }
  return text;
}

// ---- Life ----------------------------------------------------------------------------------------

i32 CPopupManager::Load() {
  if (CUtilsParameters* app = m_pSharedInfos ? m_pSharedInfos->m_pParametersApp : nullptr) {
    m_fNarratorSpeed = app->GetFloat(u"NARRATOR", u"NARRATOR_FADE_RATIO_SPEED", 0.075f);
    // The hold time is configured in seconds but counted down in frame units: the default 5.0
    // becomes 5.0 x 30 = 150.
    m_fNarratorHold = app->GetFloat(u"NARRATOR", u"NARRATOR_TIME_SEC", 5.0f) * kFramesPerSecond;
  } else {
    m_fNarratorSpeed = 0.075f;
    m_fNarratorHold = 5.0f * kFramesPerSecond;
  }
  // Texts drawn with a charset font carry displayed codes: the prefix and keys are compared
  // in that form.
  CSeekwellWorld* world = GameWorld(m_pSharedInfos);
  CStringsManager* strings = world ? world->m_pStringsManager : nullptr;
  const bool charset = strings && world->m_pFont && world->m_pFont->m_nType == FONT_TYPE_CHARSET;
  // The prefix is reset to its plain form before decoding, so that a second Load does not decode
  // text that was already decoded. The tags below restart from m_szKey for the same reason.
  m_szNarratorPrefix = u"\\narrator\\";
  if (charset) strings->DecodeSymbols(m_szNarratorPrefix.data());
  for (PopupTagHandler& tag : m_aTagHandlers) {
    tag.m_szDisplayed = tag.m_szKey;
    if (charset) strings->DecodeSymbols(tag.m_szDisplayed.data());
    // The length is taken from the plain key although the displayed form is what gets compared.
    // This holds because decoding works in place and leaves the number of characters unchanged.
    tag.m_nLength = static_cast<u32>(tag.m_szKey.size());
  }
  // The command list is created once and reused by later calls. The nothrow form returns null when
  // memory runs out, which is reported both in the shared infos and as the result.
  if (!m_pCommands && !(m_pCommands = new (std::nothrow) CCommandList(m_pSharedInfos))) {
    if (m_pSharedInfos) m_pSharedInfos->m_nLastError = ERR_OUT_OF_MEMORY;
    return ERR_OUT_OF_MEMORY;
  }
  return m_pCommands->Load() < 0 ? ERR_FAILED : 0;
}

void CPopupManager::FreePages() {
  // The pages are separate allocations, so they go before the array that holds their pointers.
  // Count and current page return to 0 together, leaving no page number that points past the end.
  for (u32 i = 0; i < m_nPageCount; ++i) UTILS_FREE(m_ppPages[i]);
  UTILS_FREE(m_ppPages);
  m_ppPages = nullptr;
  m_nPageCount = m_nPage = 0;
}

void CPopupManager::DiscardText() {
  UTILS_FREE(m_szText);
  UTILS_FREE(m_szPage);
  m_szText = m_szPage = nullptr;
  // These three are positions within the text being shown, not allocations of their own. They are
  // cleared with it because other methods test m_pSection to learn whether there is a text to page
  // through.
  m_pSection = m_pSectionEnd = m_pReveal = nullptr;
  FreePages();
}

// Drops everything the manager owns: the text and its pages, the shown groups, the picture index,
// the narrator, the message and the command list. Pointers and counts are reset, so a later Load
// can start again from here.
i32 CPopupManager::Release() {
  DiscardText();
  UTILS_FREE(m_pShownGroups);
  m_pShownGroups = nullptr;
  m_nShownGroupCount = 0;
  m_nLabelGroup = -1;
  FreeLabelImages();
  UTILS_FREE(m_szNarrator);
  m_szNarrator = nullptr;
  UTILS_FREE(m_szMessage);
  m_szMessage = nullptr;
  m_szMessageDetail.clear();
  if (m_pCommands) {
    m_pCommands->Release();
    delete m_pCommands;
    m_pCommands = nullptr;
  }
  return 0;
}

i32 CPopupManager::Resize() {
  // The layouts depend on the screen size, so each visible text is laid out again. A failure in
  // one does not stop the others; it only turns the final result into ERR_FAILED.
  i32 result = 0;
  if (m_szText && m_nTextIndex != -1 && RelayoutText() < 0) result = ERR_FAILED;
  if (m_nMessageOwner != -1 && m_nMessageIndex != -1 && LayoutMessage(static_cast<u32>(m_nMessageIndex)) < 0)
    result = ERR_FAILED;
  if (m_szNarrator && m_nNarratorIndex != -1 && SetNarratorText(static_cast<u32>(m_nNarratorIndex)) < 0)
    result = ERR_FAILED;
  return result;
}

i32 CPopupManager::AddCommand(const CommandHandle* handle) {
  // The command list exists only between Load and Release, so a script that asks to wait outside
  // that span is refused.
  if (!handle || !m_pCommands) return ERR_FAILED;
  return m_pCommands->Add(*handle);
}

// ---- Opening and closing -------------------------------------------------------------------------

i32 CPopupManager::ShowPopupTextByName(const char* name) {
  CSeekwellWorld* world = GameWorld(m_pSharedInfos);
  auto* texts = world ? dynamic_cast<CExtraTextManager*>(world->m_pExtraTextManager) : nullptr;
  // A missing text manager, a null name and an unknown name all end up as -1, so one test covers
  // them.
  const i32 number = texts && name ? texts->FindText(name) : -1;
  if (number < 0) return ERR_FAILED;
  return ShowPopupText(static_cast<u32>(number)) < 0 ? ERR_FAILED : 0;
}

i32 CPopupManager::ShowPopupText(u32 number) {
  CSeekwellWorld* world = GameWorld(m_pSharedInfos);
  auto* texts = world ? dynamic_cast<CExtraTextManager*>(world->m_pExtraTextManager) : nullptr;
  // The last test guards the addition below against wrapping and against reaching the "none
  // loaded" value. With a base of 0xFFFFFFF0, number 14 gives 0xFFFFFFFE and passes, while 15 is
  // refused.
  if (!texts || texts->m_nExtraTextBase == kNoTextIndex || number > kNoTextIndex - 1 - texts->m_nExtraTextBase) return ERR_FAILED;
  // Nothing can be shown without the popups interface object.
  if (!PopupsObject()) {
    LogFailure(m_pSharedInfos, u"no popups interface object: the popup text is not shown");
    return ERR_FAILED;
  }
  const u32 index = number + texts->m_nExtraTextBase;
  const std::u16string text = TakeText(index);
  // A text that starts with the prefix goes to the narrator instead of the popup. The compared
  // length must equal that of the prefix, or nothing would match. A text shorter than the prefix
  // simply compares as different.
  if (text.compare(0, POPUP_NARRATOR_PREFIX_LENGTH, m_szNarratorPrefix) == 0) {
    if (SetNarratorText(index) == 0) {
      // The hold time is filled here but only runs once the fade has reached full strength. The
      // fade value itself is not reset, so a new narrator text continues from the current level.
      m_fNarratorLeft = m_fNarratorHold;
      m_bNarratorRising = 1;
    }
    // Even when the narrator accepted the text, the caller gets ERR_FAILED, since no text popup
    // was opened. An already open popup keeps its text.
    return ERR_FAILED;
  }
  // The copy is made before the old text is discarded, so running out of memory leaves an open
  // popup as it was. The extra element holds the terminator.
  auto* copy = static_cast<wchar*>(UTILS_ALLOC((text.size() + 1) * sizeof(wchar)));
  if (!copy) {
    m_pSharedInfos->m_nLastError = ERR_OUT_OF_MEMORY;
    return ERR_OUT_OF_MEMORY;
  }
  std::char_traits<wchar>::copy(copy, text.c_str(), text.size() + 1);
  // Replacing the text of an open popup leaves its waiting scripts waiting.
  DiscardText();
  m_nTextIndex = static_cast<i32>(index);
  m_szText = copy;
  // DiscardText has just cleared the section pointers, so paging starts with null, at the
  // beginning of the new text.
  NextPage(nullptr, false);
  if (world) world->StartTransition(TRANSITION_FADE);
  return 0;
}

// Common end of both kinds of popup. It completes the waiting commands, which lets the scripts
// held by the popup go on, and it clears the mouse release so that later readers in the same frame
// do not act on that click.
void CPopupManager::FinishClose(bool transition) {
  if (transition) {
    if (CSeekwellWorld* world = GameWorld(m_pSharedInfos)) world->StartTransition(TRANSITION_FADE);
  }
  if (m_pCommands) m_pCommands->CompleteAll(0, 0, 0);
  CObjectsManager* objects = Objects(m_pSharedInfos);
  if (objects && objects->m_pCurrentLevel) objects->m_pCurrentLevel->RestartEffectPulse();
  // The click that closed the popup does nothing else.
  if (m_pSharedInfos) m_pSharedInfos->m_bMouseLeftUp = 0;
}

i32 CPopupManager::CloseTextPopup(bool transition) {
  // The label group is forgotten along with the text, since Update treats a group other than -1 as
  // a reason to show the labels object.
  DiscardText();
  m_nLabelGroup = -1;
  FinishClose(transition);
  return 0;
}

i32 CPopupManager::ShowPopupMessage(u32 ownerIndex, const char* textName, const char* itemName, const char* detail) {
  // The previous message is dropped before anything is checked, so a failed call leaves no message
  // at all rather than the old one.
  m_nMessageOwner = m_nMessageItem = -1;
  UTILS_FREE(m_szMessage);
  m_szMessage = nullptr;
  m_szMessageDetail.clear();
  CObjectsBase* owner = ObjectAt(static_cast<i32>(ownerIndex));
  CSeekwellWorld* world = GameWorld(m_pSharedInfos);
  auto* texts = world ? dynamic_cast<CExtraTextManager*>(world->m_pExtraTextManager) : nullptr;
  if (!owner || !PopupsObject() || !texts || !textName) {
    LogFailure(m_pSharedInfos, u"a message popup without its owner or its popups interface object is not shown");
    return ERR_FAILED;
  }
  const i32 number = texts->FindText(textName);
  if (number < 0 || texts->m_nExtraTextBase == kNoTextIndex || static_cast<u32>(number) > kNoTextIndex - 1 - texts->m_nExtraTextBase) {
    UtilsLog(m_pSharedInfos->m_szLogPath, 1, u"# CPopupManager: unknown message text \"%S\"\n", textName);
    return ERR_FAILED;
  }
  // Owner, item and detail are set before the layout and are all undone if it fails. Otherwise
  // Update would go on stepping a message that has no text.
  m_nMessageOwner = static_cast<i32>(ownerIndex);
  m_nMessageItem = itemName ? owner->FindItemByName(itemName) : -1;
  // The detail is drawn with the table's texts: in their displayed codes.
  for (const char* c = detail; c && *c; ++c) m_szMessageDetail.push_back(Symbol(*c));
  if (LayoutMessage(static_cast<u32>(number) + texts->m_nExtraTextBase) < 0) {
    LogFailure(m_pSharedInfos, u"the message popup could not be laid out");
    m_nMessageOwner = m_nMessageItem = -1;
    UTILS_FREE(m_szMessage);
    m_szMessage = nullptr;
    m_szMessageDetail.clear();
    return ERR_FAILED;
  }
  // A message already fading in keeps its progress. One that is fading out turns round at its
  // current level, for example 0.4, instead of jumping to 0; from the other states the fade starts
  // at 0.
  if (m_nMessageState != POPUP_FADE_IN) {
    if (m_nMessageState != POPUP_FADE_OUT) m_fMessageFade = 0.0f;
    m_nMessageState = POPUP_FADE_IN;
  }
  return 0;
}

i32 CPopupManager::CloseMessage(bool transition) {
  // The hide event runs only if a message was open, and before the owner is cleared, so its script
  // still runs with the message in place.
  if (m_nMessageOwner != -1) {
    if (CObjectsInterfacePopups* popups = PopupsObject()) popups->RunScriptEvent(SCRIPT_EVENT_HIDE);
  }
  m_nMessageOwner = m_nMessageItem = -1;
  UTILS_FREE(m_szMessage);
  m_szMessage = nullptr;
  m_szMessageDetail.clear();
  FinishClose(transition);
  return 0;
}

i32 CPopupManager::StopNarrator() {
  // Clears fade, direction and hold as well as the text, so the next narrator text starts from 0.
  // Update calls this when the fade-out has passed below 0.
  m_fNarratorFade = 0.0f;
  m_bNarratorRising = 0;
  m_fNarratorLeft = 0.0f;
  UTILS_FREE(m_szNarrator);
  m_szNarrator = nullptr;
  return 0;
}

i32 CPopupManager::ClearLabelGroups() {
  m_nShownGroupCount = 0;
  m_nLabelGroup = -1;
  UTILS_FREE(m_pShownGroups);
  m_pShownGroups = nullptr;
  return 0;
}

// ---- Frame ---------------------------------------------------------------------------------------

void CPopupManager::StepFade(u32* state, f32* value, f32 t) {
  // Moves one fade by t frame units. At 0.1 per unit, a full fade takes about 10 units, or a third
  // of a second at 30 units per second. Passing 1 or 0 clamps the value and changes the state, and
  // the SHOWN and GONE states then hold it there.
  switch (*state) {
    case POPUP_FADE_IN:
      *value += kFadeRate * t;
      if (*value > 1.0f) {
        *state = POPUP_FADE_SHOWN;
        *value = 1.0f;
      }
      break;
    case POPUP_FADE_SHOWN:
      *value = 1.0f;
      break;
    case POPUP_FADE_OUT:
      *value -= kFadeRate * t;
      if (*value < 0.0f) {
        *state = POPUP_FADE_GONE;
        *value = 0.0f;
      }
      break;
    default:
      *value = 0.0f;
      break;
  }
}

void CPopupManager::Update() {
  CObjectsInterfacePopups* popups = PopupsObject();
  // Without the interface object nothing advances, neither the fades nor the narrator's hold time
  // nor the keys.
  if (!popups) return;
  CObjectsBase* labels = LabelsObject();
  // Both objects are hidden first and shown again at the end only if something needs them this
  // frame. No closing path has to hide them itself.
  popups->m_bShown = 0;
  if (labels) labels->m_bShown = 0;
  bool popupsActive = false, labelsActive = false;
  const f32 t = static_cast<f32>(m_pSharedInfos->m_dFrameFactor);
  const u8* keysUp = m_pSharedInfos->m_abKeyUp;

  if (m_szNarrator) {
    popupsActive = true;
    if (m_bNarratorRising) {
      m_fNarratorFade += t * m_fNarratorSpeed;
      // After the clamp to 1 the next step goes above 1 again, so this branch runs on every held
      // frame and uses up the hold time. When that falls below 0, the direction flips and the
      // fade-out begins.
      if (m_fNarratorFade > 1.0f) {
        m_fNarratorFade = 1.0f;
        m_fNarratorLeft -= t;
        if (m_fNarratorLeft < 0.0f) {
          m_fNarratorLeft = 0.0f;
          m_bNarratorRising = 0;
        }
      }
    } else {
      m_fNarratorFade -= t * m_fNarratorSpeed;
      if (m_fNarratorFade < 0.0f) StopNarrator();
    }
  }

  if (m_szText) {
    popupsActive = true;
    // The fade belongs to the label group; a text without one has no fade to step and leaves the
    // labels object hidden.
    if (m_nLabelGroup != -1) {
      StepFade(&m_nFadeState, &m_fFade, t);
      labelsActive = true;
    }
    UpdateReveal(t);
    if (keysUp[KEY_CODE_SPACE]) {
      // A nonzero result from NextPage means there was no further page to show, so the same key
      // that turns pages also closes the popup after the last one.
      if (NextPage(m_pSection, false)) CloseTextPopup(true);
    } else if (keysUp[KEY_CODE_ESCAPE]) {
      CloseTextPopup(true);
    }
  }

  CObjectsManager* objects = Objects(m_pSharedInfos);
  CObjectsBase* level = objects ? objects->m_pCurrentLevel : nullptr;
  // A message belongs to one level. While another level is current it is neither stepped nor
  // closed by keys, and it resumes when its owner is current again.
  if (level && m_nMessageOwner != -1 && level->m_nIndex == static_cast<u32>(m_nMessageOwner)) {
    popupsActive = true;
    // The state before the step is kept so that the close happens only in the frame where the
    // fade-out ends. GONE remains set afterwards, and testing it alone would not show that change.
    const u32 before = m_nMessageState;
    StepFade(&m_nMessageState, &m_fMessageFade, t);
    if (before == POPUP_FADE_OUT && m_nMessageState == POPUP_FADE_GONE) {
      CloseMessage(true);
    } else if (keysUp[KEY_CODE_SPACE] || keysUp[KEY_CODE_ESCAPE]) {
      CloseMessage(true);
    }
  }

  if (popupsActive) {
    // Updated after the fades and keys above, so the objects work with this frame's values.
    popups->Update();
    popups->m_bShown = 1;
  }
  if (labelsActive && labels) {
    labels->Update();
    labels->m_bShown = 1;
  }
}

// ---- Pointer -------------------------------------------------------------------------------------

i32 CPopupManager::OnPointerDown(f32 x, f32 y, u8 flag) {
  // Remembers whether the interface object took the press. OnPointerUp uses the answer to decide
  // who gets the release, so the flag is cleared before anything can fail.
  m_bPointerTaken = 0;
  CObjectsInterfacePopups* popups = PopupsObject();
  if (!popups || popups->OnPointerDown(x, y, flag) < 0) return ERR_FAILED;
  m_bPointerTaken = 1;
  return 0;
}

i32 CPopupManager::OnPointerMove(f32 x, f32 y, u8 flag) {
  CObjectsInterfacePopups* popups = PopupsObject();
  return popups && popups->OnPointerMove(x, y, flag) >= 0 ? 0 : ERR_FAILED;
}

void CPopupManager::PlayNegativeSound() {
  if (CSurroundManager* sounds = WorldSurroundManager(m_pSharedInfos)) sounds->PlayNegativeClickSound();
}

i32 CPopupManager::OnPointerUp(f32 x, f32 y, u8 flag) {
  CObjectsInterfacePopups* popups = PopupsObject();
  if (!popups) return ERR_FAILED;
  // A release goes to whoever took the press. Only an untaken press is tested against the popup
  // buttons below.
  if (m_bPointerTaken) return popups->OnPointerUp(x, y, flag) >= 0 ? 0 : ERR_FAILED;
  switch (popups->HitTestButtons(x, y, 0, 1)) {
    case POPUP_BUTTON_NEXT:
      // Without a current section there is no text to page, so the click falls through to the
      // negative sound and is reported as not handled.
      if (!m_pSection) break;
      if (NextPage(m_pSection, false)) CloseTextPopup(true);
      return 0;
    case POPUP_BUTTON_PREVIOUS:
      if (!m_pSection) break;
      PreviousPage();
      return 0;
    case POPUP_BUTTON_CLOSE:
      CloseMessage(true);
      return 0;
    default:
      if (!m_pSection) break;
      if (NextPage(m_pSection, false)) CloseTextPopup(true);
      PlayNegativeSound();
      return 0;
  }
  PlayNegativeSound();
  return ERR_FAILED;
}

// ---- Label groups --------------------------------------------------------------------------------

i32 CPopupManager::OnTagIgnored(const wchar* value) {
  (void)value;
  return 0;
}

// Makes one label item visible, loading its picture first if it belongs to the labels object. The
// flags and opacity are changed last, so a failed load leaves the item hidden.
i32 CPopupManager::ShowLabelItem(u32 objectIndex, u32 elementIndex) {
  CObjectsBase* object = ObjectAt(static_cast<i32>(objectIndex));
  if (!object || elementIndex >= object->m_nElementCount || !object->m_pElements) return ERR_FAILED;
  if (object->UpdateElementBounds(elementIndex) < 0) return ERR_FAILED;
  ElementInfo* element = object->GetElement(elementIndex);
  // The picture of a labels interface item is counted and loaded on demand.
  CObjectsBase* labels = LabelsObject();
  // The picture index covers only the labels object and the number of elements it had when it was
  // built, so both are checked before the lookup.
  if (labels == object && elementIndex < m_nLabelElementCount && m_pImageOfElement) {
    const i32 image = m_pImageOfElement[elementIndex];
    if (image >= 0 && static_cast<u32>(image) < m_nImageCount) {
      C3DTexture* texture = object->m_pMesh ? object->m_pMesh->GetEntryTexture(element->m_nEntry, 0) : nullptr;
      if (UseLabelImage(elementIndex, static_cast<u32>(image), texture) < 0) return ERR_FAILED;
    }
  }
  if (element->m_nAnimationCount && element->m_nCurrentAnimation < element->m_nAnimationCount) {
    const NamedAnimation& row = element->m_pAnimations[element->m_nCurrentAnimation];
    if (row.m_nFlag) object->StartElementAnimation(elementIndex, row.m_nStartMode, false, false, 0);
    element->m_nColor = 0xFFFFFFFFu;
    element->m_fAlphaFactor = 1.0f;
  }
  element->m_nState |= ITEM_LAYER_MASKED;
  element->m_fBrightness = 1.0f;
  element->m_nLayerMask = element->m_nKind == 16 ? 1 : 2;
  element->m_fAlpha = 1.0f;
  // Undoes the hidden and locked bits that HideLabelElements sets. The layer-mask bit stays on,
  // because the mask chosen above depends on it.
  element->m_nState &= ~(ITEM_HIDDEN | ITEM_LOCKED);
  return 0;
}

i32 CPopupManager::OnTagLabelGroup(const wchar* value) {
  CSeekwellWorld* world = GameWorld(m_pSharedInfos);
  CLabels* labels = world ? world->m_pLabels : nullptr;
  char name[4096];
  u32 n = 0;
  // Copies at most 4095 characters and leaves room for the terminator; a longer name is cut. Each
  // character keeps only its low byte, so group names are expected to be plain single-byte text.
  for (; value[n] && n + 1 < sizeof(name); ++n) name[n] = static_cast<char>(value[n]);
  name[n] = 0;
  m_nLabelGroup = labels ? labels->FindLabel(name) : -1;
  const LabelGroup* group = Group(m_nLabelGroup);
  if (!group) {
    // An unknown group is not an error: the text goes on without labels.
    m_nLabelGroup = -1;
    return 0;
  }
  auto* grown = static_cast<ShownLabelGroup*>(
      UTILS_REALLOC(m_pShownGroups, static_cast<u32>((m_nShownGroupCount + 1) * sizeof(ShownLabelGroup))));
  // The result is stored only after this test. When realloc fails the old block is still valid,
  // and overwriting the member would lose it.
  if (!grown) {
    m_pSharedInfos->m_nLastError = ERR_OUT_OF_MEMORY;
    return ERR_OUT_OF_MEMORY;
  }
  m_pShownGroups = grown;
  m_pShownGroups[m_nShownGroupCount++] = {static_cast<u32>(m_nLabelGroup), 1};
  for (u32 i = 0; i < group->m_nMemberCount; ++i) {
    const GroupMember& member = group->m_pMembers[i];
    if (ShowLabelItem(member.m_nObject, member.m_nElement) < 0) return ERR_FAILED;
  }
  // The groups shown before in this text are dimmed behind the new one.
  bool earlierItems = false;
  // The bound g + 1 leaves out the last entry, which is the group just added. With three groups
  // shown, only entries 0 and 1 are visited.
  for (u32 g = 0; g + 1 < m_nShownGroupCount; ++g) {
    const LabelGroup* earlier = Group(static_cast<i32>(m_pShownGroups[g].m_nGroup));
    for (u32 i = 0; earlier && i < earlier->m_nMemberCount; ++i) {
      CObjectsBase* object = ObjectAt(static_cast<i32>(earlier->m_pMembers[i].m_nObject));
      const u32 e = earlier->m_pMembers[i].m_nElement;
      if (!object || e >= object->m_nElementCount || !object->m_pElements) continue;
      earlierItems = true;
      ElementInfo* element = object->GetElement(e);
      if (element->m_nAnimationCount && element->m_nCurrentAnimation < element->m_nAnimationCount) {
        const NamedAnimation& row = element->m_pAnimations[element->m_nCurrentAnimation];
        if (row.m_nFlag && row.m_nStartMode != 3) object->StartElementAnimation(e, 0, false, false, 0);
      }
      element->m_fBrightness = 0.5f;
    }
  }
  if (earlierItems) m_pShownGroups[m_nShownGroupCount - 1].m_bEmphasised = 0;
  return 0;
}

void CPopupManager::StartLabelAnimations(u32 mode) {
  const LabelGroup* group = Group(m_nLabelGroup);
  for (u32 i = 0; group && i < group->m_nMemberCount; ++i) {
    CObjectsBase* object = ObjectAt(static_cast<i32>(group->m_pMembers[i].m_nObject));
    const u32 e = group->m_pMembers[i].m_nElement;
    if (!object || e >= object->m_nElementCount || !object->m_pElements) continue;
    ElementInfo* element = object->GetElement(e);
    if (!element->m_nAnimationCount || element->m_nCurrentAnimation >= element->m_nAnimationCount) continue;
    const NamedAnimation& row = element->m_pAnimations[element->m_nCurrentAnimation];
    // Mode 4 plays the start mode stored in the animation row; any other mode value starts the
    // animation with 0.
    if (row.m_nFlag) object->StartElementAnimation(e, mode == 4 ? row.m_nStartMode : 0, false, false, 0);
  }
}

void CPopupManager::HideLabelElements() {
  CObjectsBase* labels = LabelsObject();
  if (!labels || !labels->m_pElements) return;
  for (u32 i = 0; i < labels->m_nElementCount; ++i) {
    ElementInfo* element = labels->GetElement(i);
    element->m_nLayerMask = 0;
    element->m_nState |= ITEM_HIDDEN | ITEM_LAYER_MASKED | ITEM_LOCKED;
    element->m_fAlpha = 0.0f;
  }
}

void CPopupManager::CountImagesDown() {
  CObjectsBase* labels = LabelsObject();
  if (!m_pImageCountdown || !labels) return;
  // The arrays were sized when the pictures were indexed, so the smaller of the two counts keeps
  // the loop inside both them and the element list.
  const u32 count = m_nLabelElementCount < labels->m_nElementCount ? m_nLabelElementCount : labels->m_nElementCount;
  for (u32 i = 0; i < count; ++i) {
    // A count of 0 means the picture is not being held, and skipping it keeps the u8 from wrapping
    // to 255. A count set to 3 goes 2, 1, 0 over three calls, and only the last of them goes on to
    // the release.
    if (m_pImageCountdown[i] == 0 || --m_pImageCountdown[i] != 0) continue;
    const i32 image = m_pImageOfElement[i];
    if (image < 0 || static_cast<u32>(image) >= m_nImageCount) continue;
    LabelImage& record = m_pImages[image];
    if (record.m_nUsers && --record.m_nUsers == 0 && record.m_pTexture && record.m_pTexture->HasImage())
      record.m_pTexture->ClearImage();
  }
}

i32 CPopupManager::ReloadLabelGroupImages() {
  for (u32 g = 0; g < m_nShownGroupCount; ++g) {
    const LabelGroup* group = Group(static_cast<i32>(m_pShownGroups[g].m_nGroup));
    for (u32 i = 0; group && i < group->m_nMemberCount; ++i) {
      const GroupMember& member = group->m_pMembers[i];
      CObjectsBase* object = ObjectAt(static_cast<i32>(member.m_nObject));
      if (!object || member.m_nElement >= object->m_nElementCount) return ERR_FAILED;
      if (object->UpdateElementBounds(member.m_nElement) < 0) return ERR_FAILED;
      // Items of other objects have no counted picture, so for them refreshing the bounds is
      // enough.
      if (object != LabelsObject() || member.m_nElement >= m_nLabelElementCount || !m_pImageOfElement) continue;
      const i32 image = m_pImageOfElement[member.m_nElement];
      if (image < 0 || static_cast<u32>(image) >= m_nImageCount) continue;
      if (UseLabelImage(member.m_nElement, static_cast<u32>(image), m_pImages[image].m_pTexture) < 0) return ERR_FAILED;
    }
  }
  return 0;
}

i32 CPopupManager::UseLabelImage(u32 element, u32 image, C3DTexture* texture) {
  // Every use sets the countdown back to its full value, so a picture that keeps being shown never
  // reaches 0.
  m_pImageCountdown[element] = kImageSections;
  ++m_pImages[image].m_nUsers;
  if (!texture || texture->HasImage() || !texture->m_szName) return 0;
  CSeekwellWorld* world = GameWorld(m_pSharedInfos);
  const u8 mode = world ? ResourceModeTextures(world->m_nAppFlags) : 0;
  // The texture shift is a shared setting read during loading. It is put back to 0 before the
  // result is examined, so a failed load does not leave it active for the textures that follow.
  m_pSharedInfos->m_nTextureShift = m_pSharedInfos->m_pSharedInfosEx->m_nScreenTextureShift;
  const i32 loaded = AutoLoadTexture(mode, texture, texture->m_szName, m_pSharedInfos);
  m_pSharedInfos->m_nTextureShift = 0;
  return loaded < 0 ? ERR_FAILED : 0;
}

void CPopupManager::FreeLabelImages() {
  UTILS_FREE(m_pImageCountdown);
  UTILS_FREE(m_pImageOfElement);
  UTILS_FREE(m_pImages);
  m_pImageCountdown = nullptr;
  m_pImageOfElement = nullptr;
  m_pImages = nullptr;
  // The counts must fall to 0 with the arrays, since the other methods test them before indexing.
  m_nImageCount = m_nLabelElementCount = 0;
}

i32 CPopupManager::IndexLabelImages() {
  FreeLabelImages();
  CObjectsBase* labels = LabelsObject();
  if (!labels || !labels->m_pMesh || !labels->m_pElements) return 0;
  const u32 count = labels->m_nElementCount;
  if (count == 0) return 0;
  m_pImageCountdown = static_cast<u8*>(UTILS_CALLOC(count, 1));
  m_pImageOfElement = static_cast<i32*>(UTILS_ALLOC(count * sizeof(i32)));
  // There can be no more distinct pictures than elements, so count records always suffice.
  m_pImages = static_cast<LabelImage*>(UTILS_CALLOC(count, sizeof(LabelImage)));
  // On failure the element count is still 0, so whatever was allocated is not indexed, and the
  // next FreeLabelImages returns it.
  if (!m_pImageCountdown || !m_pImageOfElement || !m_pImages) {
    m_pSharedInfos->m_nLastError = ERR_OUT_OF_MEMORY;
    return ERR_OUT_OF_MEMORY;
  }
  m_nLabelElementCount = count;
  // Elements whose entries name the same picture file share one record.
  std::vector<std::u16string> names;
  for (u32 i = 0; i < count; ++i) {
    m_pImageOfElement[i] = -1;
    C3DTexture* texture = labels->m_pMesh->GetEntryTexture(labels->GetElement(i)->m_nEntry, 0);
    if (!texture || !texture->m_szName || !texture->m_szName[0]) continue;
    u32 k = 0;
    while (k < names.size() && names[k] != texture->m_szName) ++k;
    // Names and records grow together, so k is the record number as well as the name's position.
    // Elements using files A, B, A get records 0, 1, 0, and m_nImageCount ends at 2.
    if (k == names.size()) {
      names.emplace_back(texture->m_szName);
      m_pImages[m_nImageCount++] = {texture, 0};
    }
    m_pImageOfElement[i] = static_cast<i32>(k);
  }
  return 0;
}
