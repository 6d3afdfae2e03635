// The pictures a game world needs to load (the click-abuse penalty's, the flashlight's, the
// extra texts' buttons, the particle textures, the cursors' sheet, the touch ring, the loading
// picture and the progress bar's plates),
// as packer entries at the names the overlays ask for by default: small opaque white squares.
#pragma once

#include <string>
#include <vector>

#include "SeekData/ImageWriter.h"
#include "SeekData/PackerWriter.h"

inline PackerEntry WhitePicture(const std::string& name, u32 side) {
  const u8 white[4] = {255, 255, 255, 255};
  Bytes png;
  EncodePNG(DrawSolid(side, side, 4, white), PngOptions{}, &png);
  return {name, png};
}

inline std::vector<PackerEntry> OverlayPictures() {
  return {WhitePicture("abuse.png", 64), WhitePicture("flashlight.png", 32), WhitePicture("extra_text_buttons.png", 64),
          WhitePicture("star.png", 16),    WhitePicture("pulse.png", 16),
          WhitePicture("extra.png", 16),   WhitePicture("cursors.png", 64), WhitePicture("touch.png", 16),
          WhitePicture("textures/loading_1024x768.png", 16), WhitePicture("progress_bar.1.png", 16),
          WhitePicture("progress_bar.2.png", 16),   WhitePicture("progress_bar.3.png", 16)};
}
