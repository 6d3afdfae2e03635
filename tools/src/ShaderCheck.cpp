#include "SeekData/ShaderCheck.h"

#include "OrvanePlatform/D3DX9.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "SeekData/Check.h"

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

bool CheckShaderTextFile(const std::string& path, std::string* found) {
  const StageResult pixel = CompileStage(path, "ps_main", "ps_2_0");
  if (!pixel.compiled) {
    *found = "pixel stage: " + pixel.complaint;
    return false;
  }
  const StageResult vertex = CompileStage(path, "vs_main", "vs_2_0");
  *found = UtilsFormatA("pixel stage, %u constants; ", pixel.constants) +
           (vertex.compiled ? UtilsFormatA("vertex stage, %u constants", vertex.constants) : "no vertex stage");
  return true;
}
