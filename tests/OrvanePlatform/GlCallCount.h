// What the OpenGL renderers of a test executable send of their state: capabilities, texture
// environments and parameters, texel uploads. An executable that links GlCallCount.cpp defines
// these OpenGL entry points itself, so that every call of the libraries linked into it is counted
// there and then goes on to the OpenGL library's own entry point: the renderers are not changed
// for it, and what is counted is what reached OpenGL.
#pragma once

#include <cstdint>

struct GlCallCounts {
  unsigned enables = 0;        // glEnable
  unsigned disables = 0;       // glDisable
  unsigned environments = 0;   // glTexEnvi, glTexEnvf, glTexEnvfv
  unsigned parameters = 0;     // glTexParameteri, glTexParameterf
  unsigned images = 0;         // glTexImage2D
  unsigned subImages = 0;      // glTexSubImage2D
  uint64_t uploadedBytes = 0;  // texel bytes given to both (8-bit components, no row padding)
};

// The calls since the last ResetGlCalls (or the start), on every thread.
GlCallCounts GlCalls();
void ResetGlCalls();
