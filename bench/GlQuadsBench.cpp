// Frames of 500 textured screen quads at 1024 x 768: through the OpenGL renderer and through the
// Direct3D 9 renderer on its device layer (both need an X display: run under xvfb-run), through
// the Direct3D 9 renderer on the layer's recording back end (no drawing: the engine's and the
// layer's CPU share of a frame) and through the headless renderer, whose time is the engine's
// own share of a frame, outside any driver.
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_GlQuadsBench
// Arguments of the engine benchmarks: the renderer (0 OpenGL, 1 Direct3D 9), then 0 quads
// compiled into display lists on OpenGL, 1 quads with a direct colour (client arrays every frame,
// as the game's screen objects draw).
//
// The same 500 quads drawn through the Direct3D 9 layer, with the device calls the Direct3D 9
// renderer makes for each screen object (per-draw states, transforms, stage and sampler states,
// buffers, one indexed draw): on its OpenGL back end, and on its recording back end with the log
// off, whose time is the layer's own CPU share of a frame. Then a lit mesh of 100,352 triangles
// through the OpenGL renderer and through the layer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchScreen.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "OrvanePlatform/D3D9.h"
#include "OrvanePlatform/D3DX9.h"
#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/SharedInfos.h"

namespace {

using namespace bench_screen;

constexpr u32 kQuads = 500;
constexpr u16 kTextureSize = 64;

// The world with kQuads quad objects scattered over the screen.
struct BenchWorld : BenchScreenWorld {
  // Loads the engine on the window and builds the scene: one texture, the quads. False when
  // the engine cannot be loaded.
  bool Build(C3DEngine* made, HWND window, bool directColor) {
    if (!LoadEngine(made, window)) return false;
    C3DTexture* texture = PatternTexture(kTextureSize);
    if (!texture) return false;
    const u32 renderFlags = 0x800 | 0x8 | (directColor ? 0x20000 : 0);
    for (u32 q = 0; q < kQuads; ++q) {
      f32 x, y;
      quads[q] = ScatteredQuad(q, kTextureSize, renderFlags, texture, &x, &y);
      if (!quads[q]) return false;
    }
    return true;
  }
  void Frame() {
    engine->BeginScene();
    for (C3DObject* quad : quads) {
      quad->SetColor(0xC0FFFFFF);
      quad->Render();
    }
    engine->EndScene();
  }

  C3DObject* quads[kQuads] = {};
};

void RunEngineQuads(benchmark::State& state, i64 renderer, bool directColor, bool recording);

void BM_EngineQuads(benchmark::State& state) { RunEngineQuads(state, state.range(0), state.range(1) != 0, false); }
BENCHMARK(BM_EngineQuads)->Args({0, 0})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

// The Direct3D 9 renderer on the layer's recording back end (which draws nothing): the CPU of
// the engine and the layer together; the headless renderer below gives the engine's own share.
void BM_DX9RecordingQuads(benchmark::State& state) { RunEngineQuads(state, 1, true, true); }
BENCHMARK(BM_DX9RecordingQuads)->Unit(benchmark::kMicrosecond);

void BM_HeadlessQuads(benchmark::State& state) {
  BenchWorld scene;
  if (!scene.Build(new C3DEngineNULL(scene.s), nullptr, state.range(0) != 0)) {
    state.SkipWithError("the headless renderer could not be loaded");
    return;
  }
  for (auto _ : state) scene.Frame();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessQuads)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// ---- The Direct3D 9 layer ---------------------------------------------------------------------

void RunEngineQuads(benchmark::State& state, i64 renderer, bool directColor, bool recording) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display (run under xvfb-run)");
    return;
  }
  BenchWindow window(u"SeekwellQuadsBench");
  D3D9UseRecordingBackEnd(recording);
  {
    BenchWorld scene;
    C3DEngine* engine = MakeEngine(renderer, scene.s);
    if (!window.handle || !scene.Build(engine, window.handle, directColor)) {
      state.SkipWithError("the renderer could not be loaded");
    } else {
      if (recording) D3D9SetCallRecording(static_cast<C3DEngineDX90*>(engine)->m_device.m_pDevice, false);
      for (auto _ : state) scene.Frame();
      state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
  }
  D3D9UseRecordingBackEnd(false);
}

