// Fonts: building a TrueType sheet, measuring and wrapping a paragraph, and the CPU cost of
// laying out and batching a frame's text through the headless renderer.
#include <benchmark/benchmark.h>

#include <string>

#include "Orvane3D_NULL/3DEngineNULL.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DWorld.h"
#include "Orvane3D_ToolBox/GlyphSheet.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "OrvaneUtils/SharedInfos.h"
#include "SeekData/Bytes.h"

namespace {

const char* kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Fixture for the two text benchmarks: the constructor does all the loading and font building, so
// declaring it before the timed loop keeps that cost out of the measurement.
struct FontWorld {
  CWorld world;
  C3DMath math;
  C3DEngineNULL* engine;
  CSharedInfos* s;
  CLumenFont* font;
  Bytes face;
  FontWorld() {
    s = world.m_pSharedInfos;
    world.m_p3DMath = s->m_p3DMath = &math;
    // Virtual and real sizes are equal, so scaling from one to the other is one to one.
    s->m_nVirtualWidth = s->m_nRealWidth = 1024;
    s->m_nVirtualHeight = s->m_nRealHeight = 768;
    engine = new C3DEngineNULL(s);
    world.m_p3DEngine = engine;
    engine->Load(nullptr);
    ReadFileBytes(kFace, &face);
    font = new CLumenFont(s);
    font->Init(FONT_TYPE_TRUETYPE, FONT_KIND_SCREEN, 1024);
    font->MakeFontTTFFromAddress(u"face", face.data(), static_cast<u32>(face.size()), 30, 3);
  }
  ~FontWorld() {
    font->Release();
    delete font;
    engine->Release();
    delete engine;
    // The world is declared first and so destroyed last, after the engine is deleted and the math
    // member is gone; clearing its pointers keeps its destructor from seeing either.
    world.m_p3DEngine = nullptr;
    world.m_p3DMath = nullptr;
  }
};

// Words of 2 to 9 letters separated by spaces, 2,000 characters.
std::u16string Paragraph(size_t length) {
  std::u16string text;
  for (u32 i = 0; text.size() < length; ++i) {
    // As 7 and 8 share no factor, eight successive words take each length from 2 to 9 once: i = 0
    // gives "ab", i = 1 gives the nine letters "bcdefghij". The size tests cut the last word, so
    // the text has exactly the requested length.
    for (u32 k = 0; k < 2 + (i * 7) % 8 && text.size() < length; ++k) text += static_cast<wchar>(u'a' + (i + k) % 26);
    if (text.size() < length) text += u' ';
  }
  return text;
}

void BM_TrueTypeSheet(benchmark::State& state) {
  Bytes face;
  ReadFileBytes(kFace, &face);
  u32 codes[256];
  for (u32 i = 0; i < 256; ++i) codes[i] = 32 + i;
  for (auto _ : state) {
    GlyphSheet sheet;
    BuildGlyphSheet(face.data(), static_cast<u32>(face.size()), nullptr, codes, 256, 30, 3, &sheet);
    benchmark::DoNotOptimize(sheet.pCoverage);
    // Freed inside the loop, so the time covers building and releasing a sheet, and sheets don't
    // pile up over the iterations.
    FreeGlyphSheet(&sheet);
  }
}
BENCHMARK(BM_TrueTypeSheet)->Unit(benchmark::kMillisecond);

void BM_MeasureAndWrapParagraph(benchmark::State& state) {
  FontWorld w;
  const std::u16string text = Paragraph(2000);
  // Room for 4,001 characters from a text of 2,000, since wrapping can lengthen it.
  std::u16string wrapped(text.size() * 2 + 1, u'\0');
  for (auto _ : state) {
    vec3 size;
    w.font->MeasureText(&size, text.c_str(), 20.0f, 24.0f);
    const u32 length = w.font->WrapText(20.0f, 24.0f, text.c_str(), wrapped.data(), static_cast<u32>(wrapped.size()),
                                        600, u' ', u"(", u"!?)", 0);
    benchmark::DoNotOptimize(length);
    benchmark::DoNotOptimize(size);
  }
}
BENCHMARK(BM_MeasureAndWrapParagraph)->Unit(benchmark::kMicrosecond);

// One frame's text: 5,000 glyphs in lines of 100 characters, laid out and batched.
void BM_LayoutAndBatch5000Glyphs(benchmark::State& state) {
  FontWorld w;
  std::u16string text = Paragraph(5000);
  // Overwrites rather than inserts, so the size stays 5,000: breaks at 100, 201, up to 4,948 leave
  // 49 lines of 100 characters and a last one of 51.
  for (size_t i = 100; i < text.size(); i += 101) text[i] = u'\n';
  for (auto _ : state) {
    w.engine->BeginScene();
    vec3 end;
    w.font->DrawText(&end, text.c_str(), 10, 10, 0, TEXT_CENTER_X, 0xFFFFFFFF, 16.0f, 18.0f, nullptr, nullptr, 0);
    benchmark::DoNotOptimize(end);
  }
  // Counts spaces and line breaks too, so the rate is in characters of text.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LayoutAndBatch5000Glyphs)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
