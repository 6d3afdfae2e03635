/*
 * Counts the OpenGL calls a test program makes by defining the entry points itself. A call from
 * the program lands in the definition here, which adds to the shared g_counts and then passes its
 * arguments unchanged to the library's own function, found through Next. A caller resets the
 * counters, runs the drawing code and takes a copy with GlCalls.
 */
#include "OrvanePlatform/GlCallCount.h"

#include <GL/glew.h>
#include <dlfcn.h>

#include <atomic>

namespace {

// Each counter is atomic by itself, so increments from several threads are not lost. Copying and
// resetting go counter by counter, so they give a consistent set only while no GL calls are
// running.
struct Counters {
  std::atomic<unsigned> enables{0}, disables{0}, environments{0}, parameters{0}, images{0}, subImages{0};
  std::atomic<uint64_t> uploadedBytes{0};
};
Counters g_counts;

// The entry point of the OpenGL library that this executable's definition stands in front of.
template <class Function>
Function Next(const char* name) {
  // RTLD_NEXT searches the objects after the one holding this code, so a wrapper does not find
  // itself and recurse. The name must be the exact exported symbol.
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Counts one byte per component and does not look at the pixel type; formats not named here count
// as four. A 64x32 GL_RGB image gives 64 * 32 * 3 = 6144. Sizes are checked before use because a
// negative one would become a huge unsigned number, and widened first so the product does not
// overflow 32 bits.
uint64_t TexelBytes(GLsizei width, GLsizei height, GLenum format) {
  uint64_t components = 4;
  if (format == GL_LUMINANCE_ALPHA) components = 2;
  if (format == GL_LUMINANCE || format == GL_ALPHA || format == GL_RED) components = 1;
  if (format == GL_RGB || format == GL_BGR) components = 3;
  return width > 0 && height > 0 ? uint64_t(width) * uint64_t(height) * components : 0;
}

}  // namespace

GlCallCounts GlCalls() {
  GlCallCounts counts;
  counts.enables = g_counts.enables;
  counts.disables = g_counts.disables;
  counts.environments = g_counts.environments;
  counts.parameters = g_counts.parameters;
  counts.images = g_counts.images;
  counts.subImages = g_counts.subImages;
  counts.uploadedBytes = g_counts.uploadedBytes;
  return counts;
}

void ResetGlCalls() {
  g_counts.enables = g_counts.disables = g_counts.environments = g_counts.parameters = 0;
  g_counts.images = g_counts.subImages = 0;
  g_counts.uploadedBytes = 0;
}

// ---- The counted entry points (declared by the OpenGL headers) ----------------------------

void GLAPIENTRY glEnable(GLenum cap) {
  // The static makes the lookup happen once, on the first call; the other wrappers do the same.
  static const auto next = Next<void(GLAPIENTRY*)(GLenum)>("glEnable");
  ++g_counts.enables;
  next(cap);
}

void GLAPIENTRY glDisable(GLenum cap) {
  static const auto next = Next<void(GLAPIENTRY*)(GLenum)>("glDisable");
  ++g_counts.disables;
  next(cap);
}

void GLAPIENTRY glTexEnvi(GLenum target, GLenum name, GLint value) {
  static const auto next = Next<void(GLAPIENTRY*)(GLenum, GLenum, GLint)>("glTexEnvi");
  ++g_counts.environments;
  next(target, name, value);
}

void GLAPIENTRY glTexEnvf(GLenum target, GLenum name, GLfloat value) {
  static const auto next = Next<void(GLAPIENTRY*)(GLenum, GLenum, GLfloat)>("glTexEnvf");
  ++g_counts.environments;
  next(target, name, value);
}

void GLAPIENTRY glTexEnvfv(GLenum target, GLenum name, const GLfloat* values) {
  static const auto next = Next<void(GLAPIENTRY*)(GLenum, GLenum, const GLfloat*)>("glTexEnvfv");
  // A vector call counts once however many values it carries, in the same counter as the two
  // scalar forms.
  ++g_counts.environments;
  next(target, name, values);
}

void GLAPIENTRY glTexParameteri(GLenum target, GLenum name, GLint value) {
  static const auto next = Next<void(GLAPIENTRY*)(GLenum, GLenum, GLint)>("glTexParameteri");
  ++g_counts.parameters;
  next(target, name, value);
}

void GLAPIENTRY glTexParameterf(GLenum target, GLenum name, GLfloat value) {
  static const auto next = Next<void(GLAPIENTRY*)(GLenum, GLenum, GLfloat)>("glTexParameterf");
  ++g_counts.parameters;
  next(target, name, value);
}

void GLAPIENTRY glTexImage2D(GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height, GLint border,
                             GLenum format, GLenum type, const void* pixels) {
  static const auto next = Next<void(GLAPIENTRY*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                                                  const void*)>("glTexImage2D");
  ++g_counts.images;
  // Null pixels normally reserve storage without sending data, so the call counts as an image but
  // adds no bytes.
  if (pixels) g_counts.uploadedBytes += TexelBytes(width, height, format);
  next(target, level, internal, width, height, border, format, type, pixels);
}

void GLAPIENTRY glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                                GLenum format, GLenum type, const void* pixels) {
  static const auto next = Next<void(GLAPIENTRY*)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum,
                                                  const void*)>("glTexSubImage2D");
  ++g_counts.subImages;
  // No null test here: this call has no form that only reserves storage.
  g_counts.uploadedBytes += TexelBytes(width, height, format);
  next(target, level, x, y, width, height, format, type, pixels);
}
