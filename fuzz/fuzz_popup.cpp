// Fuzz target: the popup manager. An input whose first byte is even is a popup text (the rest
// as UTF-16): it is opened, advanced, paged back, revealed, resized and saved mid-way on a
// headless world with a monospace font, a label group and the popups and labels interfaces.
// An odd first byte makes the rest a chunk file whose first chunk is read as chunk 70000.
// Whatever loads must save, load into a fresh world and save again to the same bytes, and run
// a few frames inside its texts.
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzGameWorld.h"
#include "FuzzSeed.h"
#include "Interfaces/ObjectsInterfacePopups.h"
#include "Managers/CommandList.h"
#include "Managers/ExtraTextManager.h"
#include "Managers/Groups.h"
#include "Managers/PopupManager.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "Orvane3D_ToolBox/StringsRaw.h"
#include "OrvaneUtils/ResultCodes.h"

namespace {

constexpr size_t kMaxText = 8192;

class Texts : public CExtraTextManager {
 public:
  explicit Texts(CSharedInfos* s) : CExtraTextManager(s) { m_nExtraTextBase = 2; }
  i32 FindText(const char*) override { return 0; }
};

class FuzzObject : public CObjectsBase {
 public:
  FuzzObject(CSharedInfos* s, u32 index, u32 type) : CObjectsBase(s, index, 0) { m_nType = type; }
};

struct World : fuzz::GameWorld {
  C3DMath math;
  C3DEngineNULL* engine = nullptr;
  CLumenFont* font = nullptr;
  CStringsManager strings{shared};
  Texts texts{shared};
  CLabels labels{shared};
  char groupName[9] = "pictures";
  GroupMember members[2] = {{0, nullptr, 2, 0}, {0, nullptr, 2, 1}};
  LabelGroup group{groupName, members, 2, 0, 0};
  CPopupManager popups{shared};

  World() : GameWorld(3) {
    world.m_p3DMath = shared->m_p3DMath = &math;
    shared->m_nVirtualWidth = 160;
    shared->m_nVirtualHeight = 60;
    engine = new C3DEngineNULL(shared);
    world.m_p3DEngine = engine;
    engine->Load(nullptr);
    font = new CLumenFont(shared);
    if (font->Init(FONT_TYPE_GLYPH, FONT_KIND_SCREEN, 1024) != 0) __builtin_trap();
    *font->m_pSheetInfo = GlyphSheetInfo{32, 1024.0f, 256.0f};
    for (u16 c = 32; c < 288; ++c) {
      const GlyphRect rect{0.0f, 0.0f, (8.0f + c % 40) / 1024.0f, 0.125f};
      font->SetGlyph(c, &rect);
    }
    world.m_pFont = font;
    world.m_pStringsManager = &strings;
    strings.m_pStrings = new CStringsRaw(shared);
    strings.m_pStrings->Append(u"item", -1);
    strings.m_pStrings->Append(u"label|prefix", -1);
    world.m_pExtraTextManager = &texts;
    labels.m_pGroups = &group;
    labels.m_nGroupCount = 1;
    world.m_pLabels = &labels;
    world.m_pPopupManager = &popups;
    CSharedInfosEx* ex = shared->m_pSharedInfosEx;
    ex->m_fTextScale = 1.0f;
    ex->m_fonts.fPopupTextSizeBorder = 0.9f;
    ex->m_fonts.popupSize = ex->m_fonts.messageSize = ex->m_fonts.narratorSize = {10.0f, 10.0f};
    Place(new FuzzObject(shared, 0, 513), 3);
    auto* interface = new CObjectsInterfacePopups(shared, 1, 0);
    Place(interface, 4);
    interface->m_nBackground = 0, interface->m_nPrevButton = 1, interface->m_nNextButton = 2, interface->m_nItemRef = 3;
    interface->GetElement(3)->m_rcDesign[2] = 120.0f;
    interface->GetElement(3)->m_nTextAlign = 4;
    CObjectsBase* labelsObject = new FuzzObject(shared, 2, 258);
    Place(labelsObject, 2);
    labelsObject->GetElement(0)->m_rcDesign[2] = 70.0f;
    labelsObject->GetElement(0)->m_rcDesign[3] = 25.0f;
    labelsObject->GetElement(0)->m_nTextAlign = 2;
    labelsObject->GetElement(0)->m_nId = 1;
    objects.m_nPopupsObject = 1;
    objects.m_nLabelsObject = 2;
    objects.m_pCurrentLevel = objects.m_ppObjects[0];
    if (popups.Load() != 0) __builtin_trap();
  }
  ~World() {
    popups.Release();
    world.m_pPopupManager = nullptr;
    world.m_pLabels = nullptr;
    labels.m_pGroups = nullptr;
    labels.m_nGroupCount = 0;
    world.m_pExtraTextManager = nullptr;
    world.m_pStringsManager = nullptr;
    world.m_pFont = nullptr;
    font->Release();
    delete font;
    Detach();
    engine->Release();
    delete engine;
    world.m_p3DEngine = nullptr;
    world.m_p3DMath = nullptr;
  }

