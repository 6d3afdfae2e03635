// The interface pictures painted by code: the popups' panel, band and buttons, the tutorial's
// note, the label beside the popups' texts, the toolbox window, the toolbars, the tick, the score
// plate and the hint button with its glow, its help button and the veil it rests under.
#include "ScenePainters.h"

#include <algorithm>
#include <cmath>

#include "ScenePaintKit.h"

using namespace scene_paint;

namespace {

// {===================================================================================
// The pictures of the popups, the labels and the toolbox window

// A sheet of old paper in a dark wooden frame with rounded corners: the popups' panel. The
// paper is warm and lightly mottled, darker towards its edges.
DrawnImage PaintPopupPanel(u32 width, u32 height) {
  Canvas k(width, height, 720.0f, 440.0f);
  k.Lay([](float x, float y, Rgb* c) {  // the frame
    const float d = Box(x, y, 2.0f, 2.0f, 718.0f, 438.0f, 22.0f);
    Rgb wood = Scale(Oak(x * 0.8f, y * 4.0f, 307, 0.35f), 0.7f);
    // Lit from above: the frame darkens towards the bottom, its outer lip most.
    wood = Scale(wood, 1.2f - 0.45f * Smooth(0.0f, 440.0f, y));
    if (-d < 4.0f) wood = Scale(wood, 1.0f + 0.25f * Smooth(220.0f, 0.0f, y) - 0.3f * Smooth(220.0f, 440.0f, y));
    *c = wood;
    return d;
  }, 0.97f);
  k.Lay([](float x, float y, Rgb* c) {  // the paper
    const float d = Box(x, y, 22.0f, 22.0f, 698.0f, 418.0f, 10.0f);
    const float mottle = Fbm(x * 0.02f, y * 0.02f, 41, 4);
    Rgb paper = Mix(Hex(0xE9D8B0), Hex(0xF6EBCF), mottle);
    *c = Scale(paper, 0.78f + 0.22f * Smooth(-6.0f, -60.0f, d));
    return d;
  });
  return k.Image(4);
}

// A band of dark cloth, fading out at both ends: the narrator speaks over it at the top of the
// screen, and the popup's lower band closes the panel.
DrawnImage PaintPopupBand(u32 width, u32 height) {
  Canvas k(width, height, 1024.0f, 80.0f);
  k.Lay([](float x, float y, Rgb* c) {
    *c = Scale(Mix(Hex(0x2A1A10), Hex(0x4A3020), Smooth(80.0f, 0.0f, y)), 0.9f + 0.1f * Fbm(x * 0.05f, y * 0.2f, 53, 2));
    return Box(x, y, 0.0f, 6.0f, 1024.0f, 74.0f, 6.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {  // a thin gilt rule along each edge
    *c = Brass(0.7f);
    return std::min(Box(x, y, 0.0f, 8.0f, 1024.0f, 10.0f), Box(x, y, 0.0f, 70.0f, 1024.0f, 72.0f));
  });
  // The band fades at both ends into the scene.
  DrawnImage image = k.Image(4);
  for (u32 py = 0; py < image.height; ++py) {
    for (u32 px = 0; px < image.width; ++px) {
      const float x = (static_cast<float>(px) + 0.5f) * 1024.0f / static_cast<float>(image.width);
      const float edge = Smooth(0.0f, 140.0f, x) * Smooth(1024.0f, 884.0f, x);
      u8& a = image.pixels[(static_cast<size_t>(py) * image.width + px) * 4 + 3];
      a = static_cast<u8>(std::lround(a * edge));
    }
  }
  return image;
}

DrawnImage PaintButtonNext(u32 width, u32 height) {
  return PaintRoundButton(width, height, [](float x, float y) { return Arrow(x, y, 1.0f); });
}

DrawnImage PaintButtonPrev(u32 width, u32 height) {
  return PaintRoundButton(width, height, [](float x, float y) { return Arrow(x, y, -1.0f); });
}

// A cross.
DrawnImage PaintButtonClose(u32 width, u32 height) {
  return PaintRoundButton(width, height, [](float x, float y) {
    return std::min(Segment(x, y, 22.0f, 22.0f, 42.0f, 42.0f, 3.5f), Segment(x, y, 42.0f, 22.0f, 22.0f, 42.0f, 3.5f));
  });
}

// The tutorial bubble: a parchment note in a thin oak frame with rounded corners, cut into nine
// pieces so that the game can stretch it to any size (the corners stay whole, the edges and the
// paper stretch), and an arrow that points from the bubble at an item. Every piece is a window
// onto one note of 256 x 256 design units whose frame is 32 wide.
constexpr float kNote = 256.0f, kNoteFrame = 32.0f;

Rgb NotePixel(float x, float y, float* cover) {
  const float outer = Box(x, y, 3.0f, 3.0f, kNote - 3.0f, kNote - 3.0f, 26.0f);
  const float paper = Box(x, y, 18.0f, 18.0f, kNote - 18.0f, kNote - 18.0f, 12.0f);
  if (outer > 0.0f) {
    *cover = 0.0f;
    return Hex(0);
  }
  *cover = 1.0f;
  if (paper > 0.0f) {
    // Oak, lit from the top left; a gilt bead along the paper's edge.
    Rgb wood = Scale(Oak(x * 0.9f + y * 0.3f, y * 3.0f, 211, 0.4f), 0.75f);
    wood = Scale(wood, 1.15f - 0.35f * Smooth(0.0f, kNote, x + y - kNote * 0.5f));
    if (paper < 3.0f) wood = Brass(0.75f);
    return wood;
  }
  const float mottle = Fbm(x * 0.03f, y * 0.03f, 59, 4);
  const Rgb sheet = Mix(Hex(0xE6D3A6), Hex(0xF7EDD2), mottle);
  return Scale(sheet, 0.8f + 0.2f * Smooth(-2.0f, -26.0f, paper));
}

// A window (x0, y0)-(x1, y1) of the note.
DrawnImage PaintNoteWindow(u32 width, u32 height, float x0, float y0, float x1, float y1) {
  Canvas k(width, height, x1 - x0, y1 - y0);
  k.Lay([=](float x, float y, Rgb* c) {
    float cover = 0.0f;
    *c = NotePixel(x + x0, y + y0, &cover);
    return cover > 0.0f ? -1.0f : 1.0f;
  });
  return k.Image(4);
}

template <int Col, int Row>
DrawnImage PaintNotePiece(u32 width, u32 height) {
  // Columns and rows: 0 the frame's left or top, 1 a thin middle slice, 2 the right or bottom.
  static constexpr float from[3] = {0.0f, kNote * 0.5f - 8.0f, kNote - kNoteFrame};
  static constexpr float to[3] = {kNoteFrame, kNote * 0.5f + 8.0f, kNote};
  return PaintNoteWindow(width, height, from[Col], from[Row], to[Col], to[Row]);
}

// The paper under the text, a shade lighter at its heart, with a faint ruled line near the
// bottom where the skip link sits.
DrawnImage PaintNoteCenter(u32 width, u32 height) {
  Canvas k(width, height, 384.0f, 114.0f);
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0xFFF8E6);
    return Box(x, y, 6.0f, 6.0f, 378.0f, 108.0f, 10.0f);
  }, 0.35f, 14.0f);
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0xA08060);
    return Box(x, y, 24.0f, 84.0f, 360.0f, 85.0f);
  }, 0.35f);
  return k.Image(4);
}

