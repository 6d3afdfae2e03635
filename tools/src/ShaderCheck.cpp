/*
 * Checks shader files by compiling them. A Direct3D text has its pixel stage compiled first, which
 * must succeed, then its vertex stage, which may be absent, and last goes to the renderer when a
 * display is set. An OpenGL file has only the renderer's compile, so its check fails without a
 * display. The found text carries either a summary or the reason of the refusal.
 */
#include "SeekData/ShaderCheck.h"

#include <cstdlib>

#include "OrvanePlatform/D3DX9.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "SeekData/Check.h"
#include "SeekData/ShaderCompile.h"

namespace {

struct StageResult {
  bool compiled = false;
  UINT constants = 0;
  std::string complaint;
};

StageResult CompileStage(const std::string& path, const char* entry, const char* profile) {
  StageResult result;
  ID3DXBuffer* code = nullptr;
  ID3DXBuffer* errors = nullptr;
  ID3DXConstantTable* table = nullptr;
  const std::u16string wide = UtilsUtf8ToUtf16(path);
  const HRESULT hr =
      D3DXCompileShaderFromFileW(wide.c_str(), nullptr, nullptr, entry, profile, 0, &code, &errors, &table);
  // Handled before the result is tested, since the compiler can hand back messages with a
  // successful compile too.
  if (errors) {
    result.complaint = static_cast<const char*>(errors->GetBufferPointer());
    errors->Release();
  }
  if (hr < 0) return result;
  D3DXCONSTANTTABLE_DESC desc = {};
  table->GetDesc(&desc);
  result.compiled = true;
  result.constants = desc.Constants;
  code->Release();
  table->Release();
  return result;
}

}  // namespace

bool IsShaderTextFile(std::string_view fileName) { return HasExtensionNoCase(fileName, ".dx.frag"); }
bool IsGlShaderFile(std::string_view fileName) { return HasExtensionNoCase(fileName, ".gl.frag"); }

bool CheckGlShaderFile(const std::string& path, std::string* found) {
  return CompileWithRenderer(ShaderFamily::OpenGL, path, found);
}

namespace {
// With a display the renderer compiles the text as the game loads it; its refusal fails the
// check. Without one the dialect check stands alone.
bool RendererAccepts(const std::string& path, std::string* found) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return true;
  std::string compiled;
  // On success the renderer's line is added to the stage summary already in found; a refusal
  // replaces that summary.
  const bool ok = CompileWithRenderer(ShaderFamily::Direct3D9, path, &compiled);
  *found = ok ? *found + "; " + compiled : "Direct3D 9 renderer: " + compiled;
  return ok;
}
}  // namespace

bool CheckShaderTextFile(const std::string& path, std::string* found) {
  const StageResult pixel = CompileStage(path, "ps_main", "ps_2_0");
  if (!pixel.compiled) {
    *found = "pixel stage: " + pixel.complaint;
    return false;
  }
  // A vertex stage that does not compile is reported as "no vertex stage" and does not fail the
  // check.
  const StageResult vertex = CompileStage(path, "vs_main", "vs_2_0");
  *found = UtilsFormatA("pixel stage, %u constants; ", pixel.constants) +
           (vertex.compiled ? UtilsFormatA("vertex stage, %u constants", vertex.constants) : "no vertex stage");
  return RendererAccepts(path, found);
}
