// The recording back end: no window and no rasterisation. The device logs every call while
// it runs on this back end; here only clears reach the back buffer, so a test can read the
// cleared areas back (and a copy of the screen sees the clear colours).
#include <algorithm>
#include <cstring>

#include "D3D9BackEnd.h"

namespace {

constexpr UINT kDefaultWidth = 640;
constexpr UINT kDefaultHeight = 480;

class D3D9RecordingBackEnd final : public D3D9BackEnd {
 public:
  bool Records() const override { return true; }

  HRESULT Start(HWND focusWindow, D3DPRESENT_PARAMETERS* parameters) override {
    m_window = parameters->hDeviceWindow ? parameters->hDeviceWindow : focusWindow;
    return Reset(parameters);
  }

  HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override {
    if (parameters->BackBufferWidth == 0 || parameters->BackBufferHeight == 0) {
      RECT client = {};
      bool known = m_window && GetClientRect(m_window, &client) && client.right > 0 && client.bottom > 0;
      if (parameters->BackBufferWidth == 0) {
        parameters->BackBufferWidth = known ? static_cast<UINT>(client.right) : kDefaultWidth;
      }
      if (parameters->BackBufferHeight == 0) {
        parameters->BackBufferHeight = known ? static_cast<UINT>(client.bottom) : kDefaultHeight;
      }
    }
    constexpr UINT kLargest = 16384;
    if (parameters->BackBufferWidth > kLargest || parameters->BackBufferHeight > kLargest) {
      return D3DERR_INVALIDCALL;
    }
    m_width = parameters->BackBufferWidth;
    m_height = parameters->BackBufferHeight;
    m_pixels.assign(size_t{m_width} * m_height, 0);
    m_pending.clear();
    m_filled = false;
    return D3D_OK;
  }

  void GetCaps(D3DCAPS9* caps) override {
    *caps = D3DCAPS9{};
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX |
                       D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_FOGRANGE | D3DPRASTERCAPS_WFOG | D3DPRASTERCAPS_ZFOG |
                       D3DPRASTERCAPS_SCISSORTEST;
    caps->StencilCaps = D3DSTENCILCAPS_KEEP | D3DSTENCILCAPS_ZERO | D3DSTENCILCAPS_REPLACE | D3DSTENCILCAPS_INCRSAT |
                        D3DSTENCILCAPS_DECRSAT | D3DSTENCILCAPS_INVERT | D3DSTENCILCAPS_INCR | D3DSTENCILCAPS_DECR;
    caps->MaxTextureWidth = 4096;
    caps->MaxTextureHeight = 4096;
    caps->MaxTextureBlendStages = D3D9_STAGE_COUNT;
    caps->MaxSimultaneousTextures = D3D9_STAGE_COUNT;
    caps->MaxActiveLights = D3D9_LIGHT_COUNT;
    caps->MaxPointSize = 64.0f;
    caps->MaxPrimitiveCount = 0xFFFFF;
    caps->MaxVertexIndex = 0xFFFFFF;
    caps->MaxStreams = 1;
    caps->MaxStreamStride = 255;
    caps->VertexShaderVersion = D3DVS_VERSION(2, 0);
    caps->MaxVertexShaderConst = 256;
    caps->PixelShaderVersion = D3DPS_VERSION(2, 0);
  }

  HRESULT Clear(D3D9State&, DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float,
                DWORD) override {
    if (!(flags & D3DCLEAR_TARGET)) return D3D_OK;
    for (DWORD i = 0; i < count; ++i) {
      const D3DRECT& r = rects[i];
      if (r.x1 <= 0 && r.y1 <= 0 && r.x2 >= static_cast<LONG>(m_width) && r.y2 >= static_cast<LONG>(m_height)) {
        // A clear of the whole frame (every frame's first call) forgets what came before.
        m_fill = color;
        m_filled = true;
        m_pending.clear();
      } else {
        m_pending.push_back({r, color});
        if (m_pending.size() > kMaxPending) Settle();
      }
    }
    return D3D_OK;
  }

  // Reads every vertex and index the draw names, as a rasteriser would, so that a draw the
  // device let through outside its buffers shows in tests and fuzzing (AddressSanitizer), and
  // answers D3DERR_DRIVERINTERNALERROR for an index at or past the draw's vertex count.
  HRESULT Draw(D3D9State&, const D3D9Draw& draw) override {
    uint8_t sum = 0;
    auto readVertex = [&](uint64_t i) {
      const uint8_t* vertex = draw.vertices + i * draw.stride;
      for (UINT b = 0; b < draw.layout.size; ++b) sum ^= vertex[b];
    };
    if (!draw.indices) {
      for (UINT i = 0; i < draw.vertexCount; ++i) readVertex(i);
    } else {
      const auto* bytes = static_cast<const uint8_t*>(draw.indices);
      for (UINT i = 0; i < draw.indexCount; ++i) {
        uint32_t index = 0;
        std::memcpy(&index, bytes + size_t{i} * draw.indexSize, draw.indexSize);
        if (index >= draw.vertexCount) return D3DERR_DRIVERINTERNALERROR;
        readVertex(index);
      }
    }
    m_lastDrawSum = sum;
    return D3D_OK;
  }
  HRESULT Present() override { return D3D_OK; }
  void SetGammaRamp(const D3DGAMMARAMP&) override {}
  void UploadTexture(D3D9TextureData&) override {}
  void DeleteTexture(D3D9TextureData&) override {}

  HRESULT ReadBackBuffer(std::vector<uint32_t>* pixels, UINT* width, UINT* height) override {
    Settle();
    *pixels = m_pixels;
    *width = m_width;
    *height = m_height;
    return D3D_OK;
  }

  HRESULT CompileShader(D3D9ShaderData& shader, std::string*) override {
    shader.backEndHandle = ++m_shaders;
    return D3D_OK;
  }
  void DeleteShader(D3D9ShaderData& shader) override { shader.backEndHandle = 0; }

 private:
  struct PendingClear {
    D3DRECT rect;
    D3DCOLOR color;
  };
  static constexpr size_t kMaxPending = 256;

  // Clears are kept as a list and reach the pixels only when someone reads them, so that the
  // frame loop's clears cost the layer's timing nothing.
  void Settle() {
    if (m_filled) std::fill(m_pixels.begin(), m_pixels.end(), m_fill);
    m_filled = false;
    for (const PendingClear& clear : m_pending) {
      LONG x1 = std::max<LONG>(clear.rect.x1, 0), y1 = std::max<LONG>(clear.rect.y1, 0);
      LONG x2 = std::min<LONG>(clear.rect.x2, static_cast<LONG>(m_width));
      LONG y2 = std::min<LONG>(clear.rect.y2, static_cast<LONG>(m_height));
      for (LONG y = y1; y < y2; ++y) {
        std::fill_n(m_pixels.begin() + static_cast<ptrdiff_t>(size_t{m_width} * y + x1), std::max<LONG>(x2 - x1, 0),
                    clear.color);
      }
    }
    m_pending.clear();
  }

  HWND m_window = nullptr;
  UINT m_width = 0;
  UINT m_height = 0;
  std::vector<uint32_t> m_pixels;
  std::vector<PendingClear> m_pending;
  D3DCOLOR m_fill = 0;
  bool m_filled = false;
  uintptr_t m_shaders = 0;
  uint8_t m_lastDrawSum = 0;  // keeps the reads of Draw from being dropped
};

}  // namespace

std::unique_ptr<D3D9BackEnd> D3D9CreateRecordingBackEnd() { return std::make_unique<D3D9RecordingBackEnd>(); }
