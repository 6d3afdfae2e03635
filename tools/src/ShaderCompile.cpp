// Shader texts compiled by the renderers themselves: a small hidden window on the display,
// the renderer loaded on it, and one shader made from the file as the game makes it.
#include "SeekData/ShaderCompile.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DShader.h"
#include "Orvane3D/3DWorld.h"
#include "Orvane3D_DX90/3DEngine_DX90.h"
#include "Orvane3D_GL/3DEngine_GL.h"
#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/RegisterModules.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

constexpr int kSide = 64;
constexpr DWORD kHiddenWindow = 0x06CA0000;  // the game's style; never shown

LRESULT CheckWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The view of a small scene, as the world's Load sets it.
void SetView(CSharedInfos* s, C3DMath* math) {
  s->m_p3DMath = math;
  s->m_nVirtualWidth = s->m_nRealWidth = kSide;
  s->m_nVirtualHeight = s->m_nRealHeight = kSide;
  s->m_fFactorX = s->m_fFactorY = 1.0f;
  s->m_nOrientation = 1;
  s->m_fViewNear = 1.0f;
  s->m_fViewFar = 1000.0f;
  s->m_fViewNearScreen = -1000.0f;
  s->m_fViewFarScreen = 1000.0f;
  s->m_fViewFieldDeg = 45.0f;
  math->Identity(s->m_matCamera);
  math->Identity(s->m_matViewScreen);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The renderer of a family on a hidden window; its error lines go to a log file read back for
// the compiler's complaint.
class RendererOnWindow {
 public:
  explicit RendererOnWindow(ShaderFamily family) : m_family(family) {}
  ~RendererOnWindow() {
    if (m_engine) {
      m_engine->Release();
      delete m_engine;
    }
    m_world.m_p3DEngine = nullptr;
    m_world.m_p3DMath = nullptr;
    if (m_window) DestroyWindow(m_window);
    UnregisterClassW(kClass, nullptr);
    if (!m_log.empty()) std::remove(m_log.c_str());
  }

  // Empty when the renderer runs, else why not.
  std::string Open() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return "no display to compile on (run under xvfb-run)";
    WNDCLASSW wc{};
    wc.lpfnWndProc = CheckWindowProc;
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);
    m_window = CreateWindowExW(0, kClass, u"shader check", kHiddenWindow, 0, 0, kSide, kSide, nullptr, nullptr,
                               nullptr, nullptr);
    if (!m_window) return "no window on the display";
    CSharedInfos* s = m_world.m_pSharedInfos;
    SetView(s, &m_math);
    m_world.m_p3DMath = &m_math;
    m_log = UtilsFormatA("/tmp/seekdata-shader-%d.log", static_cast<int>(getpid()));
    UtilsStrCopyW(s->m_szLogPath, UTILS_PATH_MAX, UtilsUtf8ToUtf16(m_log).c_str());
    const bool gl = m_family == ShaderFamily::OpenGL;
    s->m_module3D.pDescriptor = &g_aRendererDescriptors[gl ? RENDERER_GL : RENDERER_DX9];
    if (gl) {
      m_engine = new C3DEngine_GL(s);
    } else {
      m_engine = new C3DEngineDX90(s);
    }
    m_world.m_p3DEngine = m_engine;
    if (m_engine->Load(m_window) < 0) return std::string("the ") + (gl ? "OpenGL" : "Direct3D 9") + " renderer cannot start";
    if (m_engine->IsShaderSupported() < 0) return "the renderer has no shaders here";
    return "";
  }

  // True when the renderer's shader compiled the text; complaint: the renderer's log line.
  bool Compile(const std::string& path, std::string* complaint) {
    C3DShader* shader = m_engine->CreateShader(1, 0);
    if (!shader) {
      *complaint = "no shader object";
      return false;
    }
    const std::string text = ReadText(path);
    const std::u16string name = UtilsUtf8ToUtf16(path);
    const bool compiled =
        !text.empty() && shader->MakeShaderFromAddress(text.data(), static_cast<u32>(text.size()), name.c_str()) >= 0;
    m_engine->ReleaseShader(shader);
    if (!compiled) {
      *complaint = ReadText(m_log);
      while (!complaint->empty() && (complaint->back() == '\n' || complaint->back() == '\r')) complaint->pop_back();
      if (complaint->empty()) *complaint = text.empty() ? "empty file" : "does not compile";
    }
    return compiled;
  }

 private:
  static constexpr const wchar* kClass = u"SeekdataShaderCheck";
  ShaderFamily m_family;
  CWorld m_world;
  C3DMath m_math;
  HWND m_window = nullptr;
  C3DEngine* m_engine = nullptr;
  std::string m_log;
};

}  // namespace

bool CompileWithRenderer(ShaderFamily family, const std::string& path, std::string* found) {
  RendererOnWindow renderer(family);
  if (const std::string why = renderer.Open(); !why.empty()) {
    *found = why;
    return false;
  }
  std::string complaint;
  if (!renderer.Compile(path, &complaint)) {
    *found = complaint;
    return false;
  }
  *found = family == ShaderFamily::OpenGL ? "compiled by the OpenGL renderer" : "compiled by the Direct3D 9 renderer";
  return true;
}
