// The items-list toolbar: laying a 60-item list out in its box (a 3 x 4 grid), on one page and
// on as many pages as it needs, through the headless renderer's world.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchObjectWorld.h"
#include "Interfaces/ObjectsInterfaceToolbarItemsList.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

class LayoutWorld : public BenchHeadless {
 public:
  LayoutWorld() {
    Ex()->m_xfFit[2] = Ex()->m_xfFit[3] = 1.0f;
    Ex()->m_fTextScale = 1.0f;
    Ex()->m_fonts.toolbarSize = {10.0f, 20.0f};
    m_list = std::make_unique<CObjectsInterfaceToolbarItemsList>(Shared(), 0, 0);
    m_list->Load();
    m_list->m_pElements = m_list->AllocElements(1);
    m_list->m_nElementCount = 1;
    m_list->InitElement(0);
    // The box: 400 x 60 at (400, 700), no hit rectangle.
    ElementInfo* box = m_list->GetElement(0);
    box->m_nHitRect = box->m_nParent = -1;
    box->m_pPositions = static_cast<ConstructPosition*>(UTILS_CALLOC(1, sizeof(ConstructPosition)));
    box->m_nPositionCount = 1;
    box->m_pPositions[0] = {400.0f, 700.0f, 0.0f, nullptr};
    box->m_rcDesign[0] = -200.0f, box->m_rcDesign[1] = -30.0f, box->m_rcDesign[2] = 200.0f, box->m_rcDesign[3] = 30.0f;
    m_list->m_nBoundingBox = 0;
  }
  ~LayoutWorld() {
    m_list->Release();
    m_list.reset();
  }
  CObjectsInterfaceToolbarItemsList* List() { return m_list.get(); }

 private:
  std::unique_ptr<CObjectsInterfaceToolbarItemsList> m_list;
};

void LayoutSixtyItems(benchmark::State& state) {
  LayoutWorld world;
  ToolbarItemsListRecord record;
  record.m_nOptions = state.range(0) ? static_cast<u32>(LIST_MULTI_PAGE) : 0u;
  record.m_entries.resize(60);
  for (auto _ : state) {
    const i32 result = world.List()->LayoutPages(&record);
    benchmark::DoNotOptimize(result);
  }
  state.counters["pages"] = static_cast<double>(record.m_pages.size());
}
BENCHMARK(LayoutSixtyItems)->Arg(0)->Arg(1)->ArgName("multi_page");

}  // namespace

BENCHMARK_MAIN();