// A device of the layer on the window (null: the recording back end, no window).
struct BenchDevice {
  explicit BenchDevice(HWND window) {
    D3D9UseRecordingBackEnd(window == nullptr);
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = kWidth;
    pp.BackBufferHeight = kHeight;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = window;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    if (d3d && d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                                 &device) < 0) {
      device = nullptr;
    }
    if (device && !window) D3D9SetCallRecording(device, false);
  }
  ~BenchDevice() {
    for (IUnknown* object : objects) object->Release();
    if (device) device->Release();
    if (d3d) d3d->Release();
    D3D9UseRecordingBackEnd(false);
  }
  template <typename T>
  T* Keep(T* object) {
    if (object) objects.push_back(object);
    return object;
  }
  void Begin(D3DCOLOR clear) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, clear, 1.0f, 0);
    device->BeginScene();
  }
  void End() {
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }

  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  std::vector<IUnknown*> objects;
};

D3DMATRIX IdentityMatrix() {
  D3DMATRIX m = {};
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
  return m;
}

// The 500 quads of the renderer's scene, each in its own vertex and index buffer (screen
// layout, FVF 0x142), with one 64 x 64 texture.
struct LayerQuads {
  struct Vertex {
    f32 x, y, z;
    u32 color;
    f32 u, v;
  };
  bool Build(BenchDevice& d) {
    if (!d.device) return false;
    device = d.device;
    if (D3DXCreateTexture(device, kTextureSize, kTextureSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture) < 0)
      return false;
    d.Keep(texture);
    D3DLOCKED_RECT locked;
    if (texture->LockRect(0, &locked, nullptr, 0) < 0) return false;
    for (u32 y = 0; y < kTextureSize; ++y)
      for (u32 x = 0; x < kTextureSize * 4; ++x)
        static_cast<u8*>(locked.pBits)[y * locked.Pitch + x] = static_cast<u8>((y * kTextureSize * 4 + x) * 7);
    texture->UnlockRect(0);
    for (u32 q = 0; q < kQuads; ++q) {
      const f32 x = static_cast<f32>((q * 97) % (kWidth - 64)), y = static_cast<f32>((q * 53) % (kHeight - 64));
      const Vertex quad[4] = {{x, y, 0, 0xFFFFFFFF, 0, 0},
                              {x + 64, y, 0, 0xFFFFFFFF, 1, 0},
                              {x, y + 64, 0, 0xFFFFFFFF, 0, 1},
                              {x + 64, y + 64, 0, 0xFFFFFFFF, 1, 1}};
      const u16 indexes[6] = {0, 1, 2, 2, 1, 3};
      void* data = nullptr;
      if (device->CreateVertexBuffer(sizeof(quad), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0x142, D3DPOOL_SYSTEMMEM,
                                     &vertices[q], nullptr) < 0 ||
          device->CreateIndexBuffer(sizeof(indexes), D3DUSAGE_DYNAMIC, D3DFMT_INDEX16, D3DPOOL_SYSTEMMEM, &indices[q],
                                    nullptr) < 0) {
        return false;
      }
      d.Keep(vertices[q]);
      d.Keep(indices[q]);
      vertices[q]->Lock(0, 0, &data, 0);
      std::memcpy(data, quad, sizeof(quad));
      vertices[q]->Unlock();
      indices[q]->Lock(0, 0, &data, 0);
      std::memcpy(data, indexes, sizeof(indexes));
      indices[q]->Unlock();
    }
    // Pixels to clip space, y down, as the renderer's screen projection.
    screenProjection = IdentityMatrix();
    screenProjection.m[0][0] = 2.0f / kWidth;
    screenProjection.m[1][1] = -2.0f / kHeight;
    screenProjection.m[3][0] = -1.0f;
    screenProjection.m[3][1] = 1.0f;
    return true;
  }
  // One screen object's draw, call for call as the renderer makes it.
  void DrawQuad(u32 q) {
    const D3DMATRIX identity = IdentityMatrix();
    device->SetRenderState(D3DRS_ZENABLE, 0);
    device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    device->SetRenderState(D3DRS_FOGENABLE, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    device->SetRenderState(D3DRS_SPECULARENABLE, 0);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    device->SetTransform(D3DTS_PROJECTION, &screenProjection);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetStreamSource(0, vertices[q], 0, sizeof(Vertex));
    device->SetFVF(0x142);
    device->SetPixelShader(nullptr);
    device->SetTexture(0, nullptr);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG0, D3DTA_CURRENT);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG0, D3DTA_CURRENT);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xC0FFFFFF);
    device->SetIndices(indices[q]);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
  }
  void Frame(BenchDevice& d) {
    d.Begin(0xFF202020);
    for (u32 q = 0; q < kQuads; ++q) DrawQuad(q);
    d.End();
  }

  IDirect3DDevice9* device = nullptr;
  IDirect3DTexture9* texture = nullptr;
  IDirect3DVertexBuffer9* vertices[kQuads] = {};
  IDirect3DIndexBuffer9* indices[kQuads] = {};
  D3DMATRIX screenProjection = {};
};

