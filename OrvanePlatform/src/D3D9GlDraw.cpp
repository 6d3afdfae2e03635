// Draws of the OpenGL back end: the device's vertex layouts as client arrays (fed from buffer objects kept in
// step with the device's system-memory buffers), the shader program of the draw, the draw call.
#include "D3D9Gl.h"

#include <cstdint>

namespace d3d9gl {

namespace {

// A field of the bound buffer object: GL takes its byte offset where a pointer stands, and the
// base is then null, so the offset is added as a number.
GLvoid* At(const GLvoid* base, int offset) {
  return reinterpret_cast<GLvoid*>(reinterpret_cast<uintptr_t>(base) + static_cast<uintptr_t>(offset));
}

void ClientState(GLenum array, bool on, bool* current, bool force) {
  if (!force && on == *current) return;
  if (on) {
    glEnableClientState(array);
  } else {
    glDisableClientState(array);
  }
  *current = on;
}

}  // namespace

bool PrimitiveMode(D3DPRIMITIVETYPE type, GLenum* mode) {
  switch (type) {
    case D3DPT_POINTLIST: *mode = GL_POINTS; return true;
    case D3DPT_LINELIST: *mode = GL_LINES; return true;
    case D3DPT_LINESTRIP: *mode = GL_LINE_STRIP; return true;
    case D3DPT_TRIANGLELIST: *mode = GL_TRIANGLES; return true;
    case D3DPT_TRIANGLESTRIP: *mode = GL_TRIANGLE_STRIP; return true;
    case D3DPT_TRIANGLEFAN: *mode = GL_TRIANGLE_FAN; return true;
    default: return false;
  }
}

// ---- Buffers --------------------------------------------------------------------------------

GLuint GlBackEnd::SyncBuffer(const D3D9BufferData& buffer, GLenum target) {
  BufferObject& object = m_buffers[&buffer];
  if (!object.name) {
    glGenBuffers(1, &object.name);
    object.version = buffer.version + 1;
  }
  glBindBuffer(target, object.name);
  if (object.version != buffer.version) {
    glBufferData(target, static_cast<GLsizeiptr>(buffer.bytes.size()), buffer.bytes.data(), GL_DYNAMIC_DRAW);
    object.version = buffer.version;
  }
  return object.name;
}

void GlBackEnd::DeleteBuffer(D3D9BufferData& buffer) {
  auto found = m_buffers.find(&buffer);
  if (found == m_buffers.end()) return;
  if (MakeCurrent()) {
    if (m_boundArrayBuffer == found->second.name) m_boundArrayBuffer = 0;
    glDeleteBuffers(1, &found->second.name);
  }
  m_buffers.erase(found);
}

const GLvoid* GlBackEnd::VertexSource(const D3D9Draw& draw) {
  if (!draw.vertexBuffer) {
    if (m_boundArrayBuffer) glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_boundArrayBuffer = 0;
    return draw.vertices;
  }
  const GLuint name = SyncBuffer(*draw.vertexBuffer, GL_ARRAY_BUFFER);
  m_boundArrayBuffer = name;
  return reinterpret_cast<const GLvoid*>(static_cast<uintptr_t>(draw.vertexOffset));
}

const GLvoid* GlBackEnd::IndexSource(const D3D9Draw& draw) {
  if (!draw.indexBuffer) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return draw.indices;
  }
  SyncBuffer(*draw.indexBuffer, GL_ELEMENT_ARRAY_BUFFER);
  return reinterpret_cast<const GLvoid*>(static_cast<uintptr_t>(draw.indexOffset));
}

