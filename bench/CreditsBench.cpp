// The main menu's credits: building them from a main credits file of 4,000 characters (the
// information lines appended, the text laid out in the popup's 600 x 400 area) with DejaVu
// Sans at the credits size, through the headless renderer.
#include <benchmark/benchmark.h>

#include <string>

#include "Interfaces/ObjectsInterfaceMenu.h"
#include "Interfaces/ObjectsInterfacePopups.h"
#include "Objects/ExtraDimTextString.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "SeekData/Bytes.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"
#include "BenchFontWorld.h"

namespace {


// Lines of words of 2 to 9 letters, a line break about every 40 characters.
std::u16string CreditsText(size_t length) {
  std::u16string text;
  for (u32 i = 0; text.size() < length; ++i) {
    for (u32 k = 0; k < 2 + (i * 7) % 8 && text.size() < length; ++k) text += static_cast<wchar>(u'a' + (i + k) % 26);
    if (text.size() < length) text += i % 6 == 5 ? u'\n' : u' ';
  }
  return text;
}

// Serves the main credits file from memory; the extra file is missing.
class BenchMenu : public CObjectsInterfaceMenu {
 public:
  BenchMenu(CSharedInfos* s, u32 index) : CObjectsInterfaceMenu(s, index, 0) {}
  i32 OnLoadCreditsTextEx(const wchar* path, wchar* buffer, ResPacker*) override {
    for (u32 i = 0; i <= CREDITS_TEXT_MAX; ++i) buffer[i] = 0;
    if (std::u16string(path).find(u"credits_main") == std::u16string::npos) return ERR_FAILED;
    for (size_t i = 0; i < text.size(); ++i) buffer[i] = text[i];
    return 0;
  }
  std::u16string text = CreditsText(4000);
};

struct CreditsBenchWorld : BenchFontWorld {
  CObjectsManager objects{s};
  BenchMenu* menu;

  CreditsBenchWorld() {
    world.m_pObjectsManager = &objects;
    CSharedInfosEx* ex = s->m_pSharedInfosEx;
    ex->m_fTextScale = ex->m_fScaleX = ex->m_fScaleY = 1.0f;
    ex->m_fonts.menuCreditsSize = {24.0f, 30.0f};
    objects.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(2, sizeof(void*)));
    objects.m_nObjectCount = 2;
    menu = new BenchMenu(s, 0);
    objects.m_ppObjects[0] = menu;
    menu->m_nPopupObject = 1;
    auto* popup = new CObjectsInterfacePopups(s, 1, 0);
    objects.m_ppObjects[1] = popup;
    popup->m_pElements = popup->AllocElements(1);
    popup->m_nElementCount = 1;
    CObjectsBase::InitElementRecord(popup->GetElement(0));
    ElementInfo* area = popup->GetElement(0);
    area->m_rcDesign[0] = 212.0f, area->m_rcDesign[1] = 184.0f, area->m_rcDesign[2] = 812.0f, area->m_rcDesign[3] = 584.0f;
    popup->m_nItemRef = 0;
  }
  ~CreditsBenchWorld() {
    objects.Release();
    world.m_pObjectsManager = nullptr;
  }
};

void BM_CreditsLayout4000(benchmark::State& state) {
  CreditsBenchWorld w;
  if (!w.fontLoaded) state.SkipWithError("DejaVu Sans did not load");
  for (auto _ : state) {
    if (w.menu->LoadCreditsText(0) != 0) state.SkipWithError("the credits did not build");
    benchmark::DoNotOptimize(w.menu->m_vCreditsExtent[1]);
  }
  state.counters["characters"] = 4000;
  state.counters["height"] = w.menu->m_vCreditsExtent[1];
}
BENCHMARK(BM_CreditsLayout4000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
