/*
 * Builds an off-screen framebuffer with colour and depth-stencil renderbuffers and leaves it
 * bound, deleting the one the buffer held only once the new one is complete, so a failed call
 * keeps the old one; the buffer must therefore be initialised before the first call.
 */
#include "OrvanePlatform/GlFrameBuffer.h"

#include <GL/glew.h>

bool CreateGlFrameBuffer(int width, int height, GlFrameBuffer* buffer) {
  if (width <= 0 || height <= 0) return false;
  GLuint names[2] = {0, 0};
  GLuint frame = 0;
  glGenFramebuffers(1, &frame);
  glGenRenderbuffers(2, names);
  glBindRenderbuffer(GL_RENDERBUFFER, names[0]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, names[1]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, frame);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, names[0]);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, names[1]);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    // Binds the buffer's former framebuffer, or the default one (0) when it had none.
    glBindFramebuffer(GL_FRAMEBUFFER, buffer->nFrame);
    glDeleteFramebuffers(1, &frame);
    glDeleteRenderbuffers(2, names);
    return false;
  }
  DeleteGlFrameBuffer(buffer);
  // Bound again, since deleting a former framebuffer binds 0.
  glBindFramebuffer(GL_FRAMEBUFFER, frame);
  *buffer = {frame, names[0], names[1]};
  return true;
}

void DeleteGlFrameBuffer(GlFrameBuffer* buffer) {
  if (!buffer->nFrame) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  const GLuint names[2] = {buffer->nColor, buffer->nDepthStencil};
  const GLuint frame = buffer->nFrame;
  glDeleteFramebuffers(1, &frame);
  glDeleteRenderbuffers(2, names);
  *buffer = {};
}
