// The overlays of one frame, update and draw together on the headless engine: the cursor
// (animated, following a moving pointer, asked for by name as a hover re-check does), two touch
// rings fading and the bars beside the design screen. The sheet and ring pictures are not
// loaded: the cost measured is the overlays' own work and their draws.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchObjectWorld.h"
#include "Objects/Borders.h"
#include "Objects/Cursors.h"
#include "Objects/TouchScreen.h"
#include "Orvane3D_NULL/3DDeviceNULL.h"
#include "OrvaneUtils/UtilsParameters.h"

namespace {

// The sample's cursor table: four cursors of two cells each on a 4 x 2 sheet.
const std::string kParameters =
    "[CURSORS]\nCURSORS_TEXTURE_DIV_X = 4\nCURSORS_TEXTURE_DIV_Y = 2\nCURSORS_COUNT = 4\n"
    "CURSOR_1_NAME = arrow\nCURSOR_1_START = 1\nCURSOR_1_STOP = 2\nCURSOR_1_TIME = 1.6\n"
    "CURSOR_2_NAME = clickable\nCURSOR_2_START = 3\nCURSOR_2_STOP = 4\nCURSOR_2_TIME = 0.8\n"
    "CURSOR_3_NAME = draggable\nCURSOR_3_START = 5\nCURSOR_3_STOP = 6\n"
    "CURSOR_4_NAME = droppable\nCURSOR_4_START = 7\nCURSOR_4_STOP = 8\n";

void BM_OverlaysFrame(benchmark::State& state) {
  BenchHeadless world;
  CSharedInfos* s = world.Shared();
  world.Ex()->m_fDefaultAppWidth = 1024.0f;
  world.Ex()->m_fDefaultAppHeight = 768.0f;
  CUtilsParametersStatic app(reinterpret_cast<const u8*>(kParameters.data()), static_cast<u32>(kParameters.size()), 0);
  s->m_pParametersApp = &app;
  CBorders borders(s);
  CTouchScreen touch(s);
  CCursors cursors(s);
  if (borders.Load() < 0 || touch.Load(24.0f, 0xFFFFFF00, u"TOUCH_SCREEN", u"TOUCH_TEXTURE_FILE_NAME") < 0 ||
      cursors.Load() < 0 || cursors.m_nCount != 4)
    state.SkipWithError("the overlays did not load");
  DeviceBlockNULL* device = DeviceNULL(s);
  u32 frame = 0;
  for (auto _ : state) {
    // The headless device records every draw; a frame's record is kept, not the run's.
    if (device) device->drawLog.clear();
    s->m_fMouseX = static_cast<f32>(frame % 1024);
    s->m_fMouseY = static_cast<f32>(frame % 768);
    // A ring every seven frames, the two points in turn, so that both keep fading; a re-check
    // every three frames.
    if (frame % 7 == 0) touch.AddTouchPoint(s->m_fMouseX, s->m_fMouseY, static_cast<u8>(frame / 7 % 2));
    if (frame % 3 == 0) cursors.SetCursor(frame % 2 ? u"clickable" : nullptr);
    borders.Update();
    touch.Update();
    cursors.Update();
    borders.Draw();
    touch.Draw();
    cursors.Draw();
    ++frame;
  }
  if (device) state.counters["draws"] = static_cast<double>(device->drawLog.size());
  s->m_pParametersApp = nullptr;
}
BENCHMARK(BM_OverlaysFrame)->Unit(benchmark::kMicrosecond);

// The tutorial bubble's frame (its timing and its draw over its target) needs the objects of a
// game world: bench/TutoBench.cpp measures it.

}  // namespace

BENCHMARK_MAIN();
