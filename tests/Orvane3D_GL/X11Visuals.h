// X visuals of the test display, for windows whose pixel format a test must choose itself.
#pragma once

#include <string>

// The id ("0x...") of a double-buffered RGBA visual of the display with 8 bits per colour, a depth
// buffer of at least 24 bits and no stencil buffer; empty when the display has none.
std::string VisualWithoutStencil();