// The arrow: a parchment dart with an oak rim, its point at the top.
DrawnImage PaintNoteArrow(u32 width, u32 height) {
  Canvas k(width, height, 48.0f, 80.0f);
  auto dart = [](float x, float y) {
    return std::min(Convex(x, y, {{24.0f, 2.0f}, {46.0f, 34.0f}, {2.0f, 34.0f}}), Box(x, y, 15.0f, 30.0f, 33.0f, 78.0f, 3.0f));
  };
  k.Lay([&](float x, float y, Rgb* c) {
    *c = Scale(Oak(y * 2.0f, x, 223, 0.4f), 0.7f);
    return dart(x, y);
  });
  k.Lay([&](float x, float y, Rgb* c) {
    *c = Mix(Hex(0xE6D3A6), Hex(0xF7EDD2), Smooth(80.0f, 0.0f, y));
    return dart(x, y) + 3.5f;
  });
  return k.Image(4);
}

// The label picture beside the popup's text: the study's owner in an oval gilt frame, a scholar
// in a dark coat with white hair and round spectacles, against a green ground.
DrawnImage PaintLabel(u32 width, u32 height) {
  Canvas k(width, height, 200.0f, 240.0f);
  k.Lay([](float x, float y, Rgb* c) {  // the frame
    const float d = Ellipse(x, y, 100.0f, 120.0f, 96.0f, 116.0f);
    *c = Brass(0.45f + 0.4f * Smooth(230.0f, 10.0f, y) + 0.15f * std::sin(std::atan2(y - 120.0f, x - 100.0f) * 24.0f));
    return d;
  });
  k.Lay([](float x, float y, Rgb* c) {  // the ground
    *c = Mix(Hex(0x1E3A2A), Hex(0x3E6A4A), Smooth(200.0f, 40.0f, y) * Smooth(190.0f, 40.0f, x));
    return Ellipse(x, y, 100.0f, 120.0f, 82.0f, 102.0f);
  });
  auto inside = [](float x, float y, float d) { return std::max(d, Ellipse(x, y, 100.0f, 120.0f, 82.0f, 102.0f)); };
  k.Lay([&](float x, float y, Rgb* c) {  // the coat
    *c = Mix(Hex(0x1A1A24), Hex(0x3A3A50), Smooth(240.0f, 150.0f, y) * Smooth(160.0f, 60.0f, x));
    return inside(x, y, Ellipse(x, y, 100.0f, 236.0f, 78.0f, 80.0f));
  });
  k.Lay([&](float x, float y, Rgb* c) {  // the collar
    *c = Hex(0xF2EEE4);
    return inside(x, y, Convex(x, y, {{84.0f, 156.0f}, {116.0f, 156.0f}, {100.0f, 184.0f}}));
  });
  k.Lay([&](float x, float y, Rgb* c) {  // the face
    *c = Mix(Hex(0xC08A66), Hex(0xEBC2A0), Smooth(130.0f, 70.0f, x) * Smooth(150.0f, 90.0f, y));
    return Ellipse(x, y, 100.0f, 112.0f, 30.0f, 40.0f);
  });
  k.Lay([&](float x, float y, Rgb* c) {  // the white hair, at the sides and over the brow
    *c = Mix(Hex(0xC8C8C8), Hex(0xF4F4F0), Fbm(x * 0.1f, y * 0.1f, 61, 3));
    const float sides = std::max(Ellipse(x, y, 100.0f, 100.0f, 40.0f, 36.0f), -Ellipse(x, y, 100.0f, 118.0f, 28.0f, 40.0f));
    return std::max(sides, y - 122.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {  // the spectacles
    *c = Hex(0x2A2018);
    const float lenses = std::min(std::abs(Circle(x, y, 88.0f, 110.0f, 8.0f)), std::abs(Circle(x, y, 112.0f, 110.0f, 8.0f))) - 1.2f;
    return std::min(lenses, Segment(x, y, 96.0f, 109.0f, 104.0f, 109.0f, 1.2f));
  });
  k.Lay([](float x, float y, Rgb* c) {  // the mouth
    *c = Hex(0x8A4A3A);
    return Segment(x, y, 92.0f, 134.0f, 108.0f, 134.0f, 1.5f);
  });
  return k.Image(4);
}

// The toolbox window: an open wooden case seen from above, its lid's rim at the top, three
// felt-lined trays holding a hammer, a screwdriver and a pair of pliers.
DrawnImage PaintToolbox(u32 width, u32 height) {
  Canvas k(width, height, 560.0f, 400.0f);
  k.Lay([](float x, float y, Rgb* c) {  // the case
    const float d = Box(x, y, 2.0f, 2.0f, 558.0f, 398.0f, 14.0f);
    Rgb wood = Oak(x * 1.0f, y * 3.0f, 401, 0.5f);
    wood = Scale(wood, 1.15f - 0.4f * Smooth(0.0f, 400.0f, y));
    if (-d < 5.0f) wood = Scale(wood, 1.0f + 0.25f * Smooth(200.0f, 0.0f, y) - 0.35f * Smooth(200.0f, 400.0f, y));
    *c = wood;
    return d;
  });
  const float trays[3][4] = {{30, 60, 530, 170}, {30, 190, 270, 370}, {290, 190, 530, 370}};
  for (const auto& t : trays) {
    k.Lay([&](float x, float y, Rgb* c) {
      *c = Scale(Mix(Hex(0x5A1420), Hex(0x8A2A34), Fbm(x * 0.05f, y * 0.05f, 71, 3)), 0.6f + 0.4f * Smooth(t[1], t[1] + 30.0f, y));
      return Box(x, y, t[0], t[1], t[2], t[3], 6.0f);
    });
  }
  k.Lay([](float x, float y, Rgb* c) {  // the hammer: a wooden handle, a steel head
    *c = Oak(x, y * 4.0f, 409, 0.7f);
    return Box(x, y, 120.0f, 108.0f, 400.0f, 122.0f, 6.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Mix(Hex(0x6A7078), Hex(0xC8CED6), Smooth(140.0f, 80.0f, y));
    return std::min(Box(x, y, 390.0f, 80.0f, 430.0f, 150.0f, 4.0f), Box(x, y, 430.0f, 100.0f, 470.0f, 130.0f, 3.0f));
  });
  k.Lay([](float x, float y, Rgb* c) {  // the screwdriver
    *c = x < 150.0f ? Hex(0xC0302A) : Mix(Hex(0x7A8088), Hex(0xD0D6DE), Smooth(290.0f, 270.0f, y));
    return std::min(Box(x, y, 60.0f, 266.0f, 150.0f, 294.0f, 10.0f), Box(x, y, 150.0f, 276.0f, 245.0f, 284.0f, 2.0f));
  });
  k.Lay([](float x, float y, Rgb* c) {  // the pliers: two handles crossing at a rivet
    *c = Mix(Hex(0x5A6068), Hex(0xB8BEC6), Smooth(300.0f, 250.0f, y));
    return std::min(Segment(x, y, 330.0f, 230.0f, 490.0f, 330.0f, 7.0f), Segment(x, y, 330.0f, 330.0f, 490.0f, 230.0f, 7.0f));
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Brass(0.8f);
    return Circle(x, y, 410.0f, 280.0f, 8.0f);
  });
  return k.Image(4);
}

// A bar of dark oak with a paper strip inset along it: the toolbars at the bottom of the scene
// write the names to find and hold the picked-up items on it. Painted for its own size, so the
// wood's grain and the rounded ends keep their proportions on a long or a short bar.
DrawnImage PaintToolbar(u32 width, u32 height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  Canvas k(width, height, w, h);
  k.Lay([&](float x, float y, Rgb* c) {  // the wood
    Rgb wood = Scale(Oak(x * 0.6f, y * 5.0f, 509, 0.3f), 0.75f);
    *c = Scale(wood, 1.15f - 0.4f * Smooth(0.0f, h, y));
    return Box(x, y, 1.0f, 1.0f, w - 1.0f, h - 1.0f, h * 0.25f);
  }, 0.97f);
  k.Lay([&](float x, float y, Rgb* c) {  // the paper
    const float d = Box(x, y, h * 0.55f, h * 0.14f, w - h * 0.55f, h * 0.86f, 6.0f);
    const Rgb paper = Mix(Hex(0xE4D0A4), Hex(0xF4E8CA), Fbm(x * 0.03f, y * 0.03f, 61, 3));
    *c = Scale(paper, 0.8f + 0.2f * Smooth(-2.0f, -12.0f, d));
    return d;
  });
  return k.Image(4);
}

// A green tick, drawn with a brush, with a dark rim so that it reads on the paper.
DrawnImage PaintCheckMark(u32 width, u32 height) {
  Canvas k(width, height, 64.0f, 64.0f);
  auto tick = [](float x, float y) {
    return std::min(Segment(x, y, 12.0f, 34.0f, 26.0f, 50.0f, 5.0f), Segment(x, y, 26.0f, 50.0f, 54.0f, 12.0f, 5.0f));
  };
  k.Lay([&](float x, float y, Rgb* c) {
    *c = Hex(0x0E2A10);
    return tick(x, y) - 2.5f;
  }, 0.8f);
  k.Lay([&](float x, float y, Rgb* c) {
    *c = Mix(Hex(0x2E8A2E), Hex(0x7ED87A), Smooth(56.0f, 10.0f, y));
    return tick(x, y);
  });
  return k.Image(4);
}

// The score plate in the corner: a dark enamel face in a brass frame.
DrawnImage PaintScorePlate(u32 width, u32 height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  Canvas k(width, height, w, h);
  k.Lay([&](float x, float y, Rgb* c) {
    *c = Brass(0.35f + 0.55f * Smooth(h, 0.0f, y));
    return Box(x, y, 1.0f, 1.0f, w - 1.0f, h - 1.0f, h * 0.3f);
  });
  k.Lay([&](float x, float y, Rgb* c) {
    *c = Mix(Hex(0x1A1410), Hex(0x3A2C22), Smooth(h, 0.0f, y));
    return Box(x, y, 6.0f, 6.0f, w - 6.0f, h - 6.0f, h * 0.22f);
  });
  return k.Image(4);
}

// The hint button: the round brass button with a magnifying glass on its face.
DrawnImage PaintHintButton(u32 width, u32 height) {
  return PaintRoundButton(width, height, [](float x, float y) {
    const float lens = std::abs(Circle(x, y, 28.0f, 28.0f, 9.0f)) - 2.5f;
    return std::min(lens, Segment(x, y, 35.0f, 35.0f, 44.0f, 44.0f, 3.5f));
  });
}

// The help button that takes the hint button's place where nothing is left to find: the same
// round brass button with a question mark.
DrawnImage PaintHintHelp(u32 width, u32 height) {
  return PaintRoundButton(width, height, [](float x, float y) {
    // The hook: the top and right of a ring, then a stem down to the dot.
    const float ring = std::abs(Circle(x, y, 32.0f, 24.0f, 8.0f)) - 3.2f;
    const float hook = y < 24.0f || x > 32.0f ? ring : 1e9f;
    const float stem = Segment(x, y, 33.0f, 32.0f, 32.0f, 38.0f, 3.2f);
    return std::min({hook, stem, Circle(x, y, 32.0f, 46.0f, 3.6f)});
  });
}

// The veil over the hint button while it rests after a hint: a dark disc that dims it.
DrawnImage PaintHintRest(u32 width, u32 height) {
  Canvas k(width, height, 64.0f, 64.0f);
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0x140E0A);
    return Circle(x, y, 32.0f, 32.0f, 30.5f);
  }, 0.62f);
  return k.Image(4);
}

