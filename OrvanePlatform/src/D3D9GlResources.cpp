// Textures and shaders of the OpenGL back end: texel upload from the device's system-memory
// levels, stage compilation, programs per (vertex, pixel) pair and their constants.
#include <cctype>
#include <cstdio>

#include "D3D9Gl.h"

namespace d3d9gl {

namespace {

// How a Direct3D texel format is given to OpenGL: internal format, format, type.
struct TexelFormat {
  GLint internal;
  // format and type describe the texels as they lie in memory, while internal is how OpenGL stores
  // them. The two need not have the same number of channels.
  GLenum format;
  GLenum type;
};

// A format outside the table gives false and leaves out untouched. UploadTexture then returns
// before it makes any OpenGL texture.
bool TexelFormatOf(D3DFORMAT format, TexelFormat* out) {
  switch (format) {
    // A Direct3D format names its channels from the highest bits down, so in memory the
    // little-endian texel has the bytes B, G, R, A, which is GL_BGRA order.
    case D3DFMT_A8R8G8B8: *out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE}; return true;
    // The X byte is not read: the texture has no alpha, so it samples as 1.
    case D3DFMT_X8R8G8B8: *out = {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE}; return true;
    case D3DFMT_A8L8: *out = {GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE}; return true;
    case D3DFMT_L8: *out = {GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE}; return true;
    case D3DFMT_A8: *out = {GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE}; return true;
    // The packed type without REV puts the first channel in the highest bits, so red comes first
    // and the format is GL_RGB.
    case D3DFMT_R5G6B5: *out = {GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5}; return true;
    // The REV types start from the lowest bits: blue takes bits 0 to 4, green 5 to 9, red 10 to 14
    // and alpha bit 15. GL_RGB5 drops that last bit here; the next case keeps it.
    case D3DFMT_X1R5G5B5: *out = {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV}; return true;
    case D3DFMT_A1R5G5B5: *out = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV}; return true;
    case D3DFMT_A4R4G4B4: *out = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV}; return true;
    default: return false;
  }
}

// The number a sampler's name ends with (Texture2 -> 2), or -1.
int TrailingDigit(const std::string& name) {
  // Only the last character counts, so Texture12 gives 2. The cast is needed because isdigit is
  // undefined for negative char values.
  return !name.empty() && std::isdigit(static_cast<unsigned char>(name.back())) ? name.back() - '0' : -1;
}

int Components(const std::string& type) {
  if (type == "vec2") return 2;
  if (type == "vec3") return 3;
  if (type == "vec4") return 4;
  return 1;
}

std::string InfoLog(GLuint object, bool program) {
  GLint length = 0;
  if (program) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  // The reported length includes the terminating zero and is 0 when there is no log. At least one
  // zero byte is kept, so the strlen below then finds an empty string.
  std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
  if (program) {
    glGetProgramInfoLog(object, length, nullptr, log.data());
  } else {
    glGetShaderInfoLog(object, length, nullptr, log.data());
  }
  log.resize(std::strlen(log.c_str()));
  return log;
}

}  // namespace

// ---- Textures -------------------------------------------------------------------------------

void GlBackEnd::UploadTexture(D3D9TextureData& texture) {
  TexelFormat format;
  // The row length set below counts texels, not bytes, so a pitch that is no whole number of
  // texels cannot be expressed and the upload is dropped. Nothing is reported to the caller.
  if (!MakeCurrent() || !TexelFormatOf(texture.format, &format) || !texture.width || !texture.height ||
      !texture.bytesPerTexel || texture.pitch % texture.bytesPerTexel ||
      texture.bits.size() < static_cast<size_t>(texture.pitch) * texture.height) {
    return;
  }
  GLuint name = static_cast<GLuint>(texture.backEndHandle);
  if (!name) {
    glGenTextures(1, &name);
    texture.backEndHandle = name;
  }
  m_pipeline.BindForUpload(name);
  TextureStorage& storage = m_textures[name];
  // Rows may be padded: with a pitch of 256 bytes and 4-byte texels the row length is 64, even if
  // the texture is only 60 texels wide.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(texture.pitch / texture.bytesPerTexel));
  const GLsizei width = static_cast<GLsizei>(texture.width), height = static_cast<GLsizei>(texture.height);
  // With size and format unchanged, the texels are replaced inside the existing storage. Otherwise
  // the storage is defined anew and its description recorded for the next upload.
  if (storage.width == texture.width && storage.height == texture.height && storage.format == texture.format) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format.format, format.type, texture.bits.data());
  } else {
    // One level: the sampler's mip filter has nothing to choose. Direct3D's default sampler
    // states (point filters, wrap) until a draw sets the stage's own.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, format.internal, width, height, 0, format.format, format.type, texture.bits.data());
    storage = {texture.width, texture.height, texture.format};
    m_pipeline.TextureMade(name);
  }
  // The row length is context state, so it must go back to 0 (rows as wide as the image) or it
  // would skew later uploads.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void GlBackEnd::DeleteTexture(D3D9TextureData& texture) {
  GLuint name = static_cast<GLuint>(texture.backEndHandle);
  texture.backEndHandle = 0;
  if (!name || !MakeCurrent()) return;
  glDeleteTextures(1, &name);
  // OpenGL may hand out a deleted name again. A stale entry of the same size and format would send
  // the new texture to glTexSubImage2D before it has any storage.
  m_textures.erase(name);
  m_pipeline.TextureDeleted(name);
}

