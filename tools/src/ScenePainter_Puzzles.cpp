// The puzzles' pictures painted by code: the numbered harbour picture of the switch and jigsaw
// grids, the gems' atlas, and the sliding blocks' tiles and tray.
#include "ScenePainters.h"

#include <algorithm>
#include <cmath>

#include "ScenePaintKit.h"

using namespace scene_paint;

namespace {

// {===================================================================================
// The puzzle rooms' pictures


// A harbour at dusk on a unit square: sky, sun, hills, sea, a lighthouse and a sailing boat.
Rgb Harbour(float u, float v) {
  Rgb c = Mix(Hex(0xF2B774), Hex(0x4F5C92), Smooth(0.6f, 0.0f, v));
  if (Circle(u, v, 0.7f, 0.42f, 0.09f) < 0.0f) c = Mix(Hex(0xFFE29A), Hex(0xFFC868), Smooth(0.33f, 0.51f, v));
  const float hills = 0.52f + 0.05f * std::sin(u * 6.0f + 0.5f) + 0.02f * std::sin(u * 17.0f);
  if (v > hills) c = Mix(Hex(0x5E6F6A), Hex(0x46584F), Smooth(hills, 0.6f, v));
  if (v > 0.6f) {
    c = Mix(Hex(0x3E5C80), Hex(0x1F3150), Smooth(0.6f, 1.0f, v));
    c = Scale(c, 1.0f + 0.12f * std::sin(u * 60.0f + v * 90.0f) * Smooth(0.6f, 0.8f, v));
    if (std::abs(u - 0.7f) < 0.08f * (1.0f - (v - 0.6f) * 2.0f)) c = Mix(c, Hex(0xFFC868), 0.35f);
  }
  // The lighthouse on its rock, striped, its lamp lit.
  if (Ellipse(u, v, 0.18f, 0.66f, 0.14f, 0.05f) < 0.0f && v < 0.68f) c = Hex(0x3A3230);
  if (Box(u, v, 0.15f, 0.3f, 0.21f, 0.62f) < 0.0f) c = std::fmod(v * 20.0f, 2.0f) < 1.0f ? Hex(0xE8E2DA) : Hex(0xB8393A);
  if (Box(u, v, 0.14f, 0.25f, 0.22f, 0.3f) < 0.0f) c = Hex(0xFFF0B0);
  if (Convex(u, v, {{0.13f, 0.25f}, {0.18f, 0.19f}, {0.23f, 0.25f}}) < 0.0f) c = Hex(0x2A2226);
  // The boat: hull and two sails.
  if (Convex(u, v, {{0.44f, 0.7f}, {0.66f, 0.7f}, {0.62f, 0.76f}, {0.48f, 0.76f}}) < 0.0f) c = Hex(0x4A2C1C);
  if (Convex(u, v, {{0.54f, 0.36f}, {0.65f, 0.69f}, {0.55f, 0.69f}}) < 0.0f) c = Hex(0xF4E8D0);
  if (Convex(u, v, {{0.53f, 0.42f}, {0.53f, 0.69f}, {0.46f, 0.69f}}) < 0.0f) c = Hex(0xE0D0B4);
  return c;
}

// The harbour cut into columns x rows cells, each numbered in its top left corner and framed
// by a thin line, so that a cell out of its place shows.
DrawnImage PaintNumberedPicture(u32 width, u32 height, int columns, int rows) {
  Canvas k(width, height, 512.0f, 512.0f);
  k.Fill([](float x, float y) { return Harbour(x / 512.0f, y / 512.0f); });
  const float cw = 512.0f / static_cast<float>(columns), ch = 512.0f / static_cast<float>(rows);
  k.Lay([&](float x, float y, Rgb* c) {  // the cell lines
    *c = Hex(0xF6EBD2);
    const float dx = std::fmod(x, cw), dy = std::fmod(y, ch);
    return std::min({dx, cw - dx, dy, ch - dy}) - 1.0f;
  }, 0.45f);
  const float dw = cw * 0.1f, dh = ch * 0.16f, gap = dw * 0.6f;
  auto number = [&](float x, float y) {
    const int cell = static_cast<int>(y / ch) * columns + static_cast<int>(x / cw) + 1;
    const float ox = std::floor(x / cw) * cw + cw * 0.08f, oy = std::floor(y / ch) * ch + ch * 0.08f;
    if (cell < 10) return Digit(x, y, cell, ox, oy, dw, dh);
    return std::min(Digit(x, y, cell / 10, ox, oy, dw, dh), Digit(x, y, cell % 10, ox + dw + gap, oy, dw, dh));
  };
  k.Lay([&](float x, float y, Rgb* c) {  // a dark halo, then the light figure
    *c = Hex(0x1A1410);
    return number(x, y) - 2.0f;
  }, 0.7f);
  k.Lay([&](float x, float y, Rgb* c) {
    *c = Hex(0xFFF4DC);
    return number(x, y);
  });
  return k.Image(3);
}

DrawnImage PaintSwitchPicture(u32 width, u32 height) { return PaintNumberedPicture(width, height, 3, 3); }
DrawnImage PaintJigsawPicture(u32 width, u32 height) { return PaintNumberedPicture(width, height, 4, 4); }

// Eight gems on a 4 x 2 atlas, each its own colour and cut, so that runs read at a glance.
DrawnImage PaintGems(u32 width, u32 height) {
  Canvas k(width, height, 256.0f, 128.0f);
  static const u32 kColours[8] = {0xD83838, 0x3A6FE0, 0x3CB850, 0xF2C43A, 0x9A4FD0, 0xF08A2A, 0xE85AA8, 0x3CC8D0};
  for (int g = 0; g < 8; ++g) {
    const float cx = 32.0f + 64.0f * static_cast<float>(g % 4), cy = 32.0f + 64.0f * static_cast<float>(g / 4);
    auto shape = [g, cx, cy](float x, float y) {
      const float u = x - cx, v = y - cy;
      switch (g) {
        case 0: return Circle(u, v, 0.0f, 0.0f, 22.0f);
        case 1: return Convex(u, v, {{0.0f, -25.0f}, {24.0f, 0.0f}, {0.0f, 25.0f}, {-24.0f, 0.0f}});
        case 2: return Box(u, v, -20.0f, -20.0f, 20.0f, 20.0f, 4.0f);
        case 3: return Convex(u, v, {{0.0f, -24.0f}, {24.0f, 20.0f}, {-24.0f, 20.0f}});
        case 4: return Convex(u, v, {{-12.0f, -22.0f}, {12.0f, -22.0f}, {24.0f, 0.0f}, {12.0f, 22.0f}, {-12.0f, 22.0f}, {-24.0f, 0.0f}});
        case 5: return Convex(u, v, {{-16.0f, -24.0f}, {16.0f, -24.0f}, {16.0f, 24.0f}, {-16.0f, 24.0f}}) + 0.0f;
        case 6: return std::min(Circle(u, v, -10.0f, -6.0f, 12.0f), std::min(Circle(u, v, 10.0f, -6.0f, 12.0f),
                                                                          Convex(u, v, {{-21.0f, 0.0f}, {21.0f, 0.0f}, {0.0f, 22.0f}})));
        default: return std::min(Circle(u, v, 0.0f, 6.0f, 16.0f), Convex(u, v, {{0.0f, -24.0f}, {14.0f, 0.0f}, {-14.0f, 0.0f}}));
      }
    };
    const Rgb base = Hex(kColours[g]);
    k.Lay([&](float x, float y, Rgb* c) {  // the gem, lit from the top left
      *c = Scale(base, 0.6f + 0.6f * Smooth(cy + 24.0f, cy - 24.0f, y + (x - cx) * 0.5f));
      return shape(x, y);
    });
    k.Lay([&](float x, float y, Rgb* c) {  // its shine
      *c = Hex(0xFFFFFF);
      return std::max(shape(x, y) + 5.0f, Ellipse(x, y, cx - 7.0f, cy - 9.0f, 8.0f, 4.0f));
    }, 0.55f);
  }
  return k.Image(4);
}

// The sliding blocks' tiles on a 4 x 2 atlas: light and dark oak blocks, the red key block,
// and an empty inlaid floor cell; the lower row the same with a brass target ring.
// The tray the blocks lie in: five by four inlaid cells in a dark frame, a brass ring on the
// cell the key block must reach (the right edge of the second row).
DrawnImage PaintSlidingTray(u32 width, u32 height) {
  Canvas k(width, height, 400.0f, 320.0f);
  k.Fill([](float x, float y) {
    const float dx = std::fmod(x, 80.0f), dy = std::fmod(y, 80.0f);
    const float seam = std::min({dx, 80.0f - dx, dy, 80.0f - dy});
    return Scale(Oak(x * 2.0f, y * 0.5f, 613, 0.2f), 0.45f * (0.75f + 0.25f * Smooth(0.0f, 3.0f, seam)));
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Brass(0.6f);
    return std::abs(Circle(x, y, 360.0f, 120.0f, 26.0f)) - 4.0f;
  });
  return k.Image(3);
}

DrawnImage PaintSlidingTiles(u32 width, u32 height) {
  Canvas k(width, height, 256.0f, 128.0f);
  k.Fill([](float x, float y) { return Scale(Oak(x * 2.0f, y * 0.5f, 613, 0.2f), 0.45f); });  // the floor
  for (int t = 0; t < 8; ++t) {
    const float x0 = 64.0f * static_cast<float>(t % 4), y0 = 64.0f * static_cast<float>(t / 4);
    const int kind = t % 4;
    if (t >= 4) {
      k.Lay([&](float x, float y, Rgb* c) {
        *c = Brass(0.6f);
        return std::abs(Circle(x, y, x0 + 32.0f, y0 + 32.0f, 20.0f)) - 3.0f;
      });
    }
    if (kind == 3) continue;
    const Rgb face = kind == 0 ? Hex(0xD8B07A) : kind == 1 ? Hex(0x7A4E2C) : Hex(0xB8303A);
    k.Lay([&](float x, float y, Rgb* c) {  // the block, bevelled
      const float d = Box(x, y, x0 + 3.0f, y0 + 3.0f, x0 + 61.0f, y0 + 61.0f, 6.0f);
      const float grain = kind == 2 ? 1.0f : 0.85f + 0.15f * Fbm(x * 0.2f, y * 0.04f, 17 + t, 3);
      *c = Scale(face, grain * (0.7f + 0.5f * Smooth(-1.0f, -8.0f, d) * Smooth(y0 + 64.0f, y0, y)));
      return d;
    });
  }
  return k.Image(4);
}

// }===================================================================================

}  // namespace

const PainterTable& PuzzlePainters() {
  static const PainterTable table = {
      {"switch_picture", PaintSwitchPicture}, {"jigsaw_picture", PaintJigsawPicture}, {"gems", PaintGems},
      {"sliding_tiles", PaintSlidingTiles}, {"sliding_tray", PaintSlidingTray},
  };
  return table;
}
