// The shader compiler of the layer's own dialect (see D3DX9.h), its code and error buffers,
// constant tables, and shader creation on the device.
//
// A code buffer carries the stage ready for the back end's compiler; the device accepts only
// code buffers this compiler made and that are still alive, so a stray pointer never reaches
// the back end.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>

#include "D3D9Device.h"
#include "OrvanePlatform/Text.h"

namespace {

// Turns shader text into code buffers and constant tables, and code buffers into shader objects.
// D3DXCompileShader picks the stage from the profile, checks that the entry point exists, puts a
// short prologue before the text, lists the uniforms and tries the result on a live device if
// there is one. The code buffer is entered in a registry keyed by its data pointer, and the
// device's Create functions look their pointer up there and compile a copy of the stage. The
// registry holds no references: a buffer leaves it in its destructor, so code must be alive when a
// shader is created from it.
constexpr unsigned long kMaxUniformArray = 256;

// In bytes, 1048576; a text of exactly this size is still accepted.
constexpr size_t kMaxShaderText = 1u << 20;

const char* StageDefine(D3D9ShaderStage stage) {
  return stage == D3D9ShaderStage::Vertex ? "VERTEX_SHADER" : "PIXEL_SHADER";
}

// Bytes held for D3DX: code or an error text.
class D3D9Blob final : public D3D9Object<ID3DXBuffer> {
 public:
  // The extra word leaves room for a terminating zero at any length: 4 characters take 2 words,
  // and the reported size is 5. The words start as zero, so the terminator needs no writing.
  explicit D3D9Blob(const std::string& text) : m_words(text.size() / 4 + 1, 0) {
    std::memcpy(m_words.data(), text.data(), text.size());
    m_size = static_cast<DWORD>(text.size() + 1);
  }
  void* GetBufferPointer() override { return m_words.data(); }
  DWORD GetBufferSize() override { return m_size; }
  D3D9ShaderData shader;  // for code buffers: the compiled stage

 protected:
  ~D3D9Blob() override;

 private:
  std::vector<DWORD> m_words;
  DWORD m_size;
};

// Maps the data pointer of each live code buffer to its blob. The pointers do not own the blobs.
std::map<const DWORD*, D3D9Blob*>& CodeBuffers() {
  static std::map<const DWORD*, D3D9Blob*> buffers;
  return buffers;
}

// Error texts were never registered, and erasing an absent key does nothing. The words still exist
// here, since members are destroyed after this body.
D3D9Blob::~D3D9Blob() { CodeBuffers().erase(m_words.data()); }

// Lists the uniforms of one stage and passes values for them to a device. A handle is simply the
// uniform's name, pointing into m_uniforms; it stays valid as long as the table, because the list
// does not change after construction. The table stores no values itself.
class D3D9ConstantTable final : public D3D9Object<ID3DXConstantTable> {
 public:
  D3D9ConstantTable(D3D9ShaderStage stage, DWORD version, std::vector<D3D9UniformInfo> uniforms)
      : m_stage(stage), m_version(version), m_uniforms(std::move(uniforms)) {}

  HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* desc) override {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = {"Seekwell shader compiler", m_version, static_cast<UINT>(m_uniforms.size())};
    return D3D_OK;
  }
  D3DXHANDLE GetConstant(D3DXHANDLE parent, UINT index) override {
    // Uniforms have no members to walk into, so any parent gives null, as does an index past the
    // end.
    return parent || index >= m_uniforms.size() ? nullptr : m_uniforms[index].name.c_str();
  }

