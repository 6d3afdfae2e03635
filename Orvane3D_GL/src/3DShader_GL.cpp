/*
 * Compiles one GLSL fragment shader into an ARB program object and switches it on and off around
 * drawing. The loaders share one path: release what was there, call the base class, create the
 * shader object, then hand the text to BuildProgram, which leaves a linked program or none. Apply
 * puts the program in use with up to three textures, the Set methods write its uniforms by name,
 * and Unapply ends its use. While m_hProgram is zero, Apply does nothing and uniform lookups fail.
 */
#include "Orvane3D_GL/3DShader_GL.h"

#include <cstdio>

#include "GL.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DTexture.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

// The render flags Apply hands to the textures: of them ApplyStage reads only the alpha flag,
// so blending follows the texture's option 0x40 and the world's m_bAlphaBlend.
constexpr u32 kApplyRenderFlags = 0x18C3F;
constexpr char kSamplerNames[3][9] = {"Texture0", "Texture1", "Texture2"};
// Compile and link errors are written: they point at a broken data file.
constexpr u8 kLogErrors = 1;
constexpr u32 kInfoLogSize = 1024;

// Reads a whole open file: a buffer of its size (plus one byte) or null. *size receives the
// size; ERR_FAILED for an empty or unreadable file, ERR_OUT_OF_MEMORY when it cannot be held.
i32 ReadWholeFile(FILE* file, char** text, u32* size) {
  *text = nullptr;
  if (std::fseek(file, 0, SEEK_END) != 0) return ERR_FAILED;
  const long length = std::ftell(file);
  // The upper limit leaves room for the extra byte: 0x7FFFFFFE + 1 still fits a signed 32-bit
  // value, as does the GLint length that BuildProgram makes of the size.
  if (length <= 0 || length > 0x7FFFFFFE || std::fseek(file, 0, SEEK_SET) != 0) return ERR_FAILED;
  *text = static_cast<char*>(UTILS_ALLOC(static_cast<size_t>(length) + 1));
  if (!*text) return ERR_OUT_OF_MEMORY;
  // The file is read as one element of length bytes, so a short read returns 0 and fails. The
  // extra byte is not set here, so the text goes with its size and is not a terminated string.
  if (std::fread(*text, static_cast<size_t>(length), 1, file) != 1) {
    UTILS_FREE(*text);
    *text = nullptr;
    return ERR_FAILED;
  }
  *size = static_cast<u32>(length);
  return ERR_OK;
}

}  // namespace

C3DShader_GL::~C3DShader_GL() { DeleteObjects(); }

// Detaches before deleting, because GL keeps a deleted shader alive while it is attached to a
// program. The handles are tested first and zeroed last, so a repeated call, or one with nothing
// created, reaches no GL entry point.
void C3DShader_GL::DeleteObjects() {
  if (m_hProgram && m_hShader) glDetachObjectARB(m_hProgram, m_hShader);
  if (m_hProgram) glDeleteObjectARB(m_hProgram);
  if (m_hShader) glDeleteObjectARB(m_hShader);
  m_hProgram = m_hShader = 0;
}

// When the base class refuses, the GL objects stay as they are and the loaders stop before
// creating new ones.
i32 C3DShader_GL::Release() {
  if (C3DShader::Release() < 0) return ERR_FAILED;
  DeleteObjects();
  return ERR_OK;
}

i32 C3DShader_GL::CreateShaderObject() {
  const GLDeviceBlock* device = DeviceGL(m_pSharedInfos);
  // Without the ARB shader objects their entry points are null.
  m_hShader = device && device->m_bGLShaderObjects ? glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB) : 0;
  if (m_hShader) return ERR_OK;
  m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_DEVICE);
  return ERR_DEVICE;
}

i32 C3DShader_GL::BuildProgram(const char* text, u32 size) {
  const GLcharARB* source = text;
  const GLint length = static_cast<GLint>(size);
  glShaderSourceARB(m_hShader, 1, &source, &length);
  glCompileShaderARB(m_hShader);
  m_hProgram = glCreateProgramObjectARB();
  if (!m_hProgram) {
    m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_DEVICE);
    return ERR_DEVICE;
  }
  glAttachObjectARB(m_hProgram, m_hShader);
  glLinkProgramARB(m_hProgram);
  GLint compiled = 0, linked = 0;
  glGetObjectParameterivARB(m_hShader, GL_OBJECT_COMPILE_STATUS_ARB, &compiled);
  glGetObjectParameterivARB(m_hProgram, GL_OBJECT_LINK_STATUS_ARB, &linked);
  if (compiled && linked) return ERR_OK;
  // A shader that would fail at every use is refused now, with the driver's reasons.
  char info[kInfoLogSize] = {};
  // A failed compile is explained by the shader's log, a failed link by the program's. The buffer
  // starts zeroed and its last byte is held back, so info stays terminated.
  glGetInfoLogARB(compiled ? m_hProgram : m_hShader, kInfoLogSize - 1, nullptr, info);
  UtilsLog(m_pSharedInfos->m_szLogPath, kLogErrors, u"# C3DShader_GL: %s failed (%s): %S\n",
           compiled ? u"link" : u"compile", m_szName ? m_szName : u"", info);
  DeleteObjects();
  return ERR_FAILED;
}

i32 C3DShader_GL::MakeShaderFromAddress(const char* text, u32 size, const wchar* name) {
  if (Release() < 0) return ERR_FAILED;
  C3DShader::MakeShaderFromAddress(text, size, name);
  const i32 created = CreateShaderObject();
  if (created < 0) return created;
  // Without text the call fails with a shader object but no program; the next Release or the
  // destructor deletes that object.
  return text && size ? BuildProgram(text, size) : ERR_FAILED;
}