void GlBackEnd::SetArrays(const D3D9VertexLayout& layout, const GLvoid* vertices, UINT stride, bool secondary) {
  const bool force = !m_arrays.valid;
  const GLsizei s = static_cast<GLsizei>(stride);
  if (force) glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, s, At(vertices, layout.position));
  // Lighting, fog and the pre-transformed path read only what the layout has; a missing normal
  // is none at all, a missing diffuse colour opaque white, as on Direct3D.
  ClientState(GL_NORMAL_ARRAY, layout.normal >= 0, &m_arrays.normal, force);
  if (layout.normal >= 0) {
    glNormalPointer(GL_FLOAT, s, At(vertices, layout.normal));
  } else {
    glNormal3f(0.0f, 0.0f, 0.0f);
  }
  ClientState(GL_COLOR_ARRAY, layout.diffuse >= 0, &m_arrays.color, force);
  if (layout.diffuse >= 0) {
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, s, At(vertices, layout.diffuse));
  } else {
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  }
  // Arrays nothing reads are left off: the software rasteriser fetches every enabled one.
  ClientState(GL_SECONDARY_COLOR_ARRAY, secondary, &m_arrays.secondary, force);
  if (secondary) glSecondaryColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, s, At(vertices, layout.specular));
  m_arrays.valid = true;
}

// ---- Draws ----------------------------------------------------------------------------------

HRESULT GlBackEnd::Draw(D3D9State& state, const D3D9Draw& draw) {
  if (!MakeCurrent()) return D3DERR_INVALIDCALL;
  GLenum mode;
  const D3D9VertexLayout& layout = draw.layout;
  if (!PrimitiveMode(draw.type, &mode) || layout.position < 0 || !draw.vertices || !draw.stride) return D3DERR_INVALIDCALL;
  if (!UseProgram(state)) return D3DERR_INVALIDCALL;
  const bool fixedVertex = state.vertexShader == nullptr, fixedPixel = state.pixelShader == nullptr;
  m_pipeline.Apply(state, layout, fixedVertex, fixedPixel);

  // The specular colour is added after texturing when lighting is off; lit vertices get theirs
  // from the lights.
  const bool separateSpecular = layout.specular >= 0 && fixedVertex && !state.renderStates[D3DRS_LIGHTING] &&
                                state.renderStates[D3DRS_SPECULARENABLE];
  const GLvoid* vertices = VertexSource(draw);
  SetArrays(layout, vertices, draw.stride, separateSpecular);
  m_pipeline.Capabilities().Set(GL_COLOR_SUM, separateSpecular);
  // Each unit that samples a texture reads the coordinate set its stage names (TEXCOORDINDEX);
  // a pixel shader may read set n on unit n.
  for (int unit = 0; unit < kUnitCount; ++unit) {
    const int set = fixedPixel ? static_cast<int>(state.stageStates[unit][D3DTSS_TEXCOORDINDEX] & 0xFFFF) : unit;
    const bool on = set < 2 && layout.texcoord[set] >= 0 && (!fixedPixel || m_pipeline.Samples(unit));
    // The client unit is selected only for a unit whose array is or was on.
    if (!on && !m_arrays.texCoord[unit]) continue;
    if (m_arrays.clientUnit != unit) glClientActiveTexture(GL_TEXTURE0 + unit);
    m_arrays.clientUnit = unit;
    ClientState(GL_TEXTURE_COORD_ARRAY, on, &m_arrays.texCoord[unit], false);
    if (on) glTexCoordPointer(2, GL_FLOAT, static_cast<GLsizei>(draw.stride), At(vertices, layout.texcoord[set]));
  }

  const GLsizei count = static_cast<GLsizei>(draw.indexCount);
  if (draw.indices) {
    const GLvoid* indices = IndexSource(draw);
    const GLenum type = draw.indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    glDrawRangeElements(mode, 0, draw.vertexCount ? draw.vertexCount - 1 : 0, count, type, indices);
  } else {
    glDrawArrays(mode, 0, count);
  }
  return D3D_OK;
}

// ---- Programs -------------------------------------------------------------------------------

bool GlBackEnd::UseProgram(D3D9State& state) {
  const D3D9ShaderData* vertex = state.vertexShader;
  const D3D9ShaderData* pixel = state.pixelShader;
  Program* program = vertex || pixel ? LinkProgram(vertex, pixel) : nullptr;
  if ((vertex || pixel) && (!program || program->failed)) return false;
  const GLuint name = program ? program->name : 0;
  if (name != m_programInUse) {
    glUseProgram(name);
    m_programInUse = name;
  }
  if (program) UploadConstants(*program, state, vertex, pixel);
  return true;
}

}  // namespace d3d9gl
