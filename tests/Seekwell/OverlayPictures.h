// The pictures a game world needs to load (the click-abuse penalty's, the flashlight's, the
// extra texts' buttons, the particle textures, the cursors' sheet, the touch ring, the
// obstruction overlay, the loading picture and the progress bar's plates),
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
          WhitePicture("obstruction.png", 16), WhitePicture("textures/loading_1024x768.png", 16),
          WhitePicture("progress_bar.1.png", 16), WhitePicture("progress_bar.2.png", 16),
          WhitePicture("progress_bar.3.png", 16)};
}

// The shader manager's files at their default names: the four sources (texts any headless
// shader takes) and the dissolve's noise and control pictures.
inline std::vector<PackerEntry> ShaderFiles() {
  std::vector<PackerEntry> files;
  for (const char* name : {"default.gl.frag", "default.dx.frag", "transition.gl.frag", "transition.dx.frag"}) {
    const std::string text = std::string("// ") + name + "\n";
    files.push_back({name, Bytes(text.begin(), text.end())});
  }
  files.push_back(WhitePicture("transition_noise.png", 16));
  files.push_back(WhitePicture("transition_con_b.png", 16));
  return files;
}