  void Frame(u32 i) {
    shared->m_abKeyUp[20] = i % 4 == 3;  // Space, by its internal key code
    shared->m_abKeyUp[1] = i == 40;      // Escape
    popups.Update();
    popups.Draw();
    popups.DrawOverObject(0);
    shared->m_abKeyUp[0x20] = shared->m_abKeyUp[0x1B] = 0;
  }
};

// The visible page stays inside its own text: the reveal cut and the pages agree.
void CheckTexts(const CPopupManager& p) {
  if (p.m_pReveal && p.m_szPage && *p.m_pReveal != 0) __builtin_trap();
  if (p.m_nPageCount ? p.m_nPage >= p.m_nPageCount : p.m_nPage != 0) __builtin_trap();
}

std::vector<u8> Saved(CPopupManager& popups) { return FuzzChunk::SavedState(POPUP_MANAGER_CHUNK, popups).Data(); }

// What loads saves, loads into a fresh world and saves again to the same bytes.
void RoundTrip(World& w) {
  FuzzChunk first = FuzzChunk::SavedState(POPUP_MANAGER_CHUNK, w.popups);
  World again;
  if (again.popups.LoadState(first.chunk) != 0) __builtin_trap();
  if (Saved(again.popups) != first.Data()) __builtin_trap();
  for (u32 i = 0; i < 6; ++i) {
    again.Frame(i);
    CheckTexts(again.popups);
  }
}

void RunText(const u8* data, size_t size) {
  std::u16string text;
  for (size_t i = 0; i + 1 < size && text.size() < kMaxText; i += 2) {
    const wchar c = static_cast<wchar>(data[i] | (data[i + 1] << 8));
    if (c) text += c;
  }
  World w;
  const u32 number = static_cast<u32>(w.strings.m_pStrings->Append(text.c_str(), -1)) - 2;
  w.popups.ShowPopupText(number);
  w.popups.ShowPopupMessage(0, "any", "item");
  for (u32 i = 0; i < 48; ++i) {
    w.Frame(i);
    CheckTexts(w.popups);
    if (i % 7 == 5) w.popups.PreviousPage();
    if (i == 20) w.popups.Resize();
    if (i == 9) RoundTrip(w);
  }
}

void RunChunk(const u8* data, size_t size) {
  auto bytes = std::make_unique<u8[]>(size);
  std::memcpy(bytes.get(), data, size);
  CUtilsStreamStatic in(UTILS_STREAM_READ, bytes.get(), static_cast<u32>(size), nullptr);
  if (in.Open() != ERR_OK) return;
  CUtilsStreamChunkTree tree(&in, nullptr);
  CUtilsStreamChunk* chunk = tree.ReadFirst();
  if (!chunk) return;
  World w;
  if (w.popups.LoadState(chunk) != 0) return;
  RoundTrip(w);
  for (u32 i = 0; i < 12; ++i) {
    w.Frame(i);
    CheckTexts(w.popups);
    if (i == 4) w.popups.PreviousPage();
  }
  w.popups.Resize();
}

// A popup in the middle of its reveal, with a message and a narrator line, as a chunk file.
std::vector<u8> Seed() {
  World w;
  const char16_t text[] = u"\\L=pictures,A=x\\First  page of a long text with words|and breaks#\\narrator\\no#last";
  w.popups.ShowPopupText(static_cast<u32>(w.strings.m_pStrings->Append(text, -1)) - 2);
  w.popups.ShowPopupMessage(0, "any", "item");
  for (u32 i = 0; i < 3; ++i) w.Frame(0);
  FuzzChunk saved = FuzzChunk::SavedState(POPUP_MANAGER_CHUNK, w.popups);
  std::vector<u8> file = {1};
  file.insert(file.end(), saved.stream.GetBlock(), saved.stream.GetBlock() + saved.stream.GetSize());
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WriteSeed(Seed());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  if (data[0] & 1) {
    RunChunk(data + 1, size - 1);
  } else {
    RunText(data + 1, size - 1);
  }
  return 0;
}
