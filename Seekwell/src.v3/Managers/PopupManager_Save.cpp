// CPopupManager: profile chunk 70000. The data holds the pointer flag and the command list;
// sub-chunk 70002 the narrator line, 70001 the text popup (texts written with their cuts put
// back, positions as character offsets), 70003 the message, 70004 the fade and the label
// groups. A chunk is read whole and checked before anything changes.
#include <cmath>
#include <new>
#include <vector>

#include "Managers/CommandList.h"
#include "Managers/Groups.h"
#include "Managers/ManagerState.h"
#include "Managers/PopupManager.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "World/SeekwellWorld.h"

namespace {

// The result counts characters, not bytes, so a pointer five wide characters into the text gives 5
// whatever the size of wchar. A null on either side gives -1, which the readers take as no
// position.
i32 Offset(const wchar* base, const wchar* at) { return base && at ? static_cast<i32>(at - base) : -1; }

u32 SavedTextLength(const wchar* text) { return text ? static_cast<u32>(std::char_traits<wchar>::length(text)) : 0; }

// A NaN makes ordered comparisons false and can slip through a range test, so it is looked for
// explicitly. One NaN or infinity fails the whole list.
bool AllFinite(std::initializer_list<f32> values) {
  for (f32 v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// Owns the texts read until they are handed over.
struct Text {
  wchar* p = nullptr;
  Text() = default;
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  ~Text() { UTILS_FREE(p); }
  // Gives the string to the caller and forgets it, so that the destructor does not free a text the
  // manager now holds.
  wchar* Take() {
    wchar* t = p;
    p = nullptr;
    return t;
  }
};

// Everything the chunk holds, read before it replaces the manager's state.
struct SavedPopups {
  // The defaults are also what LoadState installs for a sub-chunk that is absent, since a missing
  // one is not an error: no texts, no pages, and positions and indices of -1.
  u8 pointerTaken = 0;
  Text narrator;
  u8 narratorRising = 1;
  f32 narratorValues[4] = {};  // fade, speed, hold, left
  i32 narratorIndex = -1;
  Text text;
  i32 section = -1, sectionEnd = -1;
  u16 sectionChar = 0;
  Text page;
  i32 reveal = -1;
  u16 revealChar = 0;
  u32 pageNumber = 0;
  std::vector<wchar*> pages;  // owned
  f32 textOffset[3] = {};
  f32 revealClock = 0.0f;
  i32 textIndex = -1;
  i32 owner = -1, item = -1;
  u32 messageState = POPUP_FADE_IN;
  f32 messageFade = 0.0f;
  Text message;
  f32 messageOffset[3] = {};
  i32 messageIndex = -1;
  u32 fadeState = POPUP_FADE_IN;
  f32 fade = 0.0f;
  i32 labelGroup = -1;
  std::vector<ShownLabelGroup> shown;
  // Frees the pages of a load that was refused. LoadState empties the list once the manager has
  // taken them over.
  ~SavedPopups() {
    for (wchar* p : pages) UTILS_FREE(p);
  }
};

// Reads in the order SaveState writes; the chain stops at the first failure. The four floats are
// written one by one but read back as a single run of four 4-byte values, so their order must stay
// the same on both sides.
bool ReadNarrator(CUtilsStreamChunk* c, SavedPopups* s) {
  return c->ReadStringW(&s->narrator.p, false) && ChunkGet(c, &s->narratorRising) && c->Read(s->narratorValues, 4, 4) &&
         ChunkGet(c, &s->narratorIndex) &&
         AllFinite({s->narratorValues[0], s->narratorValues[1], s->narratorValues[2], s->narratorValues[3]});
}

bool ReadSavedText(CUtilsStreamChunk* c, SavedPopups* s) {
  if (!c->ReadStringW(&s->text.p, false)) return false;
  const u32 textLength = SavedTextLength(s->text.p);
  if (s->text.p) {
    // SaveState writes the section offset twice, and the two copies must agree. These four fields
    // are in the chunk only when there is a text.
    i32 again = 0;
    if (!ChunkGet(c, &s->section) || !ChunkGet(c, &again) || !ChunkGet(c, &s->sectionEnd) ||
        !ChunkGet(c, &s->sectionChar))
      return false;
    // The section starts inside the text (or at its end); its separator follows it, is in the
    // text and is the character saved for it.
    if (again != s->section || s->section < -1 || s->section > static_cast<i32>(textLength)) return false;
    // For the text "ab|cd" with the section at 0, a separator offset of 2 with '|' saved for it
    // passes. An offset of 5 is refused, because that is the terminator and not a character of the
    // text. With -1 there is no separator to check.
    if (s->sectionEnd != -1 &&
        (s->section < 0 || s->sectionEnd < s->section || s->sectionEnd >= static_cast<i32>(textLength) ||
         s->text.p[s->sectionEnd] != s->sectionChar))
      return false;
  }
  if (!c->ReadStringW(&s->page.p, false)) return false;
  if (s->page.p) {
    if (!ChunkGet(c, &s->reveal) || !ChunkGet(c, &s->revealChar)) return false;
    const u32 pageLength = SavedTextLength(s->page.p);
    if (s->reveal < -1 || s->reveal > static_cast<i32>(pageLength)) return false;
    // The offset may equal the page length: in a page of 10 characters, 10 is the terminator, and
    // the character saved for it must then be 0. The range test above has to come first, as it
    // keeps this read inside the string.
    if (s->reveal >= 0 && s->page.p[s->reveal] != s->revealChar) return false;
  }
  u32 count = 0;
  // The count is not trusted until it is held against the chunk's size. The product is taken in 64
  // bits because a count of 0x40000000 times 4 would wrap to 0 in 32 bits and pass.
  if (!ChunkGet(c, &count) || !ChunkGet(c, &s->pageNumber)) return false;
  // Each page is at least a string record's length word.
  if (u64{count} * 4 > c->GetDataLength()) return false;
  // The current page must be one of the pages: with 3 pages, 0 to 2 pass. Without pages only 0 is
  // accepted.
  if (count ? s->pageNumber >= count : s->pageNumber != 0) return false;
  // Pages and the page on show come from the text, so they are refused without one.
  if (!s->text.p && (count || s->page.p)) return false;
  s->pages.reserve(count);
  for (u32 i = 0; i < count; ++i) {
    wchar* page = nullptr;
    if (!c->ReadStringW(&page, false)) return false;
    // The page joins the list before the null test, so that everything read so far has one owner
    // on each way out.
    s->pages.push_back(page);
    if (!page) return false;
  }
  return c->Read(s->textOffset, 4, 3) && ChunkGet(c, &s->revealClock) && ChunkGet(c, &s->textIndex) &&
         AllFinite({s->textOffset[0], s->textOffset[1], s->textOffset[2], s->revealClock});
}

// The reads come first in the chain and the checks after them, so that no check sees a value not
// yet read. An item needs an owner: owner 3 with item -1 passes, owner -1 with item 2 does not.
// Whether the indices exist in the world is left to LoadState.
bool ReadMessage(CUtilsStreamChunk* c, SavedPopups* s) {
  return ChunkGet(c, &s->owner) && ChunkGet(c, &s->item) && ChunkGet(c, &s->messageState) &&
         ChunkGet(c, &s->messageFade) && c->ReadStringW(&s->message.p, false) && c->Read(s->messageOffset, 4, 3) &&
         ChunkGet(c, &s->messageIndex) && s->messageState <= POPUP_FADE_GONE && s->owner >= -1 && s->item >= -1 &&
         (s->owner != -1 || s->item == -1) &&
         AllFinite({s->messageFade, s->messageOffset[0], s->messageOffset[1], s->messageOffset[2]});
}

bool ReadGroups(CUtilsStreamChunk* c, SavedPopups* s) {
  u32 count = 0;
  if (!ChunkGet(c, &s->fadeState) || !ChunkGet(c, &s->fade) || !ChunkGet(c, &s->labelGroup) || !ChunkGet(c, &count))
    return false;
  if (s->fadeState > POPUP_FADE_GONE || !AllFinite({s->fade}) || s->labelGroup < -1) return false;
  // An entry takes five bytes, the group number and the flag. A count of 1000 therefore needs a
  // chunk of at least 5000 bytes, which bounds the resize below.
  if (u64{count} * 5 > c->GetDataLength()) return false;
  s->shown.resize(count);
  for (ShownLabelGroup& group : s->shown) {
    if (!ChunkGet(c, &group.m_nGroup) || !ChunkGet(c, &group.m_bEmphasised)) return false;
  }
  return true;
}

}  // namespace

i32 CPopupManager::SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (!tree || !chunk || !m_pCommands) return ERR_FAILED;
  // The flag and the command list go into the chunk itself, in this order, because LoadState reads
  // them before it walks the sub-chunks. Those are told apart by id, so their order among
  // themselves is free.
  if (!ChunkPut(chunk, m_bPointerTaken) || m_pCommands->SaveState(tree, chunk) < 0) return ERR_FAILED;
  CUtilsStreamChunk* c = tree->CreateChunk(POPUP_NARRATOR_CHUNK, chunk);
  if (!c || !c->WriteStringW(m_szNarrator, false) || !ChunkPut(c, m_bNarratorRising) || !ChunkPut(c, m_fNarratorFade) ||
      !ChunkPut(c, m_fNarratorSpeed) || !ChunkPut(c, m_fNarratorHold) || !ChunkPut(c, m_fNarratorLeft) ||
      !ChunkPut(c, m_nNarratorIndex))
    return ERR_FAILED;

  if (!(c = tree->CreateChunk(POPUP_TEXT_CHUNK, chunk))) return ERR_FAILED;
  // The texts are written whole: the cuts are put back for the write and made again after.
  const bool sectionCut = m_pSectionEnd && *m_pSectionEnd == 0;
  RestoreSectionEnd();
  bool ok = c->WriteStringW(m_szText, false);
  if (ok && m_szText) {
    const i32 section = Offset(m_szText, m_pSection);
    ok = ChunkPut(c, section) && ChunkPut(c, section) && ChunkPut(c, Offset(m_szText, m_pSectionEnd)) &&
         ChunkPut(c, static_cast<u16>(m_cSectionEnd));
  }
  // The cut is made again before the result is looked at, so a failed write does not leave the
  // live text changed. It is made only if it was there before.
  if (sectionCut) *m_pSectionEnd = 0;
  if (!ok) return ERR_FAILED;
  RestoreReveal();
  // A null page is written as a null string with no reveal fields after it; ReadSavedText skips
  // them on the same condition.
  ok = c->WriteStringW(m_szPage, false) &&
       (!m_szPage || (ChunkPut(c, Offset(m_szPage, m_pReveal)) && ChunkPut(c, static_cast<u16>(m_cReveal))));
  if (m_pReveal) *m_pReveal = 0;
  if (!ok || !ChunkPut(c, m_nPageCount) || !ChunkPut(c, m_nPage)) return ERR_FAILED;
  for (u32 i = 0; i < m_nPageCount; ++i) {
    if (!c->WriteStringW(m_ppPages[i], false)) return ERR_FAILED;
  }
  if (!c->Write(m_vTextOffset, 4, 3) || !ChunkPut(c, m_fRevealClock) || !ChunkPut(c, m_nTextIndex)) return ERR_FAILED;

  if (!(c = tree->CreateChunk(POPUP_MESSAGE_CHUNK, chunk))) return ERR_FAILED;
  if (!ChunkPut(c, m_nMessageOwner) || !ChunkPut(c, m_nMessageItem) || !ChunkPut(c, m_nMessageState) ||
      !ChunkPut(c, m_fMessageFade) || !c->WriteStringW(m_szMessage, false) || !c->Write(m_vMessageOffset, 4, 3) ||
      !ChunkPut(c, m_nMessageIndex))
    return ERR_FAILED;

  if (!(c = tree->CreateChunk(POPUP_GROUPS_CHUNK, chunk))) return ERR_FAILED;
  // The number of groups precedes the entries, because ReadGroups sizes its list from it.
  if (!ChunkPut(c, m_nFadeState) || !ChunkPut(c, m_fFade) || !ChunkPut(c, m_nLabelGroup) ||
      !ChunkPut(c, m_nShownGroupCount))
    return ERR_FAILED;
  for (u32 i = 0; i < m_nShownGroupCount; ++i) {
    if (!ChunkPut(c, m_pShownGroups[i].m_nGroup) || !ChunkPut(c, m_pShownGroups[i].m_bEmphasised)) return ERR_FAILED;
  }
  return 0;
}

// Works in three stages: read everything into a local SavedPopups and a new command list, check
// and allocate, then swap. All returns with an error lie before the swap, so a new check or
// allocation belongs above it too.
i32 CPopupManager::LoadState(CUtilsStreamChunk* chunk) {
  if (!chunk) return ERR_FAILED;
  SavedPopups s;
  if (!ChunkGet(chunk, &s.pointerTaken)) return ERR_FAILED;
  auto* commands = new (std::nothrow) CCommandList(m_pSharedInfos);
  if (!commands) {
    if (m_pSharedInfos) m_pSharedInfos->m_nLastError = ERR_OUT_OF_MEMORY;
    return ERR_OUT_OF_MEMORY;
  }
  // Releases and deletes the new list on the early returns below. Once the manager takes the list,
  // the pointer here is cleared and the destructor does nothing.
  struct ListOwner {
    CCommandList* list;
    ~ListOwner() {
      if (list) {
        list->Release();
        delete list;
      }
    }
  } pending{commands};
  if (const i32 r = commands->LoadState(chunk); r < 0) return r;
  bool seen[4] = {};
  // Ids outside the four known ones are skipped. The flags are indexed from the lowest id, so
  // 70003 uses entry 2.
  for (CUtilsStreamChunk* c = chunk->ReadFirstChild(); c; c = chunk->ReadNextChild()) {
    const u32 id = c->GetId();
    if (id < POPUP_TEXT_CHUNK || id > POPUP_GROUPS_CHUNK) continue;
    // A sub-chunk twice is a damaged chunk.
    if (seen[id - POPUP_TEXT_CHUNK]) return ERR_FAILED;
    seen[id - POPUP_TEXT_CHUNK] = true;
    bool ok = false;
    switch (id) {
      case POPUP_TEXT_CHUNK: ok = ReadSavedText(c, &s); break;
      case POPUP_NARRATOR_CHUNK: ok = ReadNarrator(c, &s); break;
      case POPUP_MESSAGE_CHUNK: ok = ReadMessage(c, &s); break;
      default: ok = ReadGroups(c, &s); break;
    }
    if (!ok) return ERR_FAILED;
  }
  // Indices into the world's tables are checked where the world can tell.
  CSeekwellWorld* world = m_pSharedInfos ? dynamic_cast<CSeekwellWorld*>(m_pSharedInfos->m_pWorld) : nullptr;
  CObjectsManager* objects = world ? world->m_pObjectsManager : nullptr;
  // Without a world these checks are skipped and the indices are taken as read. ReadMessage has
  // already refused values below -1, so after the test for -1 the casts to unsigned cannot turn a
  // negative into a large index.
  if (objects && s.owner != -1) {
    CObjectsBase* owner =
        static_cast<u32>(s.owner) < objects->m_nObjectCount ? objects->GetObject(static_cast<u32>(s.owner)) : nullptr;
    if (!owner || (s.item != -1 && static_cast<u32>(s.item) >= owner->m_nElementCount)) return ERR_FAILED;
  }
  // The label group may be -1 for none, but a shown group has to exist: with 8 groups, 7 passes
  // and 8 is refused.
  if (CLabels* labels = world ? world->m_pLabels : nullptr) {
    if (s.labelGroup != -1 && static_cast<u32>(s.labelGroup) >= labels->m_nGroupCount) return ERR_FAILED;
    for (const ShownLabelGroup& group : s.shown) {
      if (group.m_nGroup >= labels->m_nGroupCount) return ERR_FAILED;
    }
  }
  // Both arrays are allocated before the old state is dropped, so running out of memory leaves the
  // manager as it was. An empty list gives null and is no failure.
  auto* shown =
      s.shown.empty()
          ? nullptr
          : static_cast<ShownLabelGroup*>(UTILS_ALLOC(static_cast<u32>(s.shown.size() * sizeof(ShownLabelGroup))));
  auto** pages =
      s.pages.empty() ? nullptr : static_cast<wchar**>(UTILS_ALLOC(static_cast<u32>(s.pages.size() * sizeof(wchar*))));
  if ((!s.shown.empty() && !shown) || (!s.pages.empty() && !pages)) {
    UTILS_FREE(shown);
    UTILS_FREE(pages);
    if (m_pSharedInfos) m_pSharedInfos->m_nLastError = ERR_OUT_OF_MEMORY;
    return ERR_OUT_OF_MEMORY;
  }

  // Accepted: the state read replaces the current one. The handles waiting now belong to the
  // state replaced and are dropped with it (the command manager was restored from the same save).
  DiscardText();
  ClearLabelGroups();
  StopNarrator();
  UTILS_FREE(m_szMessage);
  m_szMessageDetail.clear();
  if (m_pCommands) {
    m_pCommands->Release();
    delete m_pCommands;
  }
  m_pCommands = pending.list;
  pending.list = nullptr;

  m_bPointerTaken = s.pointerTaken;
  m_szNarrator = s.narrator.Take();
  m_bNarratorRising = s.narratorRising;
  m_fNarratorFade = s.narratorValues[0], m_fNarratorSpeed = s.narratorValues[1];
  m_fNarratorHold = s.narratorValues[2], m_fNarratorLeft = s.narratorValues[3];
  m_nNarratorIndex = s.narratorIndex;

  m_szText = s.text.Take();
  // The offsets become pointers into the string just taken over, so the text must be assigned
  // first.
  m_pSection = m_szText && s.section >= 0 ? m_szText + s.section : nullptr;
  m_pSectionEnd = m_szText && s.sectionEnd >= 0 ? m_szText + s.sectionEnd : nullptr;
  m_cSectionEnd = s.sectionChar;
  m_szPage = s.page.Take();
  // The page hides again what was hidden when it was saved.
  m_pReveal = m_szPage && s.reveal >= 0 ? m_szPage + s.reveal : nullptr;
  m_cReveal = s.revealChar;
  if (m_pReveal) *m_pReveal = 0;
  m_nPageCount = static_cast<u32>(s.pages.size());
  for (u32 i = 0; i < m_nPageCount; ++i) pages[i] = s.pages[i];
  // The strings now belong to the manager's array. Without this the destructor of the local state
  // would free them a second time.
  s.pages.clear();
  m_ppPages = pages;
  m_nPage = s.pageNumber;
  for (u32 i = 0; i < 3; ++i) m_vTextOffset[i] = s.textOffset[i];
  m_fRevealClock = s.revealClock;
  m_nTextIndex = s.textIndex;

  m_nMessageOwner = s.owner;
  m_nMessageItem = s.item;
  m_nMessageState = s.messageState;
  m_fMessageFade = s.messageFade;
  m_szMessage = s.message.Take();
  for (u32 i = 0; i < 3; ++i) m_vMessageOffset[i] = s.messageOffset[i];
  m_nMessageIndex = s.messageIndex;

  m_nFadeState = s.fadeState;
  m_fFade = s.fade;
  m_nLabelGroup = s.labelGroup;
  m_nShownGroupCount = static_cast<u32>(s.shown.size());
  for (u32 i = 0; i < m_nShownGroupCount; ++i) shown[i] = s.shown[i];
  m_pShownGroups = shown;
  return 0;
}