  D3DXHANDLE GetConstantByName(D3DXHANDLE parent, const char* name) override {
    const D3D9UniformInfo* found = parent ? nullptr : Find(name);
    return found ? found->name.c_str() : nullptr;
  }
  HRESULT SetMatrix(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrix) override {
    if (!matrix) return D3DERR_INVALIDCALL;
    return Set(device, "SetMatrix", constant, D3D9ConstantKind::Matrix, &matrix->m[0][0], 16);
  }
  HRESULT SetVector(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXVECTOR4* vector) override {
    if (!vector) return D3DERR_INVALIDCALL;
    // Copied into an array so that Set gets four consecutive floats.
    const float values[4] = {vector->x, vector->y, vector->z, vector->w};
    return Set(device, "SetVector", constant, D3D9ConstantKind::Vector, values, 4);
  }
  HRESULT SetFloat(IDirect3DDevice9* device, D3DXHANDLE constant, FLOAT value) override {
    return Set(device, "SetFloat", constant, D3D9ConstantKind::Float, &value, 1);
  }
  HRESULT SetFloatArray(IDirect3DDevice9* device, D3DXHANDLE constant, const FLOAT* values, UINT count) override {
    // At most 16 floats go through one call, as many as a matrix holds.
    if (!values || count == 0 || count > 16) return D3DERR_INVALIDCALL;
    return Set(device, "SetFloatArray", constant, D3D9ConstantKind::Float, values, count);
  }
  HRESULT SetBool(IDirect3DDevice9* device, D3DXHANDLE constant, BOOL value) override {
    const float one = value ? 1.0f : 0.0f;
    return Set(device, "SetBool", constant, D3D9ConstantKind::Bool, &one, 1);
  }
  HRESULT SetInt(IDirect3DDevice9* device, D3DXHANDLE constant, INT value) override {
    // Integers travel as floats like the other values, with the kind telling them apart; beyond
    // 2^24 not every integer survives exactly.
    const float number = static_cast<float>(value);
    return Set(device, "SetInt", constant, D3D9ConstantKind::Int, &number, 1);
  }

 private:
  ~D3D9ConstantTable() override = default;

  const D3D9UniformInfo* Find(const char* name) const {
    if (!name) return nullptr;
    for (const D3D9UniformInfo& uniform : m_uniforms) {
      if (uniform.name == name) return &uniform;
    }
    return nullptr;
  }
  HRESULT Set(IDirect3DDevice9* device, const char* setter, D3DXHANDLE constant, D3D9ConstantKind kind,
              const float* values, UINT count) {
    // Handles are compared as text, not as pointers, so a plain name works as well as a handle,
    // and so does one from another table with a uniform of that name.
    const D3D9UniformInfo* uniform = Find(constant);
    if (!device || !uniform) return D3DERR_INVALIDCALL;
    // Every device of this layer is a D3D9Device.
    static_cast<D3D9Device*>(device)->SetShaderConstant(m_stage, setter, uniform->name, kind, values, count);
    return D3D_OK;
  }

  D3D9ShaderStage m_stage;
  DWORD m_version;
  std::vector<D3D9UniformInfo> m_uniforms;
};

std::string StripComments(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, "//") == 0) {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (text.compare(i, 2, "/*") == 0) {
      size_t end = text.find("*/", i + 2);
      for (size_t j = i; j < (end == std::string::npos ? text.size() : end); ++j) {
        if (text[j] == '\n') out += '\n';
      }
      i = end == std::string::npos ? text.size() : end + 2;
      out += ' ';
    } else {
      out += text[i++];
    }
  }
  return out;
}

bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The lines of the text that the stage compiles: conditionals on the two stage defines are
// followed, any other conditional is taken as true.
std::string StageText(const std::string& text, D3D9ShaderStage stage) {
  struct Level {
    bool parentActive;
    bool known;
    bool value;
  };
  std::vector<Level> levels;
  // The innermost level is enough: parentActive was computed from the levels around it when it was
  // pushed.
  auto active = [&] { return levels.empty() || (levels.back().parentActive && levels.back().value); };
  std::string mine = StageDefine(stage);
  std::string other = StageDefine(stage == D3D9ShaderStage::Vertex ? D3D9ShaderStage::Pixel : D3D9ShaderStage::Vertex);
  std::string out;
  size_t start = 0;
  // The comparison includes the size so that a last line without a newline is handled too.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    size_t first = line.find_first_not_of(" \t\r");
    if (first != std::string::npos && line[first] == '#') {
      char directive[16] = {}, name[64] = {};
      // The widths leave room for the terminator in each array. The leading blank in the format
      // also accepts directives written with spaces after the hash sign.
      std::sscanf(line.c_str() + first + 1, " %15s %63s", directive, name);
      std::string d = directive;
      if (d == "ifdef" || d == "ifndef") {
        bool known = name == mine || name == other;
        // For the pixel stage, ifdef VERTEX_SHADER compares false with true and is skipped, while
        // ifndef VERTEX_SHADER compares false with false and is kept.
        bool value = known ? ((name == mine) == (d == "ifdef")) : true;
        levels.push_back({active(), known, value});
      } else if (d == "if") {
        levels.push_back({active(), false, true});
      } else if (d == "else" && !levels.empty()) {
        // An unknown condition stays true across its else, so both branches are kept and uniforms
        // declared in either are found.
        if (levels.back().known) levels.back().value = !levels.back().value;
      } else if (d == "endif" && !levels.empty()) {
        levels.pop_back();
      }
    } else if (active()) {
      out += line;
      out += '\n';
    }
    start = end + 1;
  }
  return out;
}

// Looks for the entry name as a whole word followed by an opening parenthesis. With the entry
// main, domain( fails on the character before and mainColor( on the one after; the search then
// goes on to the next occurrence.
bool HasFunction(const std::string& text, const std::string& entry) {
  for (size_t at = text.find(entry); at != std::string::npos; at = text.find(entry, at + 1)) {
    if (at > 0 && IsIdentifierChar(text[at - 1])) continue;
    size_t after = at + entry.size();
    if (after < text.size() && IsIdentifierChar(text[after])) continue;
    while (after < text.size() && std::isspace(static_cast<unsigned char>(text[after]))) ++after;
    if (after < text.size() && text[after] == '(') return true;
  }
  return false;
}

// Passes the caller the reference to a new buffer, or releases it at once when the caller did not
// ask for one, so that it does not leak.
void Give(ID3DXBuffer** out, ID3DXBuffer* buffer) {
  if (out) {
    *out = buffer;
  } else if (buffer) {
    buffer->Release();
  }
}

HRESULT Fail(HRESULT result, const std::string& message, LPD3DXBUFFER* errors) {
  Give(errors, new D3D9Blob(message));
  return result;
}

}  // namespace

// Finds the uniform declarations that belong to the stage by scanning tokens, without a real
// parser. For uniform vec4 a[3], b; it takes the type once, then a with length 3, goes on after
// the comma, and adds b with length 1 before stopping at the semicolon.
std::vector<D3D9UniformInfo> D3D9ParseUniforms(const std::string& text, D3D9ShaderStage stage) {
  std::string code = StageText(StripComments(text), stage);
  // Tokens: identifiers and numbers, and single punctuation characters.
  std::vector<std::string> tokens;
  for (size_t i = 0; i < code.size();) {
    if (std::isspace(static_cast<unsigned char>(code[i]))) {
      ++i;
    } else if (IsIdentifierChar(code[i])) {
      size_t start = i;
      while (i < code.size() && IsIdentifierChar(code[i])) ++i;
      tokens.push_back(code.substr(start, i - start));
    } else {
      tokens.push_back(std::string(1, code[i++]));
    }
  }
  std::vector<D3D9UniformInfo> uniforms;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i] != "uniform") continue;
    size_t t = i + 1;
    while (t < tokens.size() && (tokens[t] == "lowp" || tokens[t] == "mediump" || tokens[t] == "highp")) ++t;
    if (t >= tokens.size()) break;
    std::string type = tokens[t++];
    while (t < tokens.size() && IsIdentifierChar(tokens[t][0])) {
      D3D9UniformInfo uniform{tokens[t++], type, 1};
      if (t + 2 < tokens.size() && tokens[t] == "[" && tokens[t + 2] == "]") {
        // No shader holds more constants than the device offers (256 registers): a larger length
        // is a damaged text, which would reach the driver as a negative count.
        const unsigned long length = std::strtoul(tokens[t + 1].c_str(), nullptr, 10);
        uniform.arrayLength = static_cast<UINT>(std::min<unsigned long>(length, kMaxUniformArray));
        t += 3;
      }
      uniforms.push_back(uniform);
      if (t < tokens.size() && tokens[t] == ",") {
        ++t;
      } else {
        break;
      }
    }
    i = t;
  }
  return uniforms;
}

