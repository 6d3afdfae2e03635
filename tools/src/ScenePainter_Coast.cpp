// The puzzle rooms by the sea painted by code: the lighthouse keeper's room and the harbour
// master's office, each a back wall standing on a floor of boards, lit by a light of its own,
// with the puzzle in the middle, the door on the right and the things of the trade around them.
#include "ScenePainters.h"

#include <algorithm>
#include <cmath>

#include "ScenePaintKit.h"

using namespace scene_paint;

namespace {

// {===================================================================================
// The lighthouse keeper's room, in the tower under the lamp: whitewashed stone curving round,
// the lamp room's iron floor overhead, a porthole on the night sea where the beam sweeps out,
// the keeper's lantern on its hook lighting the wall warm, a barometer, a brass telescope on its
// tripod and a coil of rope on the boards.

constexpr float kLanternX = 150.0f, kLanternY = 360.0f;  // the lantern's flame
constexpr float kPortX = 128.0f, kPortY = 180.0f, kPortR = 66.0f;

// The tower's stone, whitewashed: courses 48 high that bow about the eye's height as the round
// wall turns away, blocks foreshortened towards the sides, each a shade of its own.
Rgb TowerStone(float x, float y) {
  constexpr float kEye = 400.0f;
  const float u = (x - 512.0f) / 512.0f;
  const float v = kEye + (y - kEye) / (1.0f + 0.3f * u * u);
  const float along = std::atan(u * 1.4f) * 560.0f;
  const float row = v / 48.0f;
  const i32 course = static_cast<i32>(std::floor(row));
  const float column = along / 92.0f + (course & 1 ? 0.5f : 0.0f);
  const i32 block = static_cast<i32>(std::floor(column));
  Rgb c = Scale(Hex(0xE2DCCE), 0.9f + 0.12f * Random(block, course, 61));
  c = Scale(c, 0.9f + 0.14f * Fbm(x * 0.02f, y * 0.05f, 62, 4));  // the wash's streaks
  const float joint = std::min(std::min(Fract(row), 1.0f - Fract(row)) * 48.0f,
                               std::min(Fract(column), 1.0f - Fract(column)) * 92.0f / (1.0f + 1.2f * u * u));
  c = Mix(Hex(0x9A948A), c, Smooth(1.0f, 3.5f, joint));
  // The round wall turns from the light at its sides.
  return Scale(c, 0.72f + 0.28f * std::cos(u * 1.25f));
}

// The night sea through the porthole, at (x, y) from its centre: stars over the horizon, the
// moon's track on the water and the beam of the lamp above sweeping out.
Rgb NightSea(float x, float y) {
  constexpr float kHorizon = 14.0f;
  Rgb c = Mix(Hex(0x0C1430), Hex(0x2E4670), Smooth(-70.0f, kHorizon, y));
  const i32 sx = static_cast<i32>(std::floor(x / 9.0f)), sy = static_cast<i32>(std::floor(y / 9.0f));
  if (y < kHorizon - 8.0f && Random(sx, sy, 71) > 0.93f &&
      std::hypot(Fract(x / 9.0f) - 0.5f, Fract(y / 9.0f) - 0.5f) < 0.18f)
    c = Hex(0xF0F0FF);
  // The beam: a pale wedge from the lamp overhead, out over the sea to the right.
  const float beam = std::abs(std::atan2(y + 90.0f, x + 30.0f) - 0.62f);
  c = Add(c, Scale(Hex(0xFFF2C0), 0.45f * (1.0f - Smooth(0.03f, 0.12f, beam)) * Smooth(-90.0f, 60.0f, x)));
  if (y > kHorizon) {
    const float deep = Smooth(kHorizon, 70.0f, y);
    c = Mix(Hex(0x1E3456), Hex(0x0A1226), deep);
    const float wave = std::sin(y * 0.9f + 3.0f * Noise(x * 0.08f, y * 0.2f, 72));
    if (std::abs(x + 10.0f) < 6.0f + 0.4f * (y - kHorizon) && wave > 0.3f) c = Mix(c, Hex(0xD8E0F0), 0.7f);
  }
  if (y < kHorizon && Circle(x, y, -20.0f, -36.0f, 9.0f) < 0.0f) c = Hex(0xF4F0DC);  // the moon
  return c;
}

Rgb KeeperWall(float x, float y) {
  if (y > kPuzzleFloor) return Boards(x, y, kPuzzleFloor, Hex(0x4A3020), Hex(0x8A6040), 90.0f, 63);
  Rgb c = y > kPuzzleFloor - 26.0f ? Skirting(y, kPuzzleFloor, Hex(0x5A3A22)) : TowerStone(x, y);
  // The lantern's warm light, the moon's cold light by the porthole and the dark under the iron
  // floor overhead.
  const float warm = Glow(x, y, kLanternX, kLanternY, 300.0f);
  const float cold = Glow(x, y, kPortX + 40.0f, kPortY + 60.0f, 170.0f);
  c = Scale(c, 0.34f + 0.62f * warm + 0.14f * cold + 0.16f * Glow(x, y, 512.0f, 380.0f, 520.0f));
  c = Add(c, Scale(Hex(0x5A3008), 0.6f * warm));
  return Scale(c, 1.0f - 0.45f * Smooth(120.0f, 40.0f, y));
}

void LayPorthole(Canvas& k) {
  k.Lay([](float x, float y, Rgb* c) {  // the glass, the sea behind it
    *c = NightSea(x - kPortX, y - kPortY);
    // A glint on the glass.
    const float glint = std::abs((x - kPortX) + (y - kPortY) + 40.0f);
    *c = Mix(*c, Hex(0xFFFFFF), 0.18f * (1.0f - Smooth(2.0f, 7.0f, glint)));
    return Circle(x, y, kPortX, kPortY, kPortR);
  });
  k.Lay([](float x, float y, Rgb* c) {  // the brass ring, lit from the lantern below
    *c = Brass(0.25f + 0.6f * Smooth(kPortY - 80.0f, kPortY + 80.0f, y) + 0.15f * Smooth(kPortX + 80.0f, kPortX, x));
    const float ring = std::abs(Circle(x, y, kPortX, kPortY, kPortR + 9.0f)) - 9.0f;
    float bolts = 1e9f;
    for (int i = 0; i < 8; ++i) {
      const float a = static_cast<float>(i) * kPi / 4.0f + kPi / 8.0f;
      bolts = std::min(
          bolts, Circle(x, y, kPortX + (kPortR + 9.0f) * std::cos(a), kPortY + (kPortR + 9.0f) * std::sin(a), 4.0f));
    }
    if (bolts < 0.0f) *c = Scale(*c, 0.7f);
    return ring;
  });
}

void LayLantern(Canvas& k) {
  constexpr float cx = kLanternX, cy = kLanternY;
  k.Lay([](float x, float y, Rgb* c) {  // the bracket on the wall and its hook
    *c = Hex(0x1C1A18);
    return std::min(Segment(x, y, cx - 58.0f, cy - 78.0f, cx, cy - 78.0f, 3.5f),
                    Segment(x, y, cx, cy - 78.0f, cx, cy - 58.0f, 2.5f));
  });
  LayContactShadow(k, cx + 14.0f, cy + 10.0f, 34.0f, 50.0f, 0.3f);
  k.Lay(
      [](float x, float y, Rgb* c) {  // its halo
        *c = Hex(0xFFC468);
        return Circle(x, y, cx, cy, 30.0f);
      },
      0.45f, 70.0f);
  k.Lay(
      [](float x, float y, Rgb* c) {  // the glass chimney, the flame glowing through it
        const float heat = Glow(x, y, cx, cy, 16.0f);
        *c = Mix(Hex(0xE8B868), Hex(0xFFF6D8), heat);
        return Box(x, y, cx - 17.0f, cy - 32.0f, cx + 17.0f, cy + 20.0f, 6.0f);
      },
      0.9f);
  k.Lay([](float x, float y, Rgb* c) {  // the flame
    *c = Mix(Hex(0xFFFBE8), Hex(0xFFB030), Smooth(cy - 16.0f, cy + 8.0f, y));
    return Ellipse(x, y, cx, cy - 2.0f, 5.0f, 12.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {  // the cage's wires
    *c = Hex(0x2A2218);
    return std::min({Segment(x, y, cx - 17.0f, cy - 32.0f, cx - 17.0f, cy + 20.0f, 1.5f),
                     Segment(x, y, cx + 17.0f, cy - 32.0f, cx + 17.0f, cy + 20.0f, 1.5f),
                     Segment(x, y, cx, cy - 32.0f, cx, cy + 20.0f, 1.2f)});
  });
  k.Lay([](float x, float y, Rgb* c) {  // the brass cap with its ring and the brass fount
    *c = Brass(0.35f + 0.5f * Smooth(cx + 20.0f, cx - 20.0f, x));
    return std::min(
        {Convex(
             x, y,
             {{cx - 10.0f, cy - 48.0f}, {cx + 10.0f, cy - 48.0f}, {cx + 22.0f, cy - 32.0f}, {cx - 22.0f, cy - 32.0f}}),
         std::abs(Circle(x, y, cx, cy - 56.0f, 6.0f)) - 2.0f,
         Box(x, y, cx - 24.0f, cy + 20.0f, cx + 24.0f, cy + 40.0f, 6.0f)});
  });
}

// A shelf under the lantern with the keeper's log books and his oil can.
void LayKeeperShelf(Canvas& k) {
  constexpr float top = 488.0f;
  k.Lay(
      [](float x, float y, Rgb* c) {  // the books' and the can's shadow on the wall
        *c = Hex(0x1A120C);
        return Box(x, y, 50.0f, top - 64.0f, 190.0f, top + 4.0f, 6.0f);
      },
      0.35f, 16.0f);
  const Rgb covers[] = {Hex(0x7A1E1A), Hex(0x1E3A5A), Hex(0x2E4A22)};
  for (int i = 0; i < 3; ++i) {
    const float x0 = 40.0f + 24.0f * static_cast<float>(i), h = 58.0f - 6.0f * static_cast<float>(i);
    k.Lay([=](float x, float y, Rgb* c) {
      *c = Scale(covers[i], 0.7f + 0.5f * Glow(x, y, kLanternX, kLanternY, 200.0f));
      if (std::abs(y - (top - h + 12.0f)) < 2.0f) *c = Brass(0.7f);  // the spine's gilt band
      return Box(x, y, x0, top - h, x0 + 21.0f, top, 2.0f);
    });
  }
  k.Lay([](float x, float y, Rgb* c) {  // the oil can: a green body, its spout
    *c = Scale(Hex(0x2E5A3A), 0.6f + 0.6f * Smooth(190.0f, 130.0f, x));
    return std::min({Box(x, y, 128.0f, top - 46.0f, 172.0f, top, 5.0f),
                     Segment(x, y, 164.0f, top - 40.0f, 196.0f, top - 70.0f, 2.5f),
                     Box(x, y, 138.0f, top - 54.0f, 150.0f, top - 46.0f, 2.0f)});
  });
  k.Lay([](float x, float y, Rgb* c) {  // the board and its brackets
    *c = Scale(Oak(x, y * 3.0f, 64, 0.4f), y < top + 4.0f ? 1.1f : 0.7f);
    return std::min({Box(x, y, 24.0f, top, 206.0f, top + 14.0f, 2.0f),
                     Convex(x, y, {{40.0f, top + 14.0f}, {52.0f, top + 14.0f}, {52.0f, top + 52.0f}}),
                     Convex(x, y, {{176.0f, top + 14.0f}, {188.0f, top + 14.0f}, {188.0f, top + 52.0f}})});
  });
}

// The iron floor of the lamp room overhead: a girder across the top with its rivets, lit from
// below by the lantern.
void LayGirder(Canvas& k) {
  k.Lay(
      [](float x, float y, Rgb* c) {
        *c = Hex(0x0E0C0A);
        return Box(x, y, -20.0f, -20.0f, 1044.0f, 64.0f);
      },
      0.45f, 22.0f);
  k.Lay([](float x, float y, Rgb* c) {
    Rgb iron = Mix(Hex(0x2A2826), Hex(0x4A4642), Smooth(10.0f, 44.0f, y));
    iron = Scale(iron, 0.85f + 0.3f * Glow(x, y, kLanternX, 60.0f, 360.0f));
    if (std::abs(y - 40.0f) < 2.0f) iron = Hex(0x6A625A);  // the flange's lit edge
    const float rivet = Circle(Fract(x / 64.0f) * 64.0f, y, 32.0f, 24.0f, 4.0f);
    if (rivet < 0.0f)
      iron = Mix(Hex(0x7A746C), Hex(0x24221F),
                 Smooth(-4.0f, 4.0f, y - 24.0f + (x - std::floor(x / 64.0f) * 64.0f - 32.0f)));
    *c = iron;
    return Box(x, y, -20.0f, -20.0f, 1044.0f, 44.0f);
  });
}

// The barometer on the wall, over the door: a brass case round a paper dial, its needle at fair.
void LayBarometer(Canvas& k) {
  constexpr float cx = 820.0f, cy = 196.0f;
  LayContactShadow(k, cx + 10.0f, cy + 12.0f, 58.0f, 58.0f, 0.35f);
  k.Lay([](float x, float y, Rgb* c) {
    *c = Brass(0.3f + 0.55f * Smooth(cy + 60.0f, cy - 60.0f, y + 0.4f * (x - cx)));
    return Circle(x, y, cx, cy, 58.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {
    const float a = std::atan2(y - cy, x - cx), r = std::hypot(x - cx, y - cy);
    Rgb dial = Scale(Hex(0xF2EAD6), 0.78f + 0.2f * Smooth(cy + 44.0f, cy - 44.0f, y));
    // The scale's ticks round its upper three quarters.
    if (r > 34.0f && r < 42.0f && std::abs(std::sin(a * 18.0f)) < 0.18f && y < cy + 22.0f) dial = Hex(0x3A3028);
    *c = dial;
    return Circle(x, y, cx, cy, 46.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0x141210);
    return std::min(Segment(x, y, cx, cy, cx + 24.0f, cy - 30.0f, 1.8f), Circle(x, y, cx, cy, 4.0f));
  });
}

// The brass telescope on its tripod, between the puzzle and the door, aimed out to sea.
void LayTelescope(Canvas& k) {
  constexpr float foot = 676.0f, head = 470.0f, cx = 790.0f;
  LayContactShadow(k, cx - 10.0f, foot - 2.0f, 70.0f, 8.0f, 0.55f);
  k.Lay([](float x, float y, Rgb* c) {  // the legs
    *c = Scale(Oak(y, x * 2.0f, 65, 0.35f), 0.75f + 0.3f * Smooth(cx + 20.0f, cx - 20.0f, x));
    return std::min({Segment(x, y, cx, head, cx - 52.0f, foot, 4.0f),
                     Segment(x, y, cx, head, cx + 46.0f, foot - 4.0f, 4.0f),
                     Segment(x, y, cx, head, cx + 6.0f, foot + 4.0f, 4.0f)});
  });
  // The tube in three draws, each a little thinner, lit along its upper side.
  const float draws[3][3] = {{-76.0f, 4.0f, 15.0f}, {4.0f, 50.0f, 12.0f}, {50.0f, 76.0f, 9.0f}};
  constexpr float ax = 0.93f, ay = -0.37f;  // the tube's direction
  for (const auto& d : draws) {
    k.Lay([=](float x, float y, Rgb* c) {
      const float along = (x - cx) * ax + (y - head) * ay, side = (x - cx) * ay - (y - head) * ax;
      *c = Brass(0.2f + 0.75f * Smooth(d[2], -d[2], side));
      if (Fract(along / 30.0f) < 0.08f) *c = Scale(*c, 0.75f);
      return Segment(x, y, cx + ax * d[0], head + ay * d[0], cx + ax * d[1], head + ay * d[1], d[2]);
    });
  }
}

// A coil of rope on the boards by the wall: three turns piled up, each a twisted strand lit
// along its top.
void LayRope(Canvas& k) {
  constexpr float cx = 116.0f, cy = 712.0f, strand = 9.0f;
  LayContactShadow(k, cx + 10.0f, cy + 10.0f, 90.0f, 14.0f, 0.6f);
  for (int turn = 0; turn < 3; ++turn) {
    const float rx = 78.0f - 20.0f * static_cast<float>(turn), ry = 22.0f - 5.0f * static_cast<float>(turn);
    const float top = cy - 13.0f * static_cast<float>(turn);
    k.Lay([=](float x, float y, Rgb* c) {
      const float d = Ellipse(x, y, cx, top, rx, ry);
      const float a = std::atan2((y - top) / ry, (x - cx) / rx);
      const float twist = 0.5f + 0.5f * std::sin(a * 30.0f + d * 0.5f);
      const float round = 1.0f - Clamp01(d / strand) * Clamp01(d / strand);  // the strand's top lit
      *c = Scale(Mix(Hex(0x6A5030), Hex(0xB8985E), 0.3f + 0.5f * twist),
                 0.35f + 0.75f * round * (d < 0.0f ? 0.6f : 1.0f));
      return std::abs(d) - strand;
    });
  }
}

DrawnImage PaintKeeperRoom(u32 width, u32 height) {
  return PaintRoomOf(width, height, KeeperWall,
                     {LayGirder, LayPorthole, LayBarometer, LayKeeperShelf, LayLantern, LayTelescope, LayRope});
}

// }===================================================================================

// {===================================================================================
// The harbour master's office: painted boards over a dark wainscot, a window on the harbour
// letting the day in from the left, a lifebuoy under it, a ship's wheel on the wall, a bell
// by the door and a notice board of tide tables and charts.

constexpr float kDado = 452.0f;  // the rail between the boards and the wainscot
constexpr float kWinL = 28.0f, kWinT = 78.0f, kWinR = 196.0f, kWinB = 372.0f;

// The harbour in daylight through the window: sky, the far shore, masts of the moored boats,
// the quay and the water.
Rgb HarbourView(float x, float y) {
  constexpr float kQuay = 280.0f;
  Rgb c = Mix(Hex(0x6C9CCC), Hex(0xDCEAF2), Smooth(kWinT, kQuay, y));
  // A cloud drifting.
  c = Mix(c, Hex(0xFFFFFF), 0.8f * Smooth(0.55f, 0.7f, Fbm(x * 0.02f, y * 0.05f, 81, 4)) * Smooth(170.0f, 120.0f, y));
  const float shore = 236.0f - 14.0f * Noise(x * 0.03f, 0.0f, 82);
  if (y > shore) c = Mix(Hex(0x6A8A6A), Hex(0x8AA28A), Noise(x * 0.1f, y * 0.1f, 83));
  if (y > 252.0f) {
    c = Mix(Hex(0x4A7A9A), Hex(0x2A4E6A), Smooth(252.0f, kWinB, y));
    if (std::sin(y * 1.4f + 4.0f * Noise(x * 0.06f, y * 0.3f, 84)) > 0.7f) c = Mix(c, Hex(0xDCEAF2), 0.4f);
  }
  // Two boats at their moorings: dark hulls, masts and furled sails.
  for (const float bx : {80.0f, 150.0f}) {
    const float keel = bx == 80.0f ? 300.0f : 292.0f;
    if (Convex(x, y, {{bx - 30.0f, keel - 12.0f}, {bx + 32.0f, keel - 12.0f}, {bx + 22.0f, keel}, {bx - 24.0f, keel}}) <
        0.0f)
      c = bx == 80.0f ? Hex(0x7A2A22) : Hex(0x22344A);
    if (std::abs(x - bx) < 1.6f && y > keel - 100.0f && y < keel - 12.0f) c = Hex(0x3A2A1E);
    if (Box(x, y, bx - 3.0f, keel - 80.0f, bx + 18.0f, keel - 66.0f, 2.0f) < 0.0f) c = Hex(0xE8DCC0);
  }
  // The quay in front, its stones catching the sun.
  if (y > 330.0f)
    c = Scale(Mix(Hex(0x9A8E7A), Hex(0xC4B89E), Noise(x * 0.08f, y * 0.2f, 85)),
              Fract(x / 36.0f) < 0.05f ? 0.7f : 1.0f);
  return c;
}

// The wall: narrow boards painted a faded sea green above the rail, dark varnished panels
// under it; daylight from the window falls across it.
Rgb OfficeWall(float x, float y) {
  if (y > kPuzzleFloor) {
    Rgb c = Boards(x, y, kPuzzleFloor, Hex(0x6A4A30), Hex(0xB08860), 80.0f, 86);
    return Scale(c, 0.75f + 0.6f * Glow(x, y, 330.0f, 740.0f, 260.0f));
  }
  Rgb c;
  if (y < kDado) {
    const float board = x / 40.0f;
    c = Scale(Hex(0x6E9A98), 0.92f + 0.1f * Random(static_cast<i32>(std::floor(board)), 0, 87));
    c = Scale(c, 0.9f + 0.12f * Fbm(x * 0.01f, y * 0.03f, 88, 3));  // the paint's wear
    c = Scale(c, 0.55f + 0.45f * Smooth(0.0f, 0.08f, std::min(Fract(board), 1.0f - Fract(board))));
  } else if (y < kDado + 20.0f) {
    c = Scale(Oak(x, y * 4.0f, 89, 0.3f), y < kDado + 6.0f ? 1.1f : 0.75f);  // the rail
  } else if (y > kPuzzleFloor - 24.0f) {
    c = Skirting(y, kPuzzleFloor, Hex(0x4A2E1C));
  } else {
    const float panel = Fract(x / 170.0f) * 170.0f;
    const bool inset = panel > 16.0f && panel < 154.0f && y > kDado + 40.0f && y < kPuzzleFloor - 44.0f;
    c = Scale(Oak(y, x * 2.0f, 90, 0.2f), inset ? 0.62f : 0.5f);
    if (inset && (panel < 20.0f || y < kDado + 44.0f)) c = Scale(c, 0.6f);  // the inset's shaded edges
  }
  // The day from the window: brightest beside it, a soft pool on the wall, and the room's
  // dimmer corners.
  const float day = Glow(x, y, 300.0f, 300.0f, 380.0f);
  return Scale(c, 0.45f + 0.7f * day);
}

void LayOfficeWindow(Canvas& k) {
  k.Lay(
      [](float x, float y, Rgb* c) {  // the day's glow round it
        *c = Hex(0xFFF6E0);
        return Box(x, y, kWinL, kWinT, kWinR, kWinB);
      },
      0.3f, 50.0f);
  k.Lay([](float x, float y, Rgb* c) {
    *c = HarbourView(x, y);
    return Box(x, y, kWinL, kWinT, kWinR, kWinB);
  });
  k.Lay([](float x, float y, Rgb* c) {  // the sash: white paint, its bars
    *c = Scale(Hex(0xE8E4DA), 0.8f + 0.2f * Smooth(kWinR, kWinL, x));
    const float frame = -Box(x, y, kWinL + 10.0f, kWinT + 10.0f, kWinR - 10.0f, kWinB - 10.0f);
    const float bars = std::min(std::abs(x - 0.5f * (kWinL + kWinR)) - 4.0f,
                                std::min(std::abs(y - 176.0f) - 4.0f, std::abs(y - 274.0f) - 4.0f));
    return std::max(Box(x, y, kWinL - 4.0f, kWinT - 4.0f, kWinR + 4.0f, kWinB + 4.0f), std::min(frame, bars));
  });
  k.Lay([](float x, float y, Rgb* c) {  // the sill
    *c = Scale(Hex(0xE8E4DA), y < kWinB + 10.0f ? 1.0f : 0.7f);
    return Box(x, y, kWinL - 16.0f, kWinB + 4.0f, kWinR + 16.0f, kWinB + 18.0f, 2.0f);
  });
}

// A lifebuoy hung on a peg: red and white quarters round a torus, lit from the window above.
void LayLifebuoy(Canvas& k) {
  constexpr float cx = 112.0f, cy = 540.0f, outer = 64.0f, inner = 30.0f;
  LayContactShadow(k, cx + 12.0f, cy + 14.0f, outer, outer, 0.4f);
  k.Lay([](float x, float y, Rgb* c) {
    const float r = std::hypot(x - cx, y - cy), a = std::atan2(y - cy, x - cx);
    const float t = (r - inner) / (outer - inner);  // 0 inner edge, 1 outer
    const float nx = (x - cx) / std::max(r, 1.0f), ny = (y - cy) / std::max(r, 1.0f);
    const float bulge = std::sin(t * kPi);  // the tube's front
    const float lit = Clamp01(0.35f + 0.65f * bulge - 0.5f * (nx + ny) * (2.0f * t - 1.0f));
    const bool red = static_cast<i32>(std::floor((a + kPi / 4.0f) / (kPi / 2.0f) + 4.0f)) % 2 == 0;
    *c = Scale(red ? Hex(0xC42A22) : Hex(0xF2EEE4), 0.45f + 0.65f * lit);
    return std::max(r - outer, inner - r);
  });
  k.Lay([](float x, float y, Rgb* c) {  // the grab line, looped round it
    *c = Hex(0xD8C8A0);
    const float loop = std::abs(Circle(x, y, cx, cy, 0.5f * (inner + outer) + 2.0f)) - 1.8f;
    const float a = std::atan2(y - cy, x - cx);
    return std::abs(std::sin(a * 2.0f)) > 0.92f ? 1.0f : loop;
  });
  k.Lay([](float x, float y, Rgb* c) {  // the peg
    *c = Hex(0x3A2618);
    return Circle(x, y, cx, cy - outer + 4.0f, 6.0f);
  });
}

// The ship's wheel on the wall: eight turned spokes through a rim round a brass-capped hub.
void LayShipsWheel(Canvas& k) {
  constexpr float cx = 784.0f, cy = 206.0f, rim = 82.0f;
  auto wheel = [](float x, float y) {
    float d = std::abs(Circle(x, y, cx, cy, rim)) - 9.0f;
    for (int i = 0; i < 8; ++i) {
      const float a = static_cast<float>(i) * kPi / 4.0f;
      const float ex = cx + (rim + 30.0f) * std::cos(a), ey = cy + (rim + 30.0f) * std::sin(a);
      d = std::min(d, Segment(x, y, cx, cy, ex, ey, 6.0f));
      d = std::min(d, Circle(x, y, ex, ey, 8.0f));  // the handle's knob
    }
    return std::min(d, Circle(x, y, cx, cy, 24.0f));
  };
  k.Lay(
      [&](float x, float y, Rgb* c) {
        *c = Hex(0x1A120C);
        return wheel(x - 12.0f, y - 14.0f);
      },
      0.4f, 14.0f);
  k.Lay([&](float x, float y, Rgb* c) {
    *c = Scale(Oak(std::atan2(y - cy, x - cx) * 80.0f, std::hypot(x - cx, y - cy), 91, 0.55f),
               0.65f + 0.45f * Smooth(cy + rim, cy - rim, y + 0.5f * (x - cx)));
    return wheel(x, y);
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Brass(0.3f + 0.6f * Smooth(cy + 14.0f, cy - 14.0f, y));
    return Circle(x, y, cx, cy, 14.0f);
  });
}

// The brass bell on its bracket by the door, its rope hanging.
void LayShipsBell(Canvas& k) {
  constexpr float cx = 950.0f, top = 196.0f;
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0x1A1410);
    return std::min(Segment(x, y, 1010.0f, top - 20.0f, cx, top - 20.0f, 4.0f),
                    Segment(x, y, cx, top - 20.0f, cx, top, 3.0f));
  });
  LayContactShadow(k, cx + 10.0f, top + 40.0f, 34.0f, 40.0f, 0.35f);
  k.Lay([](float x, float y, Rgb* c) {
    const float t = Clamp01((y - top) / 70.0f);
    *c = Brass(0.25f + 0.7f * Smooth(cx + 30.0f, cx - 20.0f, x) * (1.0f - 0.3f * t));
    const float half = 14.0f + 20.0f * t * t;
    return std::max(std::abs(x - cx) - half, std::abs(y - top - 35.0f) - 35.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Scale(Hex(0xD8C8A0), 0.8f + 0.2f * std::sin(y * 0.8f));
    return Segment(x, y, cx, top + 70.0f, cx + 2.0f, top + 150.0f, 3.0f);
  });
}

// The notice board between the puzzle and the door: cork in a frame, a tide table and a chart
// of the coast pinned on it.
void LayNoticeBoard(Canvas& k) {
  constexpr float l = 730.0f, t = 420.0f, r = 862.0f, b = 600.0f;
  k.Lay(
      [](float x, float y, Rgb* c) {
        *c = Hex(0x140C08);
        return Box(x, y, l + 6.0f, t + 8.0f, r + 8.0f, b + 10.0f, 3.0f);
      },
      0.45f, 12.0f);
  k.Lay([](float x, float y, Rgb* c) {
    const bool frame = Box(x, y, l + 8.0f, t + 8.0f, r - 8.0f, b - 8.0f) > 0.0f;
    *c = frame ? Scale(Oak(x + y, x - y, 92, 0.5f), 0.8f)
               : Scale(Hex(0xB88A58), 0.75f + 0.35f * Noise(x * 0.5f, y * 0.5f, 93));
    return Box(x, y, l, t, r, b, 2.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {  // the tide table: ruled rows of figures
    *c = Hex(0xF2ECDC);
    if (y > t + 34.0f && Fract((y - t) / 12.0f) < 0.25f && std::abs(x - 772.0f) < 26.0f) *c = Hex(0x6A6458);
    return Box(x, y, 742.0f, t + 18.0f, 802.0f, t + 110.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {  // the chart: sea blue, a brown coast, a red course
    const float coast = 838.0f + 10.0f * std::sin(y * 0.12f) + 5.0f * Noise(0.0f, y * 0.1f, 94);
    *c = x > coast ? Hex(0xD8C490) : Hex(0xB8D4E0);
    if (Segment(x, y, 800.0f, 560.0f, 832.0f, 470.0f, 1.2f) < 0.0f) *c = Hex(0xB02A22);
    return Box(x, y, 792.0f, t + 40.0f, 852.0f, b - 16.0f);
  });
  for (const auto& pin : {std::pair{772.0f, t + 24.0f}, {822.0f, t + 46.0f}}) {
    k.Lay([&](float x, float y, Rgb* c) {
      *c = Hex(0xC0302A);
      return Circle(x, y, pin.first, pin.second, 4.0f);
    });
  }
}

DrawnImage PaintHarbourOffice(u32 width, u32 height) {
  return PaintRoomOf(width, height, OfficeWall,
                     {LayOfficeWindow, LayLifebuoy, LayShipsWheel, LayShipsBell, LayNoticeBoard});
}

// }===================================================================================

}  // namespace

const PainterTable& CoastPainters() {
  static const PainterTable table = {{"lighthouse", PaintKeeperRoom}, {"harbour", PaintHarbourOffice}};
  return table;
}
