// Fixed-function translation of the Direct3D 9 device state into the OpenGL compatibility
// pipeline (conventions in D3D9Gl.h).
#include <algorithm>
#include <cmath>

#include "D3D9Gl.h"

namespace d3d9gl {

namespace {

// Direct3D numbers its comparisons from 1 in the table's order, so the index is one less:
// LESSEQUAL is 4 and reads kTable[3], GL_LEQUAL. A value outside 1 to 8, such as an unset 0,
// passes everything instead of reading beyond the table.
GLenum CompareFunc(DWORD compare) {
  static constexpr GLenum kTable[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return compare >= 1 && compare <= 8 ? kTable[compare - 1] : GL_ALWAYS;
}

GLenum BlendFactor(DWORD blend, bool source) {
  switch (blend) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    // Saturated source alpha exists for the source factor only; as a destination it is taken
    // as the source alpha it saturates.
    case D3DBLEND_SRCALPHASAT: return source ? GL_SRC_ALPHA_SATURATE : GL_SRC_ALPHA;
    case D3DBLEND_BOTHSRCALPHA: return source ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_BOTHINVSRCALPHA: return source ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    // The constant colour these two factors read is sent separately by ApplyRenderStates through
    // glBlendColor, when D3DRS_BLENDFACTOR changes.
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    // An unknown factor becomes ONE for the source and ZERO for the destination, which under the
    // add equation writes the source colour as if there were no blending.
    default: return source ? GL_ONE : GL_ZERO;
  }
}

GLenum BlendEquation(DWORD op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

// The names cross over between the two interfaces: Direct3D's INCRSAT stops at the maximum, which
// is OpenGL's plain GL_INCR, while Direct3D's plain INCR wraps round, which is GL_INCR_WRAP. The
// decrements pair up the same way. Anything unknown keeps the stored value.
GLenum StencilOp(DWORD op) {
  switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

// Direct3D packs a colour as 0xAARRGGBB and OpenGL wants red first, so the bytes are reordered as
// they are scaled to 0..1. 0x80FF4000 gives red 1.0, green 64/255 = 0.251, blue 0 and alpha
// 128/255 = 0.502.
void ArgbToFloats(D3DCOLOR argb, GLfloat out[4]) {
  out[0] = static_cast<GLfloat>((argb >> 16) & 0xFF) / 255.0f;
  out[1] = static_cast<GLfloat>((argb >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<GLfloat>(argb & 0xFF) / 255.0f;
  out[3] = static_cast<GLfloat>(argb >> 24) / 255.0f;
}

// Float render states travel as the bit pattern of the float in a DWORD, so the bits are copied
// and not converted: 0x3F800000 is 1.0. A cast of the number would give about a thousand million
// instead.
float StateFloat(DWORD bits) {
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

// Compares just the named entries of two state arrays and stops at the first difference. Each
// listed state is used directly as an index, so it must lie within both arrays.
bool Differs(const DWORD* a, const DWORD* b, std::initializer_list<DWORD> states) {
  for (DWORD s : states)
    if (a[s] != b[s]) return true;
  return false;
}

template <typename T>
bool Same(const T& a, const T& b) {
  // The comparison is by bytes over the whole object; an array argument is deduced as an array, so
  // sizeof covers all its elements. Two values that are equal as numbers but differ in bits, such
  // as 0.0 and -0.0, count as different, which costs no more than sending a state again.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// No transposition is needed: Direct3D stores rows for row vectors and OpenGL columns for column
// vectors, so the sixteen floats of the same transform lie in the same order in memory. The
// pointer refers into the argument, which must outlive its use.
const GLfloat* Floats(const D3DMATRIX& m) { return &m.m[0][0]; }
const GLfloat* Floats(const D3DCOLORVALUE& c) { return &c.r; }

// Direct3D's clip depth 0..w as OpenGL's -w..w, for contexts without clip control: z' = 2z - w.
void LoadProjection(const D3DMATRIX& projection, bool clipControl) {
  if (clipControl) {
    glLoadMatrixf(Floats(projection));
    return;
  }
  D3DMATRIX fixed = projection;
  // With row vectors, column 2 produces clip z and column 3 clip w, so the change is made once per
  // row. Take rows 2 and 3 with z entries 1 and -1 and w entries 1 and 0: the z entries become 2 -
  // 1 = 1 and -2. A point at depth 1 then goes from z = 0, w = 1 to z = -1, w = 1, the near plane
  // in OpenGL.
  for (int row = 0; row < 4; ++row) fixed.m[row][2] = 2.0f * projection.m[row][2] - projection.m[row][3];
  glLoadMatrixf(Floats(fixed));
}

// ---- Texture stages -------------------------------------------------------------------------

// A stage argument as a combiner source and operand.
void Argument(DWORD argument, bool alpha, GLenum* source, GLenum* operand) {
  // The mask strips the COMPLEMENT and ALPHAREPLICATE flags, which would otherwise make every
  // flagged argument fall to the default. They are read separately below to choose the operand.
  switch (argument & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
    case D3DTA_SPECULAR: *source = GL_PRIMARY_COLOR; break;
    case D3DTA_TEXTURE: *source = GL_TEXTURE; break;
    case D3DTA_TFACTOR:
    case D3DTA_CONSTANT: *source = GL_CONSTANT; break;
    default: *source = GL_PREVIOUS; break;  // CURRENT, TEMP
  }
  const bool complement = (argument & D3DTA_COMPLEMENT) != 0;
  // The alpha side of a combiner accepts alpha operands alone, so it takes this branch whatever
  // the flags. The colour side comes here when the argument asks for its alpha to be spread over
  // red, green and blue.
  if (alpha || (argument & D3DTA_ALPHAREPLICATE)) {
    *operand = complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
  } else {
    *operand = complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
  }
}

// One side (colour or alpha) of a unit's combiner: op with Direct3D arguments 1, 2 and 0.
Pipeline::CombinerSide Combiner(bool alpha, DWORD op, DWORD arg1, DWORD arg2, DWORD arg0) {
  GLenum mode = GL_MODULATE;
  GLfloat factor = 1.0f;
  // The array follows the combiner's source order, 0, 1 and 2, not Direct3D's argument numbers.
  // Two-argument operations use the first two entries as they stand; the cases below reorder
  // entries where the OpenGL formula needs it.
  DWORD args[3] = {arg1, arg2, arg0};
  switch (op) {
    case D3DTOP_SELECTARG1: mode = GL_REPLACE; break;
    // GL_REPLACE reads source 0 alone, so the second argument has to be moved there.
    case D3DTOP_SELECTARG2:
      mode = GL_REPLACE;
      args[0] = arg2;
      break;
    case D3DTOP_MODULATE2X: factor = 2.0f; break;
    case D3DTOP_MODULATE4X: factor = 4.0f; break;
    case D3DTOP_ADD: mode = GL_ADD; break;
    case D3DTOP_ADDSIGNED: mode = GL_ADD_SIGNED; break;
    // GL_ADD_SIGNED computes a + b - 0.5 and the scale is applied after it: 0.5 and 0.6 give 0.6,
    // doubled to 1.2, which is then clamped to 1.
    case D3DTOP_ADDSIGNED2X:
      mode = GL_ADD_SIGNED;
      factor = 2.0f;
      break;
    case D3DTOP_SUBTRACT: mode = GL_SUBTRACT; break;
    // arg1 x arg2 + arg0: MODULATE_ADD computes source0 x source2 + source1.
    case D3DTOP_MULTIPLYADD:
      mode = GL_MODULATE_ADD_ATI;
      args[0] = arg1, args[1] = arg0, args[2] = arg2;
      break;
    // arg0 x arg1 + (1 - arg0) x arg2: INTERPOLATE computes s0 x s2 + s1 x (1 - s2).
    case D3DTOP_LERP:
      mode = GL_INTERPOLATE;
      args[0] = arg1, args[1] = arg2, args[2] = arg0;
      break;
    case D3DTOP_BLENDDIFFUSEALPHA:
    case D3DTOP_BLENDTEXTUREALPHA:
    case D3DTOP_BLENDFACTORALPHA:
    case D3DTOP_BLENDCURRENTALPHA: {
      // The table is indexed by distance from BLENDDIFFUSEALPHA. The four operations are not
      // consecutive: between FACTORALPHA and CURRENTALPHA lies one that has no case here, so the 0
      // merely fills its place and CURRENTALPHA finds its entry at index 4.
      static constexpr DWORD kAlphaOf[] = {D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTA_TFACTOR, 0, D3DTA_CURRENT};
      mode = GL_INTERPOLATE;
      // Source 2 is the weight of GL_INTERPOLATE, and ALPHAREPLICATE makes Argument choose an
      // alpha operand on the colour side too. With a texture alpha of 0.25, BLENDTEXTUREALPHA
      // yields 0.25 x arg1 + 0.75 x arg2.
      args[2] = kAlphaOf[op - D3DTOP_BLENDDIFFUSEALPHA] | D3DTA_ALPHAREPLICATE;
      break;
    }
    default: break;  // MODULATE and the operations the engine never asks for
  }
  Pipeline::CombinerSide side;
  side.combine = static_cast<GLint>(mode);
  side.scale = factor;
  // All three sources are filled even for modes that read fewer, so that ApplyEnvironment has a
  // complete side to compare with what it last sent.
  for (int i = 0; i < 3; ++i) {
    GLenum source, operand;
    Argument(args[i], alpha, &source, &operand);
    side.sources[i] = static_cast<GLint>(source);
    side.operands[i] = static_cast<GLint>(operand);
  }
  return side;
}

// The environment of a fixed-function unit from its stage states (Unit::inputs).
Pipeline::Environment EnvironmentOf(const DWORD inputs[9]) {
  // The inputs hold the colour operation, its arguments 1, 2 and 0, the same four for alpha, and
  // last the texture factor. ApplyEnvironment builds the array, and the two must keep the same
  // order.
  Pipeline::Environment environment;
  environment.mode = GL_COMBINE;
  // The texture factor becomes the unit's environment colour, which is what GL_CONSTANT reads when
  // Argument translates TFACTOR.
  ArgbToFloats(inputs[8], environment.color);
  environment.sides[0] = Combiner(false, inputs[0], inputs[1], inputs[2], inputs[3]);
  // A disabled alpha operation under an enabled colour one passes the alpha on unchanged.
  if (inputs[4] == D3DTOP_DISABLE) {
    environment.sides[1] = Combiner(true, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_CURRENT, D3DTA_CURRENT);
  } else {
    environment.sides[1] = Combiner(true, inputs[4], inputs[5], inputs[6], inputs[7]);
  }
  return environment;
}

GLint Address(DWORD address) {
  switch (address) {
    case D3DTADDRESS_WRAP: return GL_REPEAT;
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_CLAMP_TO_EDGE;
  }
}

// Textures have one level, so the mip filter has nothing to choose; anisotropic is linear.
GLint Filter(DWORD filter) { return filter == D3DTEXF_POINT || filter == D3DTEXF_NONE ? GL_NEAREST : GL_LINEAR; }

}  // namespace

// ---- Pipeline -------------------------------------------------------------------------------

void Pipeline::Create(bool clipControl) {
  // Needs a current context. The 1 x 1 white texture stands in on enabled units that have no
  // texture of their own, so their combiner still runs; a maximum level of 0 makes it complete
  // without mipmaps. Invalidate comes last because the bind calls here bypass the records kept for
  // the units.
  m_clipControl = clipControl;
  const GLubyte white[4] = {255, 255, 255, 255};
  glGenTextures(1, &m_white);
  glBindTexture(GL_TEXTURE_2D, m_white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glBindTexture(GL_TEXTURE_2D, 0);
  // States that never change: clockwise front faces (see D3D9Gl.h), fog by eye distance.
  glFrontFace(GL_CW);
  glFogi(GL_FOG_COORDINATE_SOURCE, GL_FRAGMENT_DEPTH);
  glHint(GL_FOG_HINT, GL_NICEST);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  Invalidate();
}

// Must run while the context is still current, as the back end's destructor arranges. Clearing the
// name makes a second call harmless.
void Pipeline::Destroy() {
  if (m_white) glDeleteTextures(1, &m_white);
  m_white = 0;
}

// Forgets what OpenGL is believed to hold, without calling OpenGL, so that the next Apply sends
// the state again. It is needed whenever state may have changed behind these records, as when
// another context had the thread. The map entries of the samplers are reset in place, not erased.
void Pipeline::Invalidate() {
  m_capsAsked = m_statesValid = m_masksValid = m_scissorValid = false;
  m_transformsValid = m_lightsValid = m_litValid = false;
  m_caps.Invalidate();
  for (Unit& unit : m_units) unit = Unit{};
  for (auto& [name, sampler] : m_samplers) sampler = Sampler{};
}

// An upload takes over the binding of whichever unit is active; a negative active unit means that
// it is unknown, and unit 0 is then chosen. Recording the new binding is what lets ApplyUnit
// notice that the unit no longer holds the texture of the draw and bind it again.
void Pipeline::BindForUpload(GLuint name) {
  if (m_caps.ActiveUnit() < 0) m_caps.SetActiveUnit(0);
  glBindTexture(GL_TEXTURE_2D, name);
  Unit& unit = m_units[m_caps.ActiveUnit()];
  unit.bound = true;
  unit.texture = name;
}

// Records the parameters a new texture is taken to have. They must be the ones the texture object
// really has at this point, because ApplySampler sends nothing for a value that equals the record.
void Pipeline::TextureMade(GLuint name) {
  Sampler& sampler = m_samplers[name];
  sampler.values[0] = sampler.values[1] = GL_REPEAT;
  sampler.values[2] = sampler.values[3] = GL_NEAREST;
}

// OpenGL puts binding 0 back where a deleted texture was bound, and the records follow. Names can
// be given out again: without this, a new texture under the old name would look already bound, and
// a unit would keep a pointer to an erased map element.
void Pipeline::TextureDeleted(GLuint name) {
  m_samplers.erase(name);
  for (Unit& unit : m_units) {
    if (unit.texture == name) unit.texture = 0;
    if (unit.samplerTexture == name) unit.sampler = nullptr;
  }
}

// Brings OpenGL into line with the device state before a draw. The order matters: the capabilities
// are compared with m_rs and m_statesPretransformed before ApplyRenderStates overwrites both, and
// the transforms come before the lighting, because a changed view marks the lights as out of date.
void Pipeline::Apply(D3D9State& state, const D3D9VertexLayout& layout, bool fixedVertex, bool fixedPixel) {
  const bool pretransformed = layout.pretransformed && fixedVertex;
  if (!m_capsAsked || pretransformed != m_statesPretransformed ||
      Differs(state.renderStates, m_rs,
              {D3DRS_SCISSORTESTENABLE, D3DRS_ZENABLE, D3DRS_ALPHATESTENABLE, D3DRS_ALPHABLENDENABLE,
               D3DRS_STENCILENABLE, D3DRS_CULLMODE, D3DRS_NORMALIZENORMALS, D3DRS_FOGENABLE, D3DRS_FOGTABLEMODE,
               D3DRS_FOGVERTEXMODE})) {
    ApplyCapabilities(state, pretransformed);
  }
  ApplyRenderStates(state, pretransformed);
  if (fixedVertex) {
    ApplyTransforms(state, pretransformed);
    ApplyLighting(state, layout, !pretransformed && state.renderStates[D3DRS_LIGHTING]);
  } else {
    // A draw with a vertex shader skips the matrices, so their records are dropped. The next
    // fixed-function draw loads both again and, through them, places the lights anew.
    m_transformsValid = false;
  }
  ApplyUnits(state, fixedPixel);
}

// The capabilities of the render states, asked for when those states change or a clear or a
// presentation set some: the shadow sends only those that differ.
void Pipeline::ApplyCapabilities(const D3D9State& state, bool pretransformed) {
  const DWORD* rs = state.renderStates;
  m_caps.Set(GL_SCISSOR_TEST, rs[D3DRS_SCISSORTESTENABLE] != 0);
  m_caps.Set(GL_DEPTH_TEST, rs[D3DRS_ZENABLE] != D3DZB_FALSE);
  m_caps.Set(GL_ALPHA_TEST, rs[D3DRS_ALPHATESTENABLE] != 0);
  m_caps.Set(GL_BLEND, rs[D3DRS_ALPHABLENDENABLE] != 0);
  m_caps.Set(GL_STENCIL_TEST, rs[D3DRS_STENCILENABLE] != 0);
  // This decides just whether faces are culled; which side goes is set by glCullFace in
  // ApplyRenderStates.
  m_caps.Set(GL_CULL_FACE, rs[D3DRS_CULLMODE] == D3DCULL_CW || rs[D3DRS_CULLMODE] == D3DCULL_CCW);
  m_caps.Set(GL_NORMALIZE, rs[D3DRS_NORMALIZENORMALS] != 0);
  // Fog shows only with a fog mode: with both modes NONE (the world's default) FOGENABLE has
  // no visible effect, as on Direct3D. Pre-transformed vertices are drawn without fog.
  const DWORD mode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
  // A table mode takes precedence over a vertex mode when both are set. ApplyRenderStates repeats
  // this condition to decide whether to send the fog's parameters, so the two must change
  // together.
  m_caps.Set(GL_FOG, rs[D3DRS_FOGENABLE] && mode != D3DFOG_NONE && !pretransformed);
  m_capsAsked = true;
}

void Pipeline::ApplyRenderStates(const D3D9State& state, bool pretransformed) {
  const DWORD* rs = state.renderStates;
  // Two levels of resending: an invalid state sends everything, while invalid masks alone resend
  // the depth, stencil and colour write masks, the ones a clear overwrites.
  const bool all = !m_statesValid;
  // Comparing the whole state costs less than one OpenGL call, and does not depend on what
  // the device marked as changed.
  const bool any = all || !m_masksValid || !m_scissorValid || pretransformed != m_statesPretransformed ||
                   std::memcmp(rs, m_rs, sizeof(m_rs)) != 0 || !Same(state.viewport, m_viewport) ||
                   !Same(state.scissor, m_scissor);
  if (!any) return;
  // This points at the record itself, not at a copy, so m_rs must stay untouched until every
  // comparison below is done.
  const DWORD* old = m_rs;
  const bool masks = all || !m_masksValid;

  if (all || !Same(state.viewport, m_viewport)) {
    const D3DVIEWPORT9& v = state.viewport;
    // Direct3D measures Y down from the top and OpenGL up from the bottom, so the lower edge is
    // converted. With a back buffer 600 high, a viewport at Y = 100 with height 200 starts at 600
    // - 300 = 300.
    glViewport(static_cast<GLint>(v.X), m_backBufferHeight - static_cast<GLint>(v.Y + v.Height),
               static_cast<GLsizei>(v.Width), static_cast<GLsizei>(v.Height));
    glDepthRange(v.MinZ, v.MaxZ);
    m_viewport = v;
  }
  if (all || !m_scissorValid || !Same(state.scissor, m_scissor)) {
    const RECT& r = state.scissor;
    // The same flip as for the viewport, with the rectangle's bottom as the lower edge. An
    // inverted rectangle becomes an empty one, since OpenGL rejects a negative size and would keep
    // the previous scissor.
    glScissor(r.left, m_backBufferHeight - r.bottom, std::max<LONG>(0, r.right - r.left),
              std::max<LONG>(0, r.bottom - r.top));
    m_scissor = r;
  }
  if (masks || Differs(rs, old, {D3DRS_ZWRITEENABLE})) glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
  if (all || Differs(rs, old, {D3DRS_ZFUNC})) glDepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));
  // Just the low eight bits of the reference count, scaled to OpenGL's 0..1: 128 becomes 0.502.
  if (all || Differs(rs, old, {D3DRS_ALPHAFUNC, D3DRS_ALPHAREF}))
    glAlphaFunc(CompareFunc(rs[D3DRS_ALPHAFUNC]), static_cast<GLfloat>(rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f);
  // Without separate alpha blending, the plain calls set colour and alpha alike, which also undoes
  // an earlier separate setting. The flag is in the list so that switching it either way resends
  // the factors and equations.
  if (all || Differs(rs, old, {D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_BLENDOP, D3DRS_SEPARATEALPHABLENDENABLE,
                               D3DRS_SRCBLENDALPHA, D3DRS_DESTBLENDALPHA, D3DRS_BLENDOPALPHA})) {
    const GLenum source = BlendFactor(rs[D3DRS_SRCBLEND], true), dest = BlendFactor(rs[D3DRS_DESTBLEND], false);
    if (rs[D3DRS_SEPARATEALPHABLENDENABLE]) {
      glBlendFuncSeparate(source, dest, BlendFactor(rs[D3DRS_SRCBLENDALPHA], true),
                          BlendFactor(rs[D3DRS_DESTBLENDALPHA], false));
      glBlendEquationSeparate(BlendEquation(rs[D3DRS_BLENDOP]), BlendEquation(rs[D3DRS_BLENDOPALPHA]));
    } else {
      glBlendFunc(source, dest);
      glBlendEquation(BlendEquation(rs[D3DRS_BLENDOP]));
    }
  }
  if (all || Differs(rs, old, {D3DRS_BLENDFACTOR})) {
    GLfloat factor[4];
    ArgbToFloats(rs[D3DRS_BLENDFACTOR], factor);
    glBlendColor(factor[0], factor[1], factor[2], factor[3]);
  }
  if (all || Differs(rs, old, {D3DRS_STENCILFUNC, D3DRS_STENCILREF, D3DRS_STENCILMASK}))
    glStencilFunc(CompareFunc(rs[D3DRS_STENCILFUNC]), static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF),
                  rs[D3DRS_STENCILMASK]);
  if (masks || Differs(rs, old, {D3DRS_STENCILWRITEMASK})) glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
  if (all || Differs(rs, old, {D3DRS_STENCILFAIL, D3DRS_STENCILZFAIL, D3DRS_STENCILPASS}))
    glStencilOp(StencilOp(rs[D3DRS_STENCILFAIL]), StencilOp(rs[D3DRS_STENCILZFAIL]), StencilOp(rs[D3DRS_STENCILPASS]));
  // Create makes clockwise faces the front ones, so culling CW removes GL_FRONT. With culling off
  // the choice falls to GL_BACK, without effect, since GL_CULL_FACE is disabled.
  if (all || Differs(rs, old, {D3DRS_CULLMODE})) glCullFace(rs[D3DRS_CULLMODE] == D3DCULL_CW ? GL_FRONT : GL_BACK);
  if (all || Differs(rs, old, {D3DRS_FILLMODE})) {
    const DWORD fill = rs[D3DRS_FILLMODE];
    glPolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
  }
  if (all || Differs(rs, old, {D3DRS_SHADEMODE})) glShadeModel(rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
  if (masks || Differs(rs, old, {D3DRS_COLORWRITEENABLE})) {
    const DWORD mask = rs[D3DRS_COLORWRITEENABLE];
    glColorMask((mask & D3DCOLORWRITEENABLE_RED) ? GL_TRUE : GL_FALSE, (mask & D3DCOLORWRITEENABLE_GREEN) ? GL_TRUE : GL_FALSE,
                (mask & D3DCOLORWRITEENABLE_BLUE) ? GL_TRUE : GL_FALSE, (mask & D3DCOLORWRITEENABLE_ALPHA) ? GL_TRUE : GL_FALSE);
  }
  // The state is a float's bit pattern. Sizes below one pixel are raised to 1, which also keeps
  // zero, an error for glPointSize, from being sent.
  if (all || Differs(rs, old, {D3DRS_POINTSIZE})) glPointSize(std::max(1.0f, StateFloat(rs[D3DRS_POINTSIZE])));

  // The fog's parameters matter only while it shows (ApplyCapabilities), and are sent then.
  const DWORD fogMode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
  const bool fog = rs[D3DRS_FOGENABLE] && fogMode != D3DFOG_NONE && !pretransformed;
  // A colour or distance changed while the fog is hidden still enters m_rs at the end, so it no
  // longer differs when the fog returns. What brings the fog back is a change of the enable, of a
  // mode or of pretransformed, and each of these sends all the parameters.
  if (fog && (all || pretransformed != m_statesPretransformed ||
              Differs(rs, old, {D3DRS_FOGENABLE, D3DRS_FOGTABLEMODE, D3DRS_FOGVERTEXMODE, D3DRS_FOGCOLOR,
                                D3DRS_FOGSTART, D3DRS_FOGEND, D3DRS_FOGDENSITY}))) {
    glFogi(GL_FOG_MODE, fogMode == D3DFOG_EXP ? GL_EXP : fogMode == D3DFOG_EXP2 ? GL_EXP2 : GL_LINEAR);
    GLfloat color[4];
    ArgbToFloats(rs[D3DRS_FOGCOLOR], color);
    glFogfv(GL_FOG_COLOR, color);
    glFogf(GL_FOG_START, StateFloat(rs[D3DRS_FOGSTART]));
    glFogf(GL_FOG_END, StateFloat(rs[D3DRS_FOGEND]));
    glFogf(GL_FOG_DENSITY, StateFloat(rs[D3DRS_FOGDENSITY]));
  }
  // Lit specular colours are added after texturing, as Direct3D does; without specular there
  // is nothing to add (and the rasteriser saves an interpolated colour).
  if (all || Differs(rs, old, {D3DRS_SPECULARENABLE}))
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, rs[D3DRS_SPECULARENABLE] ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
  if (all || Differs(rs, old, {D3DRS_LOCALVIEWER}))
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, rs[D3DRS_LOCALVIEWER] ? GL_TRUE : GL_FALSE);
  if (all || Differs(rs, old, {D3DRS_AMBIENT})) {
    GLfloat ambient[4];
    ArgbToFloats(rs[D3DRS_AMBIENT], ambient);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  }
  // The records are updated after the last comparison and as a whole. A state changed and changed
  // back between two draws therefore costs no OpenGL call.
  std::memcpy(m_rs, rs, sizeof(m_rs));
  m_statesPretransformed = pretransformed;
  m_statesValid = m_masksValid = m_scissorValid = true;
}

void Pipeline::ApplyTransforms(const D3D9State& state, bool pretransformed) {
  if (pretransformed) {
    // The pixel matrix depends on the viewport alone, so it stays good while the viewport does and
    // no other transform has been loaded in between.
    if (m_transformsValid && m_transformsPretransformed && Same(state.viewport, m_pixelViewport)) return;
    // Back-buffer pixels relative to the viewport to normalised device coordinates, y down,
    // depth unchanged: x' = 2 (x - X) / W - 1, y' = 1 - 2 (y - Y) / H.
    const D3DVIEWPORT9& v = state.viewport;
    // A viewport of zero size is taken as 1, which avoids a division by zero.
    const float w = v.Width ? static_cast<float>(v.Width) : 1.0f, h = v.Height ? static_cast<float>(v.Height) : 1.0f;
    D3DMATRIX pixels = {};
    pixels.m[0][0] = 2.0f / w;
    pixels.m[1][1] = -2.0f / h;
    pixels.m[2][2] = 1.0f;
    // Row 3 holds the translation, as for row vectors. With X = 100 and a width of 200 it is -1 -
    // 1 = -2, and the scale is 0.01: pixel 100 lands at -1 and pixel 300 at 1.
    pixels.m[3][0] = -1.0f - 2.0f * static_cast<float>(v.X) / w;
    pixels.m[3][1] = 1.0f + 2.0f * static_cast<float>(v.Y) / h;
    pixels.m[3][3] = 1.0f;
    glMatrixMode(GL_PROJECTION);
    LoadProjection(pixels, m_clipControl);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    m_pixelViewport = v;
    m_transformsPretransformed = true;
    m_transformsValid = true;
    m_lightsValid = false;  // lights are placed under the view transform
    return;
  }
  // After a pre-transformed draw both matrices hold the pixel mapping, so they are reloaded even
  // if the device's own transforms have not changed.
  const bool all = !m_transformsValid || m_transformsPretransformed;
  if (all || !Same(state.projection, m_projection)) {
    glMatrixMode(GL_PROJECTION);
    LoadProjection(state.projection, m_clipControl);
    // The mode is left at GL_MODELVIEW here and on the pre-transformed path; the loads below and
    // the ones in ApplyLighting rely on it.
    glMatrixMode(GL_MODELVIEW);
    m_projection = state.projection;
  }
  if (all || !Same(state.view, m_view) || !Same(state.world, m_world)) {
    // Lights are given in world space: they are placed under the view alone.
    if (all || !Same(state.view, m_view)) m_lightsValid = false;
    glLoadMatrixf(Floats(state.view));
    // OpenGL applies the matrix multiplied last to the vertex first, so view then world in the
    // calls means world then view for the vertex, as in Direct3D's world x view.
    glMultMatrixf(Floats(state.world));
    m_view = state.view;
    m_world = state.world;
  }
  m_transformsPretransformed = false;
  m_transformsValid = true;
}

void Pipeline::ApplyLighting(const D3D9State& state, const D3D9VertexLayout& layout, bool lit) {
  if (lit != m_lit || !m_litValid) {
    m_caps.Set(GL_LIGHTING, lit);
    m_lit = lit;
    m_litValid = true;
  }
  if (!lit) {
    // The record returns to -1 so that the next lit draw that follows a vertex colour sees a
    // difference and sets up the tracking again.
    if (m_colorMaterial != -1) m_caps.Set(GL_COLOR_MATERIAL, false);
    m_colorMaterial = -1;
    return;
  }
  const DWORD* rs = state.renderStates;
  // Material colours come from the vertex colour where a source says COLOR1 and the vertex has
  // one; OpenGL follows one colour only: diffuse and ambient together, or the first named.
  const bool vertexColor = rs[D3DRS_COLORVERTEX] && layout.diffuse >= 0;
  auto fromVertex = [&](DWORD s) { return vertexColor && rs[s] == D3DMCS_COLOR1; };
  int colorMaterial = -1;
  const bool diffuse = fromVertex(D3DRS_DIFFUSEMATERIALSOURCE), ambient = fromVertex(D3DRS_AMBIENTMATERIALSOURCE);
  // The order of these tests is the priority when several sources name COLOR1. With diffuse and
  // emissive both set, for example, the vertex colour drives the diffuse, and the emissive stays
  // the material's.
  if (diffuse && ambient) {
    colorMaterial = GL_AMBIENT_AND_DIFFUSE;
  } else if (diffuse) {
    colorMaterial = GL_DIFFUSE;
  } else if (ambient) {
    colorMaterial = GL_AMBIENT;
  } else if (fromVertex(D3DRS_EMISSIVEMATERIALSOURCE)) {
    colorMaterial = GL_EMISSION;
  } else if (fromVertex(D3DRS_SPECULARMATERIALSOURCE)) {
    colorMaterial = GL_SPECULAR;
  }
  const DWORD materialStates[6] = {rs[D3DRS_COLORVERTEX],           rs[D3DRS_DIFFUSEMATERIALSOURCE],
                                   rs[D3DRS_SPECULARMATERIALSOURCE], rs[D3DRS_AMBIENTMATERIALSOURCE],
                                   rs[D3DRS_EMISSIVEMATERIALSOURCE], rs[D3DRS_SPECULARENABLE]};
  // Invalid lights also force the material out, so Invalidate needs no separate flag for it.
  const bool materialChanged = !m_lightsValid || !Same(state.material, m_material) ||
                               std::memcmp(materialStates, m_materialStates, sizeof(materialStates)) != 0 ||
                               colorMaterial != m_colorMaterial;
  if (materialChanged) {
    // The material is set first: glColorMaterial then tracks the vertex colour over it.
    m_caps.Set(GL_COLOR_MATERIAL, false);
    const D3DMATERIAL9& m = state.material;
    const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, Floats(m.Diffuse));
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, Floats(m.Ambient));
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, Floats(m.Emissive));
    // With specular disabled the material's specular is black, so the lights add no highlight
    // whatever the material holds.
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, rs[D3DRS_SPECULARENABLE] ? Floats(m.Specular) : none);
    // OpenGL accepts shininess from 0 to 128 and reports an error outside it, which would leave
    // the previous value in force.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m.Power, 0.0f, 128.0f));
    if (colorMaterial != -1) {
      glColorMaterial(GL_FRONT_AND_BACK, static_cast<GLenum>(colorMaterial));
      m_caps.Set(GL_COLOR_MATERIAL, true);
    }
    m_material = m;
    std::memcpy(m_materialStates, materialStates, sizeof(materialStates));
    m_colorMaterial = colorMaterial;
  }
  if (m_lightsValid && std::memcmp(state.lights, m_lights, sizeof(m_lights)) == 0 &&
      std::memcmp(state.lightEnabled, m_lightEnabled, sizeof(m_lightEnabled)) == 0) {
    return;
  }
  // Positions and directions are transformed by the model-view in force: the view alone.
  glPushMatrix();
  // This replaces view x world on top of the matrix stack for the length of the loop; glPopMatrix
  // brings the product back for the vertices.
  glLoadMatrixf(Floats(state.view));
  for (DWORD i = 0; i < D3D9_LIGHT_COUNT; ++i) {
    const GLenum id = GL_LIGHT0 + i;
    const D3DLIGHT9& light = state.lights[i];
    const bool on = state.lightEnabled[i] != 0;
    // This must be worked out before the two records below are overwritten, or each light would
    // seem unchanged. When the view has moved, ApplyTransforms has already cleared m_lightsValid,
    // so every light is placed again.
    const bool unchanged = m_lightsValid && on == (m_lightEnabled[i] != 0) && Same(light, m_lights[i]) &&
                           Same(state.view, m_view);
    m_lightEnabled[i] = state.lightEnabled[i];
    m_lights[i] = light;
    if (unchanged) continue;
    m_caps.Set(id, on);
    if (!on) continue;
    glLightfv(id, GL_DIFFUSE, Floats(light.Diffuse));
    glLightfv(id, GL_SPECULAR, Floats(light.Specular));
    glLightfv(id, GL_AMBIENT, Floats(light.Ambient));
    if (light.Type == D3DLIGHT_DIRECTIONAL) {
      // Direct3D gives the direction the light travels; OpenGL the direction towards it.
      const GLfloat towards[4] = {-light.Direction.x, -light.Direction.y, -light.Direction.z, 0.0f};
      glLightfv(id, GL_POSITION, towards);
      // A cutoff of 180 means no cone. It and the attenuation are sent because the same slot may
      // have held a spot or point light before, whose values would otherwise persist.
      glLightf(id, GL_SPOT_CUTOFF, 180.0f);
      glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f);
      glLightf(id, GL_LINEAR_ATTENUATION, 0.0f);
      glLightf(id, GL_QUADRATIC_ATTENUATION, 0.0f);
      continue;
    }
    const GLfloat position[4] = {light.Position.x, light.Position.y, light.Position.z, 1.0f};
    glLightfv(id, GL_POSITION, position);
    glLightf(id, GL_CONSTANT_ATTENUATION, light.Attenuation0);
    glLightf(id, GL_LINEAR_ATTENUATION, light.Attenuation1);
    glLightf(id, GL_QUADRATIC_ATTENUATION, light.Attenuation2);
    if (light.Type == D3DLIGHT_SPOT) {
      const GLfloat direction[3] = {light.Direction.x, light.Direction.y, light.Direction.z};
      glLightfv(id, GL_SPOT_DIRECTION, direction);
      // Phi is the whole cone in radians and OpenGL wants half of it in degrees: 1.0472 (60
      // degrees) gives 30. Apart from the special 180, OpenGL allows 0 to 90, hence the clamp.
      glLightf(id, GL_SPOT_CUTOFF, std::clamp(light.Phi * 0.5f * 57.29578f, 0.0f, 90.0f));
      glLightf(id, GL_SPOT_EXPONENT, std::clamp(light.Falloff, 0.0f, 128.0f));
    } else {
      glLightf(id, GL_SPOT_CUTOFF, 180.0f);
    }
  }
  glPopMatrix();
  m_view = state.view;
  m_lightsValid = true;
}

void Pipeline::ApplyUnits(const D3D9State& state, bool fixedPixel) {
  // Units run in order until the first disabled colour operation, as Direct3D's stages.
  bool on = true;
  for (int unit = 0; unit < kUnitCount; ++unit) {
    // Once false, this stays false for the later units: if stage 1 is disabled, stage 2 is off
    // even when its own operation is set.
    if (fixedPixel) on = on && state.stageStates[unit][D3DTSS_COLOROP] != D3DTOP_DISABLE;
    const D3D9TextureData* texture = state.textures[unit];
    // A pixel shader samples the bound textures only.
    if (!fixedPixel) on = texture != nullptr;
    GLuint name = 0;
    // A unit that is on but has no texture, or one without an OpenGL name yet, gets the white
    // texture. Name 0 is left to mean that the unit is off, which is how ApplyUnit reads it.
    if (on) name = texture && texture->backEndHandle ? static_cast<GLuint>(texture->backEndHandle) : m_white;
    ApplyUnit(unit, state, name, fixedPixel);
  }
}

// A unit is made active only for what it must be sent.
void Pipeline::ApplyUnit(int unit, const D3D9State& state, GLuint texture, bool fixedPixel) {
  Unit& u = m_units[unit];
  const bool enabled = texture != 0;
  u.enabled = enabled;
  if (!u.bound || u.texture != texture) {
    m_caps.SetActiveUnit(unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    u.bound = true;
    u.texture = texture;
  }
  // The enable and the environment belong to fixed-function texturing. A pixel shader samples
  // whatever is bound, so for it the bind above and the sampler below are enough.
  m_caps.SetOnUnit(unit, GL_TEXTURE_2D, enabled && fixedPixel);
  if (enabled && fixedPixel) ApplyEnvironment(unit, state.stageStates[unit], state.renderStates[D3DRS_TEXTUREFACTOR]);
  // The white texture is shared by the units and keeps the parameters Create gave it; its single
  // texel looks the same under any of them.
  if (enabled && texture != m_white) ApplySampler(unit, state.samplerStates[unit], texture);
}

void Pipeline::ApplyEnvironment(int unit, const DWORD* ts, DWORD factor) {
  Unit& u = m_units[unit];
  const DWORD inputs[9] = {ts[D3DTSS_COLOROP], ts[D3DTSS_COLORARG1], ts[D3DTSS_COLORARG2], ts[D3DTSS_COLORARG0],
                           ts[D3DTSS_ALPHAOP], ts[D3DTSS_ALPHAARG1], ts[D3DTSS_ALPHAARG2], ts[D3DTSS_ALPHAARG0],
                           factor};
  // Two filters save calls: unchanged stage states end here without a translation, and after one,
  // each value is still compared with what the unit was last sent.
  if (u.inputsValid && std::memcmp(inputs, u.inputs, sizeof(inputs)) == 0) return;
  const Environment want = EnvironmentOf(inputs);
  Environment& sent = u.sent;
  auto integer = [&](GLenum name, GLint value, GLint* was) {
    if (*was == value) return;
    m_caps.SetActiveUnit(unit);
    glTexEnvi(GL_TEXTURE_ENV, name, value);
    *was = value;
  };
  integer(GL_TEXTURE_ENV_MODE, want.mode, &sent.mode);
  if (!Same(want.color, sent.color)) {
    m_caps.SetActiveUnit(unit);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, want.color);
    std::memcpy(sent.color, want.color, sizeof(sent.color));
  }
  // Each row lists the names for one side in the order combine, scale, three sources, three
  // operands. The loop below depends on it: for i = 2 it uses names[4] for the source and names[7]
  // for the operand.
  static constexpr GLenum kNames[2][8] = {
      {GL_COMBINE_RGB, GL_RGB_SCALE, GL_SOURCE0_RGB, GL_SOURCE1_RGB, GL_SOURCE2_RGB, GL_OPERAND0_RGB, GL_OPERAND1_RGB,
       GL_OPERAND2_RGB},
      {GL_COMBINE_ALPHA, GL_ALPHA_SCALE, GL_SOURCE0_ALPHA, GL_SOURCE1_ALPHA, GL_SOURCE2_ALPHA, GL_OPERAND0_ALPHA,
       GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA}};
  for (int side = 0; side < 2; ++side) {
    const CombinerSide& w = want.sides[side];
    CombinerSide& was = sent.sides[side];
    const GLenum* names = kNames[side];
    integer(names[0], w.combine, &was.combine);
    if (w.scale != was.scale) {
      m_caps.SetActiveUnit(unit);
      glTexEnvf(GL_TEXTURE_ENV, names[1], w.scale);
      was.scale = w.scale;
    }
    for (int i = 0; i < 3; ++i) {
      integer(names[2 + i], w.sources[i], &was.sources[i]);
      integer(names[5 + i], w.operands[i], &was.operands[i]);
    }
  }
  std::memcpy(u.inputs, inputs, sizeof(inputs));
  u.inputsValid = true;
}

// The texture is bound on the unit: its parameters are set through it.
void Pipeline::ApplySampler(int unit, const DWORD* ss, GLuint texture) {
  // The order of the four values matches kNames and the record that TextureMade fills: wrap S,
  // wrap T, minifying filter, magnifying filter.
  const GLint want[4] = {Address(ss[D3DSAMP_ADDRESSU]), Address(ss[D3DSAMP_ADDRESSV]), Filter(ss[D3DSAMP_MINFILTER]),
                         Filter(ss[D3DSAMP_MAGFILTER])};
  static constexpr GLenum kNames[4] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_MIN_FILTER,
                                       GL_TEXTURE_MAG_FILTER};
  Unit& u = m_units[unit];
  // The unit keeps a pointer to the texture's record so that the map is searched only when the
  // texture changes. TextureDeleted and Invalidate clear the pointer.
  if (!u.sampler || u.samplerTexture != texture) {
    u.sampler = &m_samplers[texture];  // elements of the map stay where they are until erased
    u.samplerTexture = texture;
  }
  // Wrap modes and filters belong to the texture object in OpenGL, not to the unit, so what was
  // sent is remembered per texture and follows it from unit to unit.
  Sampler& sent = *u.sampler;
  for (int i = 0; i < 4; ++i) {
    if (sent.values[i] == want[i]) continue;
    m_caps.SetActiveUnit(unit);
    glTexParameteri(GL_TEXTURE_2D, kNames[i], want[i]);
    sent.values[i] = want[i];
  }
}

}  // namespace d3d9gl
