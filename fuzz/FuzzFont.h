// What both font fuzz targets do with a font whose file was accepted: measure, wrap, truncate,
// centre and draw texts made of every code the font may hold, through a headless renderer.
#pragma once

#include <string>

#include "FuzzMesh.h"
#include "Orvane3D_ToolBox/LumenFont.h"

namespace fuzz {

inline void ExerciseFont(CLumenFont* font, u32 codes) {
  std::u16string text;
  for (u32 c = 0; c < codes; c += 7) {
    text += static_cast<wchar>(c);
    if (c % 5 == 0) text += u' ';
  }
  text += u"\n\r ";
  for (u32 c = 0; c < 300; ++c) text += static_cast<wchar>(c);
  vec3 out;
  font->MeasureText(&out, text.c_str(), 24.0f, 30.0f);
  const f32 point[2] = {100.0f, 100.0f};
  font->DrawText(&out, text.c_str(), 10, 10, 0, TEXT_SHADOW | TEXT_HOVER | TEXT_CENTER_X, 0xFF808080, 24.0f, 30.0f,
                 point, nullptr, 0);
  std::u16string wrapped(text.size() * 2 + 1, u'\0');
  font->WrapText(24.0f, 30.0f, text.c_str(), wrapped.data(), static_cast<u32>(wrapped.size()), 200, u' ', u"(",
                 u")", 0);
  font->WrapText(24.0f, 30.0f, text.c_str(), wrapped.data(), 17, 0, 0, nullptr, nullptr, 1);
  std::u16string centred = text.substr(0, 400);
  centred.resize(1000, u'\0');
  font->CenterLines(centred.data(), 1000, 24.0f, 30.0f, u' ', u'\n');
  font->TruncateText(24.0f, text.data(), 300);
}

}  // namespace fuzz