// Compares only the pointer and does not read through it, so an unknown or null pointer just gives
// null. The result points into the blob and is valid only while that blob lives.
const D3D9ShaderData* D3D9FindShaderCode(const DWORD* code) {
  auto found = CodeBuffers().find(code);
  return found == CodeBuffers().end() ? nullptr : &found->second->shader;
}

HRESULT D3DXCompileShader(const char* text, UINT length, const D3DXMACRO* defines, ID3DXInclude* include,
                          const char* entry, const char* profile, DWORD, LPD3DXBUFFER* code, LPD3DXBUFFER* errors,
                          LPD3DXCONSTANTTABLE* constants) {
  if (code) *code = nullptr;
  if (errors) *errors = nullptr;
  if (constants) *constants = nullptr;
  if (!text || !entry || !*entry || !profile || defines || include) {
    return Fail(E_INVALIDARG, "D3DXCompileShader: text, entry and profile are needed; defines and include must be null",
                errors);
  }
  D3D9ShaderStage stage;
  if (std::strncmp(profile, "vs_", 3) == 0) {
    stage = D3D9ShaderStage::Vertex;
  } else if (std::strncmp(profile, "ps_", 3) == 0) {
    stage = D3D9ShaderStage::Pixel;
  } else {
    return Fail(E_INVALIDARG, std::string("unknown profile ") + profile, errors);
  }
  // The text ends at the given length or at its first zero byte, whichever comes first, so it need
  // not be terminated.
  std::string source(text, strnlen(text, length));
  if (source.size() > kMaxShaderText) return Fail(D3DXERR_INVALIDDATA, "shader text too long", errors);
  // Checked on the text with comments and the other stage's lines removed, so an entry point that
  // exists only there does not count.
  if (!HasFunction(StageText(StripComments(source), stage), entry)) {
    return Fail(D3DXERR_INVALIDDATA, std::string("entry point ") + entry + " not found", errors);
  }

  D3D9ShaderData shader;
  shader.stage = stage;
  shader.entry = entry;
  // The version directive has to come before the rest of a GLSL text, so the prologue goes first.
  // The entry name is defined as main, the name GLSL starts from, which lets one text hold the
  // entry points of both stages.
  shader.source = std::string("#version 120\n#define ") + StageDefine(stage) + " 1\n#define " + entry + " main\n" + source;
  shader.uniforms = D3D9ParseUniforms(source, stage);
  // A device's back end compiles the stage now, so that a text that does not compile fails
  // here with the compiler's log.
  if (!D3D9LiveDevices().empty()) {
    D3D9BackEnd& backEnd = D3D9LiveDevices().back()->BackEnd();
    std::string log;
    HRESULT result = backEnd.CompileShader(shader, &log);
    // This compile was only a trial: the stage is deleted and its handle cleared, so the code
    // buffer carries no handle to something gone. Without a live device the trial is skipped, and
    // a bad text is refused only at shader creation.
    backEnd.DeleteShader(shader);
    shader.backEndHandle = 0;
    if (result < 0) return Fail(D3DXERR_INVALIDDATA, log, errors);
  }

  if (constants) {
    // "vs_2_0" -> 2.0, "ps_3_0" -> 3.0; a profile without digits counts as 2.0.
    DWORD major = 2, minor = 0;
    if (std::isdigit(static_cast<unsigned char>(profile[3]))) {
      major = static_cast<DWORD>(profile[3] - '0');
      // Each character is read only after the one before it matched, so a short profile such as
      // vs_2 is not read past its end. In ps_2_a the last character is no digit and the minor
      // version stays 0.
      if (profile[4] == '_' && std::isdigit(static_cast<unsigned char>(profile[5]))) {
        minor = static_cast<DWORD>(profile[5] - '0');
      }
    }
    DWORD version = stage == D3D9ShaderStage::Vertex ? D3DVS_VERSION(major, minor) : D3DPS_VERSION(major, minor);
    *constants = new D3D9ConstantTable(stage, version, shader.uniforms);
  }
  if (code) {
    auto* blob = new D3D9Blob(shader.source);
    // The shader is moved away here, so the constant table above must have taken its copy of the
    // uniforms first.
    blob->shader = std::move(shader);
    CodeBuffers()[static_cast<const DWORD*>(blob->GetBufferPointer())] = blob;
    *code = blob;
  }
  return D3D_OK;
}

