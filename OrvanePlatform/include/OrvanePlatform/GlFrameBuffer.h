// The retained frame of the OpenGL renderers: a frame buffer object (colour RGBA 8 bits, depth
// 24 and stencil 8 bits) that a frame is drawn into and copied to the window from when it is
// presented. After a swap the window's back buffer holds nothing defined, and screen copies
// between frames must still find the frame last presented. Needs a current context with frame
// buffer objects; nothing here includes a GL header.
#pragma once

#include <cstdint>

struct GlFrameBuffer {
  uint32_t nFrame = 0;  // the frame buffer object; 0 for none
  uint32_t nColor = 0;  // its render buffers
  uint32_t nDepthStencil = 0;
};

// A complete frame buffer of the size, bound for drawing in place of *buffer, which is deleted.
// False when the driver cannot make one: *buffer then stays, and stays bound.
bool CreateGlFrameBuffer(int width, int height, GlFrameBuffer* buffer);
// Binds the window's frame buffer again and deletes *buffer; nothing for an empty one.
void DeleteGlFrameBuffer(GlFrameBuffer* buffer);