i32 C3DShader_GL::LoadShaderFromPacker(ResPacker* packer) {
  if (Release() < 0) return ERR_FAILED;
  C3DShader::LoadShaderFromPacker(packer);
  const i32 created = CreateShaderObject();
  if (created < 0) return created;
  // An empty entry is a short read.
  if (!packer || !packer->m_pFile || packer->m_nEntrySize == 0) return ERR_FAILED;
  char* text = static_cast<char*>(UTILS_ALLOC(static_cast<size_t>(packer->m_nEntrySize) + 1));
  if (!text) {
    m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  // Reads from where the packer's file stands now, so it must already be at the entry's first
  // byte.
  if (std::fread(text, packer->m_nEntrySize, 1, packer->m_pFile) != 1) {
    UTILS_FREE(text);
    return ERR_FAILED;
  }
  const i32 result = BuildProgram(text, packer->m_nEntrySize);
  UTILS_FREE(text);
  return result;
}

i32 C3DShader_GL::LoadShaderFromFile(const wchar* path) {
  if (Release() < 0) return ERR_FAILED;
  C3DShader::LoadShaderFromFile(path);
  const i32 created = CreateShaderObject();
  if (created < 0) return created;
  FILE* file = path ? _wfopen(path, u"rb") : nullptr;
  if (!file) {
    m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_FILE_NOT_FOUND);
    return ERR_FILE_NOT_FOUND;
  }
  char* text = nullptr;
  u32 size = 0;
  const i32 read = ReadWholeFile(file, &text, &size);
  std::fclose(file);
  if (read == ERR_OUT_OF_MEMORY) m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
  if (read < 0) return read;
  const i32 result = BuildProgram(text, size);
  UTILS_FREE(text);
  return result;
}

// ---- Use -------------------------------------------------------------------------------------

void C3DShader_GL::CaptureScreen(C3DTexture* texture, u32 level) {
  if (m_hProgram && texture) texture->CopyFromScreen(0, 1, 0, static_cast<i32>(level));
}

void C3DShader_GL::Apply(C3DTexture* texture0, C3DTexture* texture1, C3DTexture* texture2) {
  if (!m_hProgram) return;
  glUseProgramObjectARB(m_hProgram);
  // ApplyStage leaves its unit active and sets blending for the whole context, so going from 2
  // down to 0 ends on unit 0 with texture0's blend state when texture0 is given.
  if (texture2) texture2->ApplyStage(kApplyRenderFlags, 2);
  if (texture1) texture1->ApplyStage(kApplyRenderFlags, 1);
  if (texture0) texture0->ApplyStage(kApplyRenderFlags, 0);
  m_bUnit2 = texture2 ? 1 : 0;
  // Sampler n reads unit n. glUniform1iARB writes to the program in use, so this must follow
  // glUseProgramObjectARB; a sampler the shader lacks gives location -1, which GL ignores.
  for (GLint unit = 0; unit < 3; ++unit) glUniform1iARB(Location(kSamplerNames[unit]), unit);
}

void C3DShader_GL::Unapply() {
  if (m_hProgram) glUseProgramObjectARB(0);
  GLDeviceBlock* device = DeviceGL(m_pSharedInfos);
  if (m_bUnit2) {
    // Unit 2 is left empty and off, and later binds go to unit 0 again.
    ActiveUnit(device, 2);
    glBindTexture(GL_TEXTURE_2D, 0);
    SetCapability(device, GL_TEXTURE_2D, false);
    m_bUnit2 = 0;
  }
  ActiveUnit(device, 0);
}

// Gives -1 without a program, for a null name and for a uniform the linker dropped as unused, so a
// Set method can return ERR_FAILED for a name that does stand in the source.
i32 C3DShader_GL::Location(const char* name) const {
  return m_hProgram && name ? glGetUniformLocationARB(m_hProgram, name) : -1;
}

// The lookup uses m_hProgram but the write goes to the program in use, so the Set methods belong
// between Apply and Unapply.
i32 C3DShader_GL::SetInt(const char* name, i32 value) {
  const i32 location = Location(name);
  if (location < 0) return ERR_FAILED;
  glUniform1iARB(location, value);
  return ERR_OK;
}

i32 C3DShader_GL::SetFloat(const char* name, f32 value) {
  const i32 location = Location(name);
  if (location < 0) return ERR_FAILED;
  glUniform1fARB(location, value);
  return ERR_OK;
}

i32 C3DShader_GL::SetFloat2(const char* name, f32 x, f32 y) {
  const i32 location = Location(name);
  if (location < 0) return ERR_FAILED;
  const GLfloat v[2] = {x, y};
  glUniform2fvARB(location, 1, v);
  return ERR_OK;
}

i32 C3DShader_GL::SetFloat3(const char* name, f32 x, f32 y, f32 z) {
  const i32 location = Location(name);
  if (location < 0) return ERR_FAILED;
  const GLfloat v[3] = {x, y, z};
  glUniform3fvARB(location, 1, v);
  return ERR_OK;
}

i32 C3DShader_GL::SetFloat4(const char* name, f32 x, f32 y, f32 z, f32 w) {
  const i32 location = Location(name);
  if (location < 0) return ERR_FAILED;
  const GLfloat v[4] = {x, y, z, w};
  glUniform4fvARB(location, 1, v);
  return ERR_OK;
}
