// The default back end: SDL2 for windows, input, boxes and gamma; POSIX for the clock and
// the single-instance channel.
#pragma once

#include <memory>

#include "OrvanePlatform/Backend.h"

namespace platform {

std::unique_ptr<PlatformBackend> CreateSdlBackend();

}  // namespace platform
