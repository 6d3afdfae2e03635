// Writer of scrambled parameter text: u32 size of the whole buffer (stored plain), then the
// text with byte i of the buffer XORed with key byte (i mod 4). The text always starts with a
// line break (one is added when it has none), so that readers that keep the descrambled size
// word as the start of the first line still see every section.
#pragma once

#include <string_view>

#include "OrvaneUtils/UtilsParameters.h"
#include "SeekData/Bytes.h"

Bytes ScrambleParameterText(std::string_view text, u32 key = UTILS_PARAM_KEY);
