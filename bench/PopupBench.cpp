// The popup manager: laying out a 4,000-character popup text of five sections into pages (each
// section is cut when it is entered), and one frame of a popup revealing its text (update and
// draw, through the headless renderer), with DejaVu Sans at the popup size.
#include <benchmark/benchmark.h>

#include <string>

#include "Interfaces/ObjectsInterfacePopups.h"
#include "Managers/ExtraTextManager.h"
#include "Managers/Groups.h"
#include "Managers/PopupManager.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "Orvane3D_ToolBox/StringsRaw.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "SeekData/Bytes.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"
#include "BenchFontWorld.h"

namespace {


class BenchObject : public CObjectsBase {
 public:
  // The base constructor is not given the type, so it is set once the base is built.
  BenchObject(CSharedInfos* s, u32 index, u32 type) : CObjectsBase(s, index, 0) { m_nType = type; }
};

class Texts : public CExtraTextManager {
 public:
  // The base of 2 matches the two "item" strings appended ahead of the popup text in
  // PopupBenchWorld.
  explicit Texts(CSharedInfos* s) : CExtraTextManager(s) { m_nExtraTextBase = 2; }
};

// Words of 2 to 9 letters, a label group at the head of the first section, five sections.
std::u16string PopupText(size_t length, u32 sections) {
  std::u16string text = u"\\L=pictures\\";
  // With 4,000 characters and five sections, each gets 800.
  const size_t perSection = length / sections;
  for (u32 s = 0; s < sections; ++s) {
    if (s) text += u'#';
    // Measured from the current size, so the 12 characters of the label group and each '#' come on
    // top of the section's share.
    const size_t end = text.size() + perSection;
    for (u32 i = 0; text.size() < end; ++i) {
      // 7 and 8 share no factor, so each run of eight words has every length from 2 to 9 once,
      // starting 2, 9, 8, 7. The second size test cuts the last word so that a section ends
      // exactly at its share.
      for (u32 k = 0; k < 2 + (i * 7) % 8 && text.size() < end; ++k) text += static_cast<wchar>(u'a' + (i + k) % 26);
      if (text.size() < end) text += u' ';
    }
  }
  return text;
}

// The managers and data of one popup scene, held as members. They are built in declaration order,
// so name and member must stay above group, which points to them.
struct PopupBenchWorld : BenchFontWorld {
  CStringsManager strings{s};
  Texts texts{s};
  CLabels labels{s};
  char name[9] = "pictures";
  GroupMember member{0, nullptr, 2, 0};
  LabelGroup group{name, &member, 1, 0, 0xFFFFFFFFu};
  CObjectsManager objects{s};
  CPopupManager popups{s};
  u32 number = 0;