// ---- Shaders --------------------------------------------------------------------------------

HRESULT GlBackEnd::CompileShader(D3D9ShaderData& shader, std::string* log) {
  if (!MakeCurrent()) return D3DERR_INVALIDCALL;
  const GLenum type = shader.stage == D3D9ShaderStage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER;
  const GLuint object = glCreateShader(type);
  const GLchar* text = shader.source.c_str();
  const GLint length = static_cast<GLint>(shader.source.size());
  glShaderSource(object, 1, &text, &length);
  glCompileShader(object);
  GLint status = GL_FALSE;
  glGetShaderiv(object, GL_COMPILE_STATUS, &status);
  // A stage is linked alone once, so that a text that compiles but cannot link (no entry
  // point, a stage output missing) fails here, where its log can be shown, and not at a draw.
  GLuint program = 0;
  if (status == GL_TRUE) {
    program = glCreateProgram();
    glAttachShader(program, object);
    glLinkProgram(program);
    // The link result overwrites the compile result, so the one test below covers both failures.
    // program is still 0 if compilation failed, which selects the log to read.
    glGetProgramiv(program, GL_LINK_STATUS, &status);
  }
  if (status != GL_TRUE) {
    if (log) *log = program ? InfoLog(program, true) : InfoLog(object, false);
    if (program) glDeleteProgram(program);
    glDeleteShader(object);
    return E_FAIL;
  }
  // Only the trial program goes. The shader object stays alive for LinkProgram to attach to its
  // pairs.
  glDeleteProgram(program);
  shader.backEndHandle = object;
  return D3D_OK;
}

void GlBackEnd::DeleteShader(D3D9ShaderData& shader) {
  const uintptr_t handle = shader.backEndHandle;
  shader.backEndHandle = 0;
  if (!handle || !MakeCurrent()) return;
  // Each cached pair that uses this shader must go too, since OpenGL may reuse the name and a
  // later shader would then find the old pair's program. A missing stage has key 0, which never
  // equals the handle.
  for (auto it = m_programs.begin(); it != m_programs.end();) {
    if (it->first.first == handle || it->first.second == handle) {
      // A program in use is only marked for deletion, so it is taken out of use first.
      if (it->second.name == m_programInUse) {
        glUseProgram(0);
        m_programInUse = 0;
      }
      if (it->second.name) glDeleteProgram(it->second.name);
      it = m_programs.erase(it);
    } else {
      ++it;
    }
  }
  glDeleteShader(static_cast<GLuint>(handle));
}

Program* GlBackEnd::LinkProgram(const D3D9ShaderData* vertex, const D3D9ShaderData* pixel) {
  const uintptr_t v = vertex ? vertex->backEndHandle : 0, p = pixel ? pixel->backEndHandle : 0;
  if ((vertex && !v) || (pixel && !p)) return nullptr;
  // A pair is linked once. A failed pair stays in the map with name 0 and failed set, so it is
  // neither linked nor reported again until DeleteShader removes it.
  auto [it, made] = m_programs.try_emplace({v, p});
  Program& program = it->second;
  if (!made) return &program;
  // One stage alone runs with the fixed-function pipeline on the other side.
  program.name = glCreateProgram();
  if (v) glAttachShader(program.name, static_cast<GLuint>(v));
  if (p) glAttachShader(program.name, static_cast<GLuint>(p));
  glLinkProgram(program.name);
  GLint status = GL_FALSE;
  glGetProgramiv(program.name, GL_LINK_STATUS, &status);
  if (status != GL_TRUE) {
    std::fprintf(stderr, "D3D9 shader pair does not link: %s\n", InfoLog(program.name, true).c_str());
    glDeleteProgram(program.name);
    program.name = 0;
    program.failed = true;
    return &program;
  }
  BindSamplers(program, vertex, pixel);
  return &program;
}

