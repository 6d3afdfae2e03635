// The pixel format of every window of the process, asked of SDL before any window exists
// (X11 fixes a window's visual when it is created).
#pragma once

namespace platform {

// RGBA 8 bits per colour, 24-bit depth, 8-bit stencil, double buffered. Needs SDL video.
void RequestGlPixelFormat();

}  // namespace platform