void BM_D3D9Quads(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display (run under xvfb-run)");
    return;
  }
  BenchWindow window(u"SeekwellD3D9Bench");
  BenchDevice device(window.handle);
  LayerQuads scene;
  if (!window.handle || !scene.Build(device)) {
    state.SkipWithError("the Direct3D 9 layer could not draw on the window");
    return;
  }
  for (auto _ : state) scene.Frame(device);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_D3D9Quads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_D3D9RecordingQuads(benchmark::State& state) {
  BenchDevice device(nullptr);
  LayerQuads scene;
  if (!scene.Build(device)) {
    state.SkipWithError("the recording back end could not be started");
    return;
  }
  for (auto _ : state) scene.Frame(device);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_D3D9RecordingQuads)->Unit(benchmark::kMicrosecond);

// ---- A lit mesh of 100,352 triangles ------------------------------------------------------------

constexpr u32 kGrid = 224;  // quads per side: 2 x 224 x 224 triangles
constexpr u32 kGridVertices = (kGrid + 1) * (kGrid + 1);
constexpr f32 kMeshHalf = 4.0f, kMeshDepth = 10.0f;

// Vertex (i, j) of the grid: x, y, facing the camera at kMeshDepth, a gentle bump in z.
void GridVertex(u32 i, u32 j, f32* x, f32* y, f32* z) {
  *x = -kMeshHalf + 2.0f * kMeshHalf * static_cast<f32>(i) / kGrid;
  *y = kMeshHalf - 2.0f * kMeshHalf * static_cast<f32>(j) / kGrid;
  *z = kMeshDepth + 0.3f * std::sin(*x) * std::cos(*y);
}

// The six indices of grid quad (i, j), clockwise on screen.
void GridQuad(u32 i, u32 j, u32 out[6]) {
  const u32 a = j * (kGrid + 1) + i, b = a + 1, c = a + kGrid + 1, d = c + 1;
  out[0] = a, out[1] = b, out[2] = c, out[3] = c, out[4] = b, out[5] = d;
}