void GlBackEnd::BindSamplers(Program& program, const D3D9ShaderData* vertex, const D3D9ShaderData* pixel) {
  glUseProgram(program.name);
  GLint next = 0;
  // The unit counter runs on from the vertex to the pixel stage. Samplers Base, Texture2 and
  // Detail, in that order, get units 0, 2 and 3.
  for (const D3D9ShaderData* shader : {vertex, pixel}) {
    if (!shader) continue;
    for (const D3D9UniformInfo& uniform : shader->uniforms) {
      if (uniform.type != "sampler2D") continue;
      const GLint location = glGetUniformLocation(program.name, uniform.name.c_str());
      const int digit = TrailingDigit(uniform.name);
      const GLint unit = digit >= 0 && digit < kUnitCount ? digit : next;
      if (location >= 0) glUniform1i(location, unit);
      next = std::max(next, unit + 1);
    }
  }
  // glUniform1i writes to the program in use, hence the switch above; this restores the one
  // m_programInUse records.
  glUseProgram(m_programInUse);
}

void GlBackEnd::UploadConstants(Program& program, const D3D9State& state, const D3D9ShaderData* vertex,
                                const D3D9ShaderData* pixel) {
  const D3D9ShaderData* stages[2] = {vertex, pixel};
  for (int stage = 0; stage < 2; ++stage) {
    const D3D9ShaderData* shader = stages[stage];
    const D3D9ConstantStore& store = state.constants[stage];
    // OpenGL keeps uniform values per program, so each program remembers the store version it last
    // received for each stage. The program must already be in use here, as the glUniform calls
    // name none.
    if (!shader || program.uploaded[stage] == store.version) continue;
    for (const D3D9Constant& constant : store.constants) {
      const D3D9UniformInfo* info = nullptr;
      for (const D3D9UniformInfo& uniform : shader->uniforms)
        if (uniform.name == constant.name) info = &uniform;
      if (!info) continue;
      // The location is cached even when it is -1, so OpenGL is asked once per name and program.
      auto [found, made] = program.locations.try_emplace(constant.name, -1);
      if (made) found->second = glGetUniformLocation(program.name, constant.name.c_str());
      const GLint location = found->second;
      if (location < 0) continue;
      const std::string& type = info->type;
      const GLsizei limit = static_cast<GLsizei>(std::max<UINT>(1, info->arrayLength));
      if (type == "mat4") {
        // Transposed, so that the text's v * M is the row-vector product v x M (D3DX9.h).
        glUniformMatrix4fv(location, 1, GL_TRUE, constant.values);
      } else if (type == "bool" || type == "int") {
        // The cast truncates towards zero, so 2.7 arrives as 2 and 0.5 as 0, which is false for a
        // bool.
        glUniform1i(location, static_cast<GLint>(constant.values[0]));
      } else if (type == "float" || type == "vec2" || type == "vec3" || type == "vec4") {
        const int components = Components(type);
        const bool vector = constant.kind == D3D9ConstantKind::Vector;
        // count is in floats: 12 of them for a vec4 array of 8 make 3 elements, and 40 would make
        // 10, cut to 8. A Vector constant is always one element.
        const GLsizei elements =
            std::min(limit, std::max<GLsizei>(1, vector ? 1 : static_cast<GLsizei>(constant.count) / components));
        switch (components) {
          case 1: glUniform1fv(location, elements, constant.values); break;
          case 2: glUniform2fv(location, elements, constant.values); break;
          case 3: glUniform3fv(location, elements, constant.values); break;
          default: glUniform4fv(location, elements, constant.values); break;
        }
      }
    }
    program.uploaded[stage] = store.version;
  }
}

}  // namespace d3d9gl
