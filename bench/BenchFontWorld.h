// A headless game world for the benchmarks of texts: the "NULL" renderer on a 1024 x 768
// screen and a TrueType screen font made from DejaVu Sans (fontLoaded says whether it could be
// read). A benchmark's own world derives from it and adds the managers it measures; their
// release comes first, the font and the renderer go last.
#pragma once

#include "Orvane3D/3DMath.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "SeekData/Bytes.h"
#include "World/SeekwellWorld.h"

struct BenchFontWorld {
  static constexpr const char* kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

  CSeekwellWorld world;
  CSharedInfos* s = world.m_pSharedInfos;
  C3DMath math;
  C3DEngineNULL* engine;
  CLumenFont* font;
  Bytes face;
  bool fontLoaded = false;

  BenchFontWorld() {
    world.m_p3DMath = s->m_p3DMath = &math;
    s->m_nVirtualWidth = s->m_nRealWidth = 1024;
    s->m_nVirtualHeight = s->m_nRealHeight = 768;
    s->m_dFrameFactor = 1.0;
    engine = new C3DEngineNULL(s);
    world.m_p3DEngine = engine;
    engine->Load(nullptr);
    ReadFileBytes(kFace, &face);
    font = new CLumenFont(s);
    font->Init(FONT_TYPE_TRUETYPE, FONT_KIND_SCREEN, 1024);
    fontLoaded = font->MakeFontTTFFromAddress(u"face", face.data(), static_cast<u32>(face.size()), 30, 3) == 0;
    world.m_pFont = font;
  }
  ~BenchFontWorld() {
    world.m_pFont = nullptr;
    font->Release();
    delete font;
    engine->Release();
    delete engine;
    world.m_p3DEngine = nullptr;
    world.m_p3DMath = nullptr;
  }
};