// The argument: the renderer (0 OpenGL, 1 Direct3D 9).
void BM_EngineMesh(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display (run under xvfb-run)");
    return;
  }
  BenchWindow window(u"SeekwellMeshBench");
  {
    BenchWorld scene;
    CSharedInfos* s = scene.s;
    s->m_bLighting = {1, 1};
    s->m_nColorAmbient = 0xFF202020;
    LightInfo& light = s->m_aLights[0];
    light.bEnabled = light.bEnabledConfigured = 1;
    light.nType = 0;
    light.fPosX = 0.3f, light.fPosY = 0.5f, light.fPosZ = -1.0f;
    light.fDiffuse = 1.0f;
    C3DObject* mesh = nullptr;
    if (window.handle && scene.LoadEngine(MakeEngine(state.range(0), s), window.handle))
      mesh = scene.engine->CreateObject(OBJECT_LIT, 0x1 | 0x2 | 0x20 | 0x8000 | 0x10000);
    if (!mesh || mesh->InitConstruct(1, kGridVertices, kGrid * kGrid * 6) < 0) {
      state.SkipWithError("the renderer could not be loaded");
      return;
    }
    mesh->LockIndices();
    for (u32 j = 0; j <= kGrid; ++j)
      for (u32 i = 0; i <= kGrid; ++i) {
        f32 x, y, z;
        GridVertex(i, j, &x, &y, &z);
        mesh->SetVertex(j * (kGrid + 1) + i, x, y, z, 0xFF40C040, 0, 0, 0, 0, -1);
      }
    for (u32 j = 0; j < kGrid; ++j)
      for (u32 i = 0; i < kGrid; ++i) {
        u32 quad[6];
        GridQuad(i, j, quad);
        for (u32 k = 0; k < 6; ++k) mesh->SetIndex((j * kGrid + i) * 6 + k, quad[k]);
      }
    mesh->SetEntry(0, 0, kGridVertices, 0, kGrid * kGrid * 6, kGrid * kGrid * 2, PRIMITIVE_TRIANGLE_LIST, 1, -1);
    mesh->Update(1);
    for (auto _ : state) {
      scene.engine->BeginScene();
      mesh->Render();
      scene.engine->EndScene();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  }
}
BENCHMARK(BM_EngineMesh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_D3D9Mesh(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display (run under xvfb-run)");
    return;
  }
  BenchWindow window(u"SeekwellD3D9MeshBench");
  BenchDevice d(window.handle);
  IDirect3DDevice9* device = d.device;
  struct Vertex {
    f32 x, y, z, nx, ny, nz;
    u32 diffuse, specular;
    f32 u, v;
  };
  IDirect3DVertexBuffer9* vertices = nullptr;
  IDirect3DIndexBuffer9* indices = nullptr;
  if (!device ||
      device->CreateVertexBuffer(kGridVertices * sizeof(Vertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0x1D2,
                                 D3DPOOL_SYSTEMMEM, &vertices, nullptr) < 0 ||
      device->CreateIndexBuffer(kGrid * kGrid * 6 * 2, D3DUSAGE_DYNAMIC, D3DFMT_INDEX16, D3DPOOL_SYSTEMMEM, &indices,
                                nullptr) < 0) {
    state.SkipWithError("the Direct3D 9 layer could not draw on the window");
    return;
  }
  d.Keep(vertices);
  d.Keep(indices);
  void* data = nullptr;
  vertices->Lock(0, 0, &data, 0);
  Vertex* v = static_cast<Vertex*>(data);
  for (u32 j = 0; j <= kGrid; ++j)
    for (u32 i = 0; i <= kGrid; ++i, ++v) {
      *v = Vertex{0, 0, 0, 0, 0, -1, 0xFF40C040, 0, 0, 0};
      GridVertex(i, j, &v->x, &v->y, &v->z);
    }
  vertices->Unlock();
  indices->Lock(0, 0, &data, 0);
  u16* index = static_cast<u16*>(data);
  for (u32 j = 0; j < kGrid; ++j)
    for (u32 i = 0; i < kGrid; ++i) {
      u32 quad[6];
      GridQuad(i, j, quad);
      for (u32 k = 0; k < 6; ++k) *index++ = static_cast<u16>(quad[k]);
    }
  indices->Unlock();

  // The renderer's 3D projection: 45 degrees, near 1, far 20000, 4:3.
  const f32 yScale = 1.0f / std::tan(0.3926991f), zf = 20000.0f, zn = 1.0f;
  D3DMATRIX projection = {};
  projection.m[0][0] = yScale * kHeight / kWidth;
  projection.m[1][1] = yScale;
  projection.m[2][2] = zf / (zf - zn);
  projection.m[2][3] = 1.0f;
  projection.m[3][2] = -zn * zf / (zf - zn);
  const D3DMATRIX identity = IdentityMatrix();
  D3DLIGHT9 light = {};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 0};
  light.Direction = {-0.3f, -0.5f, 1.0f};
  light.Range = 1e18f;
  light.Attenuation0 = 1.0f;
  D3DMATERIAL9 material = {};
  material.Diffuse = material.Ambient = {1, 1, 1, 1};
  for (auto _ : state) {
    d.Begin(0xFF202020);
    device->SetRenderState(D3DRS_ZENABLE, 1);
    device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    device->SetRenderState(D3DRS_LIGHTING, 1);
    device->SetRenderState(D3DRS_AMBIENT, 0xFF202020);
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    device->SetMaterial(&material);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetStreamSource(0, vertices, 0, sizeof(Vertex));
    device->SetFVF(0x1D2);
    device->SetIndices(indices);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, kGridVertices, 0, kGrid * kGrid * 2);
    d.End();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_D3D9Mesh)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
