// The title screen's pictures painted by code: the menu's button and dialog slices, the button
// plates and their frame, the dialog's panel, the credits' window, the language flags and the
// profile icons.
#include "ScenePainters.h"

#include <algorithm>
#include <cmath>

#include "ScenePaintKit.h"

using namespace scene_paint;

namespace {

// {===================================================================================
// The menu's button and dialog slices

// The main menu's button: a plate in a brass rim with rounded ends, cut into three slices
// so that the game can fit it to any text (the ends stay whole, the body stretches or repeats).
// The grain runs along the button and changes only across it, so the body repeats seamlessly.
constexpr float kMenuButtonWidth = 128.0f, kMenuButtonHeight = 48.0f, kMenuButtonEnd = 24.0f;

// The button's colour at (x, y); its outline's distance is MenuButtonEdge. The dialogs' buttons
// have a face of pale paper, which the menu's dark ink reads on; the main screen's plates an
// oak one under light words.
Rgb MenuButtonColour(float x, float y, bool paper) {
  const float inner = Box(x, y, 5.0f, 5.0f, kMenuButtonWidth - 5.0f, kMenuButtonHeight - 5.0f, 18.0f);
  const float light = Smooth(kMenuButtonHeight, 0.0f, y);
  if (inner > 0.0f) return Brass(0.35f + 0.55f * light);
  if (paper) return Scale(Mix(Hex(0xE2CFA4), Hex(0xF7EDD2), light), 0.9f + 0.1f * Smooth(-1.0f, -8.0f, inner));
  return Scale(Oak(0.0f, y * 3.0f, 331, 0.45f), 0.62f + 0.3f * light);
}

float MenuButtonEdge(float x, float y) {
  return Box(x, y, 1.0f, 1.0f, kMenuButtonWidth - 1.0f, kMenuButtonHeight - 1.0f, 22.0f);
}

// A window (x0, x1) of the button across its whole height.
DrawnImage PaintMenuButtonWindow(u32 width, u32 height, float x0, float x1) {
  Canvas k(width, height, x1 - x0, kMenuButtonHeight);
  k.Lay([=](float x, float y, Rgb* c) {
    *c = MenuButtonColour(x + x0, y, true);
    return MenuButtonEdge(x + x0, y);
  });
  return k.Image(4);
}

template <int Slice>
DrawnImage PaintMenuButtonSlice(u32 width, u32 height) {
  // 0 the left end, 1 a thin middle slice, 2 the right end.
  static constexpr float from[3] = {0.0f, kMenuButtonWidth * 0.5f - 8.0f, kMenuButtonWidth - kMenuButtonEnd};
  static constexpr float to[3] = {kMenuButtonEnd, kMenuButtonWidth * 0.5f + 8.0f, kMenuButtonWidth};
  return PaintMenuButtonWindow(width, height, from[Slice], to[Slice]);
}

// The main menu's dialog frame: the popups' paper in a dark oak frame with a brass bead, cut
// into nine slices (corners whole, edges and paper stretched). The frame's grain follows its
// edges, the same all the way round.
constexpr float kMenuDialog = 256.0f, kMenuDialogFrame = 40.0f;

Rgb MenuDialogColour(float x, float y) {
  const float outer = Box(x, y, 2.0f, 2.0f, kMenuDialog - 2.0f, kMenuDialog - 2.0f, 26.0f);
  const float paper = Box(x, y, 24.0f, 24.0f, kMenuDialog - 24.0f, kMenuDialog - 24.0f, 10.0f);
  if (paper > 0.0f) {
    if (paper < 3.5f) return Brass(0.7f);
    const Rgb wood = Scale(Oak(0.0f, -outer * 4.0f, 307, 0.35f), 0.7f);
    // Lit from above: the upper frame lighter than the lower.
    return Scale(wood, 1.15f - 0.35f * Smooth(0.0f, kMenuDialog, y));
  }
  const Rgb sheet = Mix(Hex(0xE9D8B0), Hex(0xF6EBCF), Fbm(x * 0.02f, y * 0.02f, 41, 4));
  return Scale(sheet, 0.8f + 0.2f * Smooth(-2.0f, -30.0f, paper));
}

// A window (x0, y0)-(x1, y1) of the dialog.
DrawnImage PaintMenuDialogWindow(u32 width, u32 height, float x0, float y0, float x1, float y1) {
  Canvas k(width, height, x1 - x0, y1 - y0);
  k.Lay([=](float x, float y, Rgb* c) {
    *c = MenuDialogColour(x + x0, y + y0);
    return Box(x + x0, y + y0, 2.0f, 2.0f, kMenuDialog - 2.0f, kMenuDialog - 2.0f, 26.0f);
  });
  return k.Image(4);
}

template <int Col, int Row>
DrawnImage PaintMenuDialogSlice(u32 width, u32 height) {
  static constexpr float from[3] = {0.0f, kMenuDialog * 0.5f - 16.0f, kMenuDialog - kMenuDialogFrame};
  static constexpr float to[3] = {kMenuDialogFrame, kMenuDialog * 0.5f + 16.0f, kMenuDialog};
  return PaintMenuDialogWindow(width, height, from[Col], from[Row], to[Col], to[Row]);
}

// }===================================================================================

// {===================================================================================
// The title screen's pictures: the button plates and their frame, the dialog's panel and the
// credits' window, the language flags and the profile icons

// A main-screen button plate: the menu button's oak and brass at any width, its rounded ends
// kept whole and its body drawn from the button's middle (the grain runs along it).
DrawnImage PaintMenuPlate(u32 width, u32 height) {
  const float w = kMenuButtonHeight * static_cast<float>(width) / static_cast<float>(height);
  Canvas k(width, height, w, kMenuButtonHeight);
  // The plate's x as a point of the 128-unit button: the ends from its ends, the body its middle.
  auto onButton = [w](float x) {
    if (x < kMenuButtonEnd) return x;
    if (x > w - kMenuButtonEnd) return kMenuButtonWidth - (w - x);
    return kMenuButtonWidth * 0.5f;
  };
  k.Lay([&](float x, float y, Rgb* c) {  // a soft shadow below it
    *c = Hex(0x0A0604);
    return Box(x, y, 3.0f, 6.0f, w - 3.0f, kMenuButtonHeight, 20.0f);
  }, 0.45f, 4.0f);
  k.Lay([&](float x, float y, Rgb* c) {
    const float bx = onButton(x);
    *c = MenuButtonColour(bx, y, false);
    return x < kMenuButtonEnd || x > w - kMenuButtonEnd ? MenuButtonEdge(bx, y)
                                                         : Box(x, y, 1.0f, 1.0f, w - 1.0f, kMenuButtonHeight - 1.0f, 0.0f);
  });
  return k.Image(4);
}

// The frame behind the main screen's buttons: a dark walnut board with rounded corners and a
// brass bead, a little transparent so that the dusk shows through, lit from above.
DrawnImage PaintMenuFrame(u32 width, u32 height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  Canvas k(width, height, w, h);
  k.Lay([&](float x, float y, Rgb* c) {
    *c = Hex(0x050302);
    return Box(x, y, 6.0f, 10.0f, w - 2.0f, h - 1.0f, 24.0f);
  }, 0.5f, 8.0f);
  k.Lay([&](float x, float y, Rgb* c) {
    const float d = Box(x, y, 2.0f, 2.0f, w - 6.0f, h - 8.0f, 22.0f);
    Rgb wood = Scale(Oak(x * 0.5f, y * 3.0f, 347, 0.2f), 0.42f);
    wood = Scale(wood, 1.2f - 0.5f * Smooth(0.0f, h, y));
    if (-d < 6.0f) wood = Brass(0.3f + 0.6f * Smooth(h, 0.0f, y));  // the bead
    *c = wood;
    return d;
  }, 0.88f);
  return k.Image(4);
}

// The menu dialog's panel: the dialog frame's oak with its brass bead round the paper, at any
// size (the frame keeps its width, the paper fills the rest).
DrawnImage PaintMenuDialogPanel(u32 width, u32 height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  constexpr float kFrame = 30.0f;
  Canvas k(width, height, w, h);
  k.Lay([&](float x, float y, Rgb* c) {
    *c = Hex(0x0A0604);
    return Box(x, y, 8.0f, 12.0f, w - 2.0f, h - 1.0f, 28.0f);
  }, 0.55f, 10.0f);
  k.Lay([&](float x, float y, Rgb* c) {
    const float outer = Box(x, y, 2.0f, 2.0f, w - 8.0f, h - 10.0f, 26.0f);
    const float paper = Box(x, y, kFrame, kFrame, w - 8.0f - kFrame + 2.0f, h - 10.0f - kFrame + 2.0f, 10.0f);
    if (paper > 0.0f) {
      // The grain follows the frame round: it runs with the distance to the outer edge.
      const Rgb wood = Scale(Oak(0.0f, -outer * 4.0f, 307, 0.35f), 0.7f);
      *c = paper < 3.5f ? Brass(0.7f) : Scale(wood, 1.15f - 0.35f * Smooth(0.0f, h, y));
    } else {
      const Rgb sheet = Mix(Hex(0xE9D8B0), Hex(0xF6EBCF), Fbm(x * 0.02f, y * 0.02f, 41, 4));
      *c = Scale(sheet, 0.8f + 0.2f * Smooth(-2.0f, -30.0f, paper));
    }
    return outer;
  });
  return k.Image(4);
}

// The credits' window: a rounded pane of paper a shade darker than the panel's, shadowed under
// its upper edge as though set into it; the credits show only where it lies.
DrawnImage PaintCreditsWindow(u32 width, u32 height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  Canvas k(width, height, w, h);
  k.Lay([&](float x, float y, Rgb* c) {
    const float d = Box(x, y, 1.0f, 1.0f, w - 1.0f, h - 1.0f, 24.0f);
    const Rgb sheet = Mix(Hex(0xDCC89C), Hex(0xE8D8B4), Fbm(x * 0.03f, y * 0.03f, 71, 3));
    // The inner shadow: dark along the top, fading down, and faint round the other edges.
    *c = Scale(sheet, 0.72f + 0.28f * Smooth(0.0f, 18.0f, y) * Smooth(-1.0f, -10.0f, d));
    return d;
  });
  return k.Image(4);
}

// {-----------------------------------------------------------------------------------
// The language flags: one square cell per language row of the strings manager, in its order
// (en, fr, es, de, it, jp, ch, ko, ru, nl, pt, sv, th, vi, id, br, tr), each flag a 3 x 2 cloth
// in the middle of its cell with a thin dark edge and a soft light from the top.

// A flag's colour at (u, v), both 0..1 across and down the cloth.
using FlagPaint = Rgb (*)(float u, float v);

Rgb Stripes3(float t, u32 a, u32 b, u32 c) { return Hex(t < 1.0f / 3.0f ? a : t < 2.0f / 3.0f ? b : c); }

// Red St George's cross with a white edge over the white-edged red saltire on blue.
Rgb FlagEn(float u, float v) {
  const float x = (u - 0.5f) * 3.0f, y = (v - 0.5f) * 2.0f;  // 3 x 2 units
  const float cross = std::min(std::abs(x), std::abs(y));
  if (cross < 0.2f) return Hex(0xC8102E);
  if (cross < 0.33f) return Hex(0xFFFFFF);
  // The saltire along both diagonals of the cloth.
  const float d1 = std::abs(x * 2.0f - y * 3.0f) / std::hypot(2.0f, 3.0f);
  const float d2 = std::abs(x * 2.0f + y * 3.0f) / std::hypot(2.0f, 3.0f);
  const float saltire = std::min(d1, d2);
  if (saltire < 0.12f) return Hex(0xC8102E);
  if (saltire < 0.24f) return Hex(0xFFFFFF);
  return Hex(0x012169);
}
Rgb FlagFr(float u, float) { return Stripes3(u, 0x0055A4, 0xFFFFFF, 0xEF4135); }
Rgb FlagEs(float, float v) { return Hex(v < 0.25f || v > 0.75f ? 0xAA151B : 0xF1BF00); }
Rgb FlagDe(float, float v) { return Stripes3(v, 0x000000, 0xDD0000, 0xFFCE00); }
Rgb FlagIt(float u, float) { return Stripes3(u, 0x009246, 0xFFFFFF, 0xCE2B37); }
Rgb FlagJp(float u, float v) { return std::hypot((u - 0.5f) * 3.0f, (v - 0.5f) * 2.0f) < 0.6f ? Hex(0xBC002D) : Hex(0xFFFFFF); }
// Whether (x, y) lies in a five-pointed star of outer radius r centred at (cx, cy), one point
// up (3 x 2 units).
bool InStar(float x, float y, float cx, float cy, float r) {
  const float d = std::hypot(x - cx, y - cy);
  if (d >= r) return false;
  const float fifth = 2.0f * kPi / 5.0f;
  // The angle from the nearest point's direction, folded to 0..fifth / 2.
  const float a = std::atan2(x - cx, cy - y) + 2.0f * kPi;
  const float phi = std::abs(std::fmod(a + fifth * 0.5f, fifth) - fifth * 0.5f);
  // Inside when on the centre's side of the edge from the point (r, 0) to the notch.
  const float inner = 0.382f * r;
  const float nx = inner * std::cos(fifth * 0.5f) - r, ny = inner * std::sin(fifth * 0.5f);
  const float px = d * std::cos(phi) - r, py = d * std::sin(phi);
  return nx * py - ny * px >= 0.0f;
}
Rgb FlagCh(float u, float v) { return InStar(u * 3.0f, v * 2.0f, 0.5f, 0.5f, 0.3f) ? Hex(0xFFDE00) : Hex(0xDE2910); }
Rgb FlagKo(float u, float v) {
  const float x = (u - 0.5f) * 3.0f, y = (v - 0.5f) * 2.0f;
  if (std::hypot(x, y) >= 0.5f) return Hex(0xFFFFFF);
  // Red above, blue below, along a gentle S.
  return y + 0.15f * std::sin(x * kPi * 2.0f) < 0.0f ? Hex(0xCD2E3A) : Hex(0x0047A0);
}
Rgb FlagRu(float, float v) { return Stripes3(v, 0xFFFFFF, 0x0039A6, 0xD52B1E); }
Rgb FlagNl(float, float v) { return Stripes3(v, 0xAE1C28, 0xFFFFFF, 0x21468B); }
Rgb FlagPt(float u, float v) {
  if (std::abs(std::hypot(u * 3.0f - 1.2f, v * 2.0f - 1.0f) - 0.38f) < 0.07f) return Hex(0xFFE000);
  return Hex(u < 0.4f ? 0x046A38 : 0xDA291C);
}
Rgb FlagSv(float u, float v) {
  const float x = u * 3.0f, y = v * 2.0f;
  return std::abs(x - 1.1f) < 0.2f || std::abs(y - 1.0f) < 0.2f ? Hex(0xFECC02) : Hex(0x006AA7);
}
Rgb FlagTh(float, float v) {
  const float t = v * 6.0f;
  return Hex(t < 1.0f || t >= 5.0f ? 0xA51931 : (t < 2.0f || t >= 4.0f) ? 0xF4F5F8 : 0x2D2A4A);
}
Rgb FlagVi(float u, float v) { return InStar(u * 3.0f, v * 2.0f, 1.5f, 1.0f, 0.6f) ? Hex(0xFFCD00) : Hex(0xDA251D); }
Rgb FlagId(float, float v) { return Hex(v < 0.5f ? 0xCE1126 : 0xFFFFFF); }
Rgb FlagBr(float u, float v) {
  const float x = (u - 0.5f) * 3.0f, y = (v - 0.5f) * 2.0f;
  if (std::hypot(x, y) < 0.42f) return Hex(0x002776);
  if (std::abs(x) / 1.3f + std::abs(y) / 0.85f < 1.0f) return Hex(0xFEDF00);
  return Hex(0x009C3B);
}
Rgb FlagTr(float u, float v) {
  const float x = u * 3.0f, y = v * 2.0f;
  const bool crescent = std::hypot(x - 1.1f, y - 1.0f) < 0.5f && std::hypot(x - 1.24f, y - 1.0f) >= 0.4f;
  return crescent || InStar(x, y, 1.78f, 1.0f, 0.2f) ? Hex(0xFFFFFF) : Hex(0xE30A17);
}

constexpr FlagPaint kFlags[] = {FlagEn, FlagFr, FlagEs, FlagDe, FlagIt, FlagJp, FlagCh, FlagKo, FlagRu,
                                FlagNl, FlagPt, FlagSv, FlagTh, FlagVi, FlagId, FlagBr, FlagTr};
constexpr u32 kFlagColumns = 8, kFlagLines = 4;

// The sheet of 8 x 4 cells (the menu's default layout); the cells after the 17th stay empty.
DrawnImage PaintLanguageFlags(u32 width, u32 height) {
  Canvas k(width, height, 64.0f * kFlagColumns, 64.0f * kFlagLines);
  for (u32 n = 0; n < std::size(kFlags); ++n) {
    const float x0 = 64.0f * static_cast<float>(n % kFlagColumns) + 5.0f;
    const float y0 = 64.0f * static_cast<float>(n / kFlagColumns) + 12.0f;
    const float x1 = x0 + 54.0f, y1 = y0 + 36.0f;
    const FlagPaint flag = kFlags[n];
    k.Lay([=](float x, float y, Rgb* c) {  // its shadow
      *c = Hex(0x000000);
      return Box(x, y, x0 + 1.0f, y0 + 2.0f, x1 + 1.0f, y1 + 2.0f, 3.0f);
    }, 0.4f, 2.0f);
    k.Lay([=](float x, float y, Rgb* c) {
      const float u = Clamp01((x - x0) / (x1 - x0)), v = Clamp01((y - y0) / (y1 - y0));
      const float d = Box(x, y, x0, y0, x1, y1, 3.0f);
      // A thin dark edge, the cloth lit a little from the top.
      *c = -d < 1.0f ? Hex(0x202020) : Scale(flag(u, v), 1.05f - 0.12f * v);
      return d;
    });
  }
  return k.Image(4);
}

// }-----------------------------------------------------------------------------------

// The profile screens' icons, 2 x 2 cells: an empty check box, the box ticked, a red cross
// (delete) and a pencil (rename), each on transparent ground.
DrawnImage PaintProfileIcons(u32 width, u32 height) {
  Canvas k(width, height, 128.0f, 128.0f);
  for (u32 cell = 0; cell < 2; ++cell) {  // the boxes
    const float x0 = 64.0f * static_cast<float>(cell);
    k.Lay([=](float x, float y, Rgb* c) {
      *c = Brass(0.4f + 0.5f * Smooth(56.0f, 8.0f, y));
      return Box(x, y, x0 + 10.0f, 10.0f, x0 + 54.0f, 54.0f, 6.0f);
    });
    k.Lay([=](float x, float y, Rgb* c) {
      *c = Mix(Hex(0xE9D8B0), Hex(0xF8F0DC), Smooth(50.0f, 14.0f, y));
      return Box(x, y, x0 + 15.0f, 15.0f, x0 + 49.0f, 49.0f, 3.0f);
    });
  }
  k.Lay([](float x, float y, Rgb* c) {  // the tick
    *c = Hex(0x2E6B2E);
    return std::min(Segment(x, y, 64.0f + 20.0f, 32.0f, 64.0f + 29.0f, 42.0f, 4.0f),
                    Segment(x, y, 64.0f + 29.0f, 42.0f, 64.0f + 46.0f, 18.0f, 4.0f));
  });
  k.Lay([](float x, float y, Rgb* c) {  // the cross
    *c = Mix(Hex(0xE03020), Hex(0x9A1A10), Smooth(68.0f, 124.0f, y));
    return std::min(Segment(x, y, 16.0f, 80.0f, 48.0f, 112.0f, 6.0f), Segment(x, y, 48.0f, 80.0f, 16.0f, 112.0f, 6.0f));
  });
  // The pencil, lying from the lower left to the upper right: its point, its yellow body, its
  // rubber.
  const float ax = 64.0f + 14.0f, ay = 114.0f, bx = 64.0f + 50.0f, by = 78.0f;
  k.Lay([=](float x, float y, Rgb* c) {  // the wood of the point
    *c = Hex(0xE8C89A);
    return Segment(x, y, ax, ay, ax + 8.0f, ay - 8.0f, 4.5f);
  });
  k.Lay([=](float x, float y, Rgb* c) {  // the lead
    *c = Hex(0x303030);
    return Circle(x, y, ax + 1.0f, ay - 1.0f, 2.6f);
  });
  k.Lay([=](float x, float y, Rgb* c) {
    *c = Mix(Hex(0xF2B705), Hex(0xB07A00), Clamp01((x - y + 36.0f) / 30.0f));
    return Segment(x, y, ax + 9.0f, ay - 9.0f, bx - 6.0f, by + 6.0f, 5.5f);
  });
  k.Lay([=](float x, float y, Rgb* c) {
    *c = Hex(0xE98C9A);
    return Segment(x, y, bx - 4.0f, by + 4.0f, bx, by, 5.5f);
  });
  return k.Image(4);
}

// }===================================================================================

}  // namespace

const PainterTable& MenuPainters() {
  static const PainterTable table = {
      {"btn_left", PaintMenuButtonSlice<0>}, {"btn_body", PaintMenuButtonSlice<1>},
      {"btn_right", PaintMenuButtonSlice<2>}, {"dlg_up_left", PaintMenuDialogSlice<0, 0>},
      {"dlg_up", PaintMenuDialogSlice<1, 0>}, {"dlg_up_right", PaintMenuDialogSlice<2, 0>},
      {"dlg_left", PaintMenuDialogSlice<0, 1>}, {"dlg_body", PaintMenuDialogSlice<1, 1>},
      {"dlg_right", PaintMenuDialogSlice<2, 1>}, {"dlg_bottom_left", PaintMenuDialogSlice<0, 2>},
      {"dlg_bottom", PaintMenuDialogSlice<1, 2>}, {"dlg_bottom_right", PaintMenuDialogSlice<2, 2>},
      {"menu_plate", PaintMenuPlate}, {"menu_frame", PaintMenuFrame},
      {"menu_dialog_panel", PaintMenuDialogPanel}, {"credits_window", PaintCreditsWindow},
      {"language_flags", PaintLanguageFlags}, {"profile_icons", PaintProfileIcons},
  };
  return table;
}