// The hint's glow: a warm halo, brightest in a ring round its centre and fading out to the
// edge, so that the item it lies over still shows through its middle.
DrawnImage PaintHintGlow(u32 width, u32 height) {
  Canvas k(width, height, 200.0f, 200.0f);
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0xFFD77A);
    return Circle(x, y, 100.0f, 100.0f, 60.0f);
  }, 0.55f, 70.0f);
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0xFFF2C8);
    return std::abs(Circle(x, y, 100.0f, 100.0f, 62.0f)) - 3.0f;
  }, 0.8f, 10.0f);
  return k.Image(4);
}

// }===================================================================================

}  // namespace

const PainterTable& InterfacePainters() {
  static const PainterTable table = {
      {"popup_panel", PaintPopupPanel}, {"popup_band", PaintPopupBand}, {"button_next", PaintButtonNext},
      {"button_prev", PaintButtonPrev}, {"button_close", PaintButtonClose}, {"label", PaintLabel},
      {"toolbox", PaintToolbox}, {"toolbar", PaintToolbar}, {"inventory_bar", PaintToolbar},
      {"check", PaintCheckMark}, {"score_plate", PaintScorePlate}, {"hint_button", PaintHintButton},
      {"hint_help", PaintHintHelp}, {"hint_rest", PaintHintRest}, {"hint_glow", PaintHintGlow},
      {"tuto_top_left", PaintNotePiece<0, 0>}, {"tuto_top", PaintNotePiece<1, 0>},
      {"tuto_top_right", PaintNotePiece<2, 0>}, {"tuto_right", PaintNotePiece<2, 1>},
      {"tuto_bottom_right", PaintNotePiece<2, 2>}, {"tuto_bottom", PaintNotePiece<1, 2>},
      {"tuto_bottom_left", PaintNotePiece<0, 2>}, {"tuto_left", PaintNotePiece<0, 1>},
      {"tuto_back", PaintNotePiece<1, 1>}, {"tuto_center", PaintNoteCenter}, {"tuto_arrow", PaintNoteArrow},
  };
  return table;
}