  PopupBenchWorld() {
    world.m_pStringsManager = &strings;
    strings.m_pStrings = new CStringsRaw(s);
    strings.m_pStrings->Append(u"item", -1);
    strings.m_pStrings->Append(u"item", -1);
    // ShowPopupText is given a number counted from the extra text base, hence the 2 taken off.
    number = static_cast<u32>(strings.m_pStrings->Append(PopupText(4000, 5).c_str(), -1)) - 2;
    world.m_pExtraTextManager = &texts;
    // The group is a member of this struct, not heap memory, so the destructor takes it back from
    // labels before labels is destroyed.
    labels.m_pGroups = &group;
    labels.m_nGroupCount = 1;
    world.m_pLabels = &labels;
    world.m_pObjectsManager = &objects;
    world.m_pPopupManager = &popups;
    CSharedInfosEx* ex = s->m_pSharedInfosEx;
    ex->m_fTextScale = 1.0f;
    ex->m_fonts.fPopupTextSizeBorder = 0.9f;
    ex->m_fonts.popupSize = {24.0f, 30.0f};
    ex->m_fonts.nPopupColor = 0xFF000000u;
    // The slots start null; Place fills each at its object's own index, so the indexes 0 to 2
    // given to the constructors must fit this count.
    objects.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(3, sizeof(void*)));
    objects.m_nObjectCount = 3;
    Place(new BenchObject(s, 0, 513), 1);
    auto* interface = new CObjectsInterfacePopups(s, 1, 0);
    Place(interface, 4);
    // These are item indexes within the popup object, which is why it is placed with four items.
    interface->m_nBackground = 0, interface->m_nPrevButton = 1, interface->m_nNextButton = 2, interface->m_nItemRef = 3;
    CObjectsBase* labelsObject = new BenchObject(s, 2, 258);
    Place(labelsObject, 1);
    // Set after Place, which allocates the element records and initialises them.
    labelsObject->GetElement(0)->m_rcDesign[2] = 600.0f;
    labelsObject->GetElement(0)->m_rcDesign[3] = 300.0f;
    objects.m_nPopupsObject = 1;
    objects.m_nLabelsObject = 2;
    objects.m_pCurrentLevel = objects.m_ppObjects[0];
    // Loaded last, once the managers, text sizes and objects are in place.
    popups.Load();
  }
  ~PopupBenchWorld() {
    // The popups are released first, while the strings, labels and objects are still there. The
    // world's pointers are then cleared because these members are destroyed before the base
    // struct.
    popups.Release();
    world.m_pPopupManager = nullptr;
    world.m_pLabels = nullptr;
    labels.m_pGroups = nullptr;
    labels.m_nGroupCount = 0;
    world.m_pExtraTextManager = nullptr;
    world.m_pStringsManager = nullptr;
    objects.Release();
    world.m_pObjectsManager = nullptr;
  }
  void Place(CObjectsBase* object, u32 items) {
    objects.m_ppObjects[object->m_nIndex] = object;
    // The records must be allocated before the loop below can initialise them through GetElement.
    object->m_pElements = object->AllocElements(items);
    object->m_nElementCount = items;
    for (u32 i = 0; i < items; ++i) CObjectsBase::InitElementRecord(object->GetElement(i));
  }
};

// Opening the text lays out its first section; each next section is laid out when entered.
void BM_PopupLayoutFiveSections(benchmark::State& state) {
  PopupBenchWorld w;
  if (!w.fontLoaded) state.SkipWithError("DejaVu Sans did not load");
  u32 pages = 0;
  for (auto _ : state) {
    w.popups.ShowPopupText(w.number);
    pages = w.popups.m_nPageCount;
    while (!w.popups.NextPage(w.popups.m_pSection, true)) {
      // Page 0 after a step means a new section was entered, so its pages are added once. With
      // sections of 3 and 2 pages, the count starts at 3, stays there through pages 1 and 2, and
      // becomes 5 on entering the second.
      if (w.popups.m_nPage == 0) pages += w.popups.m_nPageCount;
    }
    benchmark::DoNotOptimize(pages);
  }
  state.counters["pages"] = pages;
  state.counters["characters"] = 4000;
}
BENCHMARK(BM_PopupLayoutFiveSections)->Unit(benchmark::kMillisecond);

// One frame (update and draw) of the first page being revealed; the reveal restarts when it
// reaches the page's end.
void BM_PopupRevealFrame(benchmark::State& state) {
  PopupBenchWorld w;
  if (!w.fontLoaded) state.SkipWithError("DejaVu Sans did not load");
  w.popups.ShowPopupText(w.number);
  u32 pageLength = 0;
  // The loop runs at most once: it reads page 0 only if there is one, and otherwise the length
  // stays 0.
  for (u32 i = 0; i < w.popups.m_nPageCount && i < 1; ++i) pageLength = static_cast<u32>(std::char_traits<wchar>::length(w.popups.m_ppPages[0]));
  state.counters["first page characters"] = pageLength;
  for (auto _ : state) {
    // The reveal is over once m_pReveal is null. Showing the text again lays out its first
    // section, so the clock is stopped to keep that cost out of the frame time.
    if (!w.popups.m_pReveal) {
      state.PauseTiming();
      w.popups.ShowPopupText(w.number);
      state.ResumeTiming();
    }
    w.popups.Update();
    w.popups.Draw();
  }
}
BENCHMARK(BM_PopupRevealFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