HRESULT D3DXCompileShaderFromFileW(const WCHAR* path, const D3DXMACRO* defines, ID3DXInclude* include,
                                   const char* entry, const char* profile, DWORD flags, LPD3DXBUFFER* code,
                                   LPD3DXBUFFER* errors, LPD3DXCONSTANTTABLE* constants) {
  if (code) *code = nullptr;
  if (errors) *errors = nullptr;
  if (constants) *constants = nullptr;
  if (!path) return Fail(E_INVALIDARG, "no file name", errors);
  FILE* file = _wfopen(path, u"rb");
  if (!file) return Fail(D3DERR_NOTFOUND, "cannot open " + platform::Utf16ToUtf8(path), errors);
  std::string text;
  char chunk[4096];
  size_t got;
  // Stops soon after the limit is passed, so a huge file is not read whole. A chunk read after
  // that is dropped, which does no harm because the text is rejected below.
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0 && text.size() <= kMaxShaderText) {
    text.append(chunk, got);
  }
  // Asked before the file is closed, since the stream cannot be used afterwards.
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return Fail(D3DERR_NOTFOUND, "cannot read " + platform::Utf16ToUtf8(path), errors);
  if (text.size() > kMaxShaderText) return Fail(D3DXERR_INVALIDDATA, "shader text too long", errors);
  return D3DXCompileShader(text.c_str(), static_cast<UINT>(text.size()), defines, include, entry, profile, flags, code,
                           errors, constants);
}

// ---- Shader creation on the device ------------------------------------------------------

HRESULT D3D9Device::CreateVertexShader(const DWORD* code, IDirect3DVertexShader9** shader) {
  if (!shader) return D3DERR_INVALIDCALL;
  *shader = nullptr;
  const D3D9ShaderData* compiled = D3D9FindShaderCode(code);
  if (!compiled || compiled->stage != D3D9ShaderStage::Vertex) return D3DERR_INVALIDCALL;
  // A copy, so that compiling leaves the code buffer unchanged: several shaders can be made from
  // it, and it may be released once this returns.
  D3D9ShaderData data = *compiled;
  std::string log;
  if (m_backEnd->CompileShader(data, &log) < 0) return D3DERR_INVALIDCALL;
  auto* made = new D3D9VertexShader(this, std::move(data));
  if (m_logging) Log("CreateVertexShader %s", made->Name().c_str());
  *shader = made;
  return D3D_OK;
}

HRESULT D3D9Device::CreatePixelShader(const DWORD* code, IDirect3DPixelShader9** shader) {
  if (!shader) return D3DERR_INVALIDCALL;
  *shader = nullptr;
  const D3D9ShaderData* compiled = D3D9FindShaderCode(code);
  // Code compiled for the other stage is refused here just like a pointer that is not in the
  // registry.
  if (!compiled || compiled->stage != D3D9ShaderStage::Pixel) return D3DERR_INVALIDCALL;
  D3D9ShaderData data = *compiled;
  std::string log;
  if (m_backEnd->CompileShader(data, &log) < 0) return D3DERR_INVALIDCALL;
  auto* made = new D3D9PixelShader(this, std::move(data));
  if (m_logging) Log("CreatePixelShader %s", made->Name().c_str());
  *shader = made;
  return D3D_OK;
}
