// The house's rooms painted by code: the study seen from its doorway, the loading picture (the
// study dimmed), the small rooms of the first chapter's mini-games with the lights drawn over
// them, and the hall of the second chapter (with the veil of its lamps out and their switch) and
// the curtain of the game's end.
#include "ScenePainters.h"

#include <algorithm>
#include <cmath>

#include "ScenePaintKit.h"

using namespace scene_paint;

namespace {

// {===================================================================================
// The study: design space 1024 x 768, y down

constexpr float kFloorLine = 520.0f;               // where the back wall meets the floor
constexpr float kVanishX = 512.0f, kVanishY = 250.0f;
constexpr float kHouseWinL = 110.0f, kHouseWinT = 78.0f, kHouseWinR = 350.0f, kHouseWinB = 330.0f;  // outer frame
constexpr float kFrame = 14.0f;
// The sunlight comes from the upper left behind the window: a step of this size on screen per
// unit of the beam's length.
constexpr float kBeamX = 250.0f, kBeamY = 290.0f;

// Floor coordinates of a screen point below the floor line: across (in pixels at the bottom
// edge) and depth (1 at the bottom edge, growing towards the wall).
void FloorPoint(float x, float y, float* across, float* depth) {
  const float k = (y - kVanishY) / (kRoomH - kVanishY);
  *across = (x - kVanishX) / k;
  *depth = 1.0f / k;
}

Rgb Floor(float x, float y) {
  float across, depth;
  FloorPoint(x, y, &across, &depth);
  constexpr float kBoard = 64.0f;
  const float column = across / kBoard;
  const i32 board = static_cast<i32>(std::floor(column));
  const float inBoard = Fract(column);
  // Staggered butt joints along each board.
  const float run = depth * 2.2f + Random(board, 7, 11) * 3.0f;
  const i32 plank = static_cast<i32>(std::floor(run));
  const float inPlank = Fract(run);
  const float tone = 0.25f + 0.6f * Random(board, plank, 5);
  Rgb c = Oak(run * 200.0f, across, static_cast<u32>(board * 17 + plank), tone);
  // Seams: about one and a half pixels wide on screen whatever the depth.
  const float seamWidth = 1.6f / (kBoard / depth);
  const float seam = std::min(inBoard, 1.0f - inBoard);
  c = Scale(c, 0.55f + 0.45f * Smooth(0.0f, seamWidth, seam));
  const float joint = std::min(inPlank, 1.0f - inPlank) * (kBoard / depth) / 2.2f;
  c = Scale(c, 0.6f + 0.4f * Smooth(0.0f, 0.02f, joint));
  // Varnish sheen that brightens towards the window side, and the dark where floor meets wall.
  c = Scale(c, 0.85f + 0.25f * Smooth(900.0f, 0.0f, x));
  c = Scale(c, 0.55f + 0.45f * Smooth(kFloorLine, kFloorLine + 34.0f, y));
  // The patch of sunlight that the window throws on the boards, crossed by the mullion shadows.
  const float wallDepth = 1.0f / ((kFloorLine - kVanishY) / (kRoomH - kVanishY));
  const float along = (wallDepth - depth) / 0.9f;  // 0 at the wall, 1 at the patch's near end
  if (along > -0.1f && along < 1.2f) {
    const float shift = along * 420.0f;
    const float left = (kHouseWinL + kFrame - kVanishX) / (1.0f / wallDepth) + shift;
    const float right = (kHouseWinR - kFrame - kVanishX) / (1.0f / wallDepth) + shift;
    const float mid = (left + right) * 0.5f;
    const float soft = 20.0f + along * 40.0f;
    float light = Smooth(left - soft, left + soft, across) * Smooth(right + soft, right - soft, across);
    light *= Smooth(-0.05f, 0.12f, along) * Smooth(1.15f, 0.7f, along);
    const float bar = std::abs(across - mid);
    light *= 0.35f + 0.65f * Smooth(6.0f, 16.0f + along * 10.0f, bar);
    light *= 0.4f + 0.6f * Smooth(0.02f, 0.09f, std::abs(along - 0.5f));
    c = Add(Scale(c, 1.0f + 0.55f * light), Scale(Hex(0xFFE0A0), 0.22f * light));
  }
  return c;
}

Rgb Wallpaper(float x, float y) {
  constexpr float kStripe = 64.0f;
  const float s = Fract(x / kStripe);
  const bool wide = static_cast<i32>(std::floor(x / kStripe)) % 2 == 0;
  Rgb c = wide ? Hex(0x4E6B5E) : Hex(0x567466);
  // Thin gilt lines between the stripes.
  const float edge = std::min(s, 1.0f - s) * kStripe;
  c = Mix(Hex(0xB59A5A), c, Smooth(0.6f, 1.8f, edge));
  // A damask diamond with a dot in the wide stripes.
  if (wide) {
    const float lx = (s - 0.5f) * kStripe, ly = (Fract(y / 72.0f) - 0.5f) * 72.0f;
    const float diamond = std::abs(lx) / 14.0f + std::abs(ly) / 22.0f;
    const float ring = std::abs(diamond - 0.8f);
    c = Mix(c, Hex(0x6F8C74), (1.0f - Smooth(0.05f, 0.14f, ring)) * 0.8f);
    c = Mix(c, Hex(0x6F8C74), 1.0f - Smooth(0.18f, 0.3f, diamond));
  }
  return Scale(c, 0.92f + 0.16f * Fbm(x * 0.05f, y * 0.05f, 3, 3));
}

Rgb Panelling(float x, float y) {
  constexpr float kTop = 384.0f, kSkirt = kFloorLine - 24.0f, kPanel = 128.0f;
  Rgb wood = Oak(x * 1.5f, y * 0.3f, 41, 0.35f);
  wood = Scale(wood, 0.72f);
  if (y >= kSkirt) {
    // Skirting board, lit along its rounded top.
    const float t = (y - kSkirt) / 24.0f;
    return Scale(wood, 0.75f + 0.45f * Smooth(0.25f, 0.0f, t) - 0.2f * t);
  }
  const float px = Fract((x + 24.0f) / kPanel) * kPanel;
  const float inset = 16.0f, bevel = 6.0f;
  const float left = px - inset, right = kPanel - inset - px, top = y - (kTop + 16.0f), bottom = (kSkirt - 14.0f) - y;
  const float inside = std::min({left, right, top, bottom});
  if (inside < 0.0f) return wood;  // the frame around the panels
  if (inside < bevel) {
    // Bevels: lit from the window on the left and from above.
    const bool lit = std::min(left, top) < std::min(right, bottom);
    return Scale(wood, lit ? 1.22f : 0.6f);
  }
  return Scale(wood, 0.9f);
}

Rgb WallBase(float x, float y) {
  Rgb c;
  if (y < 18.0f) {
    c = Scale(Hex(0xD8CDB0), 0.75f + 0.3f * (y / 18.0f));  // cornice
  } else if (y < 22.0f) {
    c = Hex(0x6A5A40);
  } else if (y < 372.0f) {
    c = Wallpaper(x, y);
  } else if (y < 384.0f) {
    const float t = (y - 372.0f) / 12.0f;  // chair rail
    c = Scale(Hex(0x6B4226), 1.3f - 0.6f * t);
  } else {
    c = Panelling(x, y);
  }
  // Daylight on the wall: bright around the window, falling off to the right and the top.
  const float glow = std::exp(-std::pow(std::hypot((x - 230.0f) / 380.0f, (y - 210.0f) / 300.0f), 2.0f));
  c = Scale(c, 0.62f + 0.55f * glow);
  // Shade under the cornice and down in the corner where wall meets floor.
  c = Scale(c, 0.8f + 0.2f * Smooth(22.0f, 90.0f, y));
  return c;
}

Rgb Landscape(float x, float y) {
  // Seen through the window: sky, far hills, a near meadow and a row of trees.
  const float u = (x - kHouseWinL) / (kHouseWinR - kHouseWinL), v = (y - kHouseWinT) / (kHouseWinB - kHouseWinT);
  Rgb c = Mix(Hex(0x9CC8EE), Hex(0xEAF2F0), Smooth(0.0f, 0.65f, v));
  const float cloud = Fbm(u * 4.0f, v * 9.0f, 71, 4);
  c = Mix(c, Hex(0xFFFFFF), Smooth(0.55f, 0.75f, cloud) * (1.0f - v) * 0.9f);
  const float hills = 0.62f + 0.06f * std::sin(u * 5.0f + 1.0f) + 0.03f * std::sin(u * 13.0f);
  if (v > hills) c = Mix(Hex(0x8DB0A0), Hex(0x7FA08C), Smooth(hills, 1.0f, v));
  const float meadow = 0.78f + 0.02f * std::sin(u * 7.0f);
  if (v > meadow) c = Mix(Hex(0x8FB865), Hex(0x6F9A48), Smooth(meadow, 1.0f, v));
  // Trees: round crowns standing on the meadow line.
  for (int i = 0; i < 5; ++i) {
    const float tx = 0.08f + 0.22f * static_cast<float>(i) + 0.05f * Random(i, 0, 9);
    const float r = 0.06f + 0.03f * Random(i, 1, 9);
    const float d = std::hypot((u - tx) * 1.0f, (v - (meadow - r * 0.8f)) * 0.95f) - r;
    if (d < 0.0f) c = Mix(Hex(0x4E7A3A), Hex(0x3A5E2C), Smooth(-r, 0.0f, d) * 0.5f + 0.5f * Fbm(u * 40.0f, v * 40.0f, 5, 2));
  }
  return c;
}

Rgb Window(float x, float y, Rgb wall, float* cover) {
  const float outer = Box(x, y, kHouseWinL, kHouseWinT, kHouseWinR, kHouseWinB, 2.0f);
  *cover = Clamp01(0.5f - outer);
  if (*cover <= 0.0f) return wall;
  const float midX = (kHouseWinL + kHouseWinR) * 0.5f, midY = kHouseWinT + (kHouseWinB - kHouseWinT) * 0.45f;
  const float glassL = kHouseWinL + kFrame, glassR = kHouseWinR - kFrame, glassT = kHouseWinT + kFrame, glassB = kHouseWinB - kFrame;
  const bool inGlass = x > glassL && x < glassR && y > glassT && y < glassB;
  const bool onBar = std::abs(x - midX) < 5.0f || std::abs(y - midY) < 5.0f;
  if (inGlass && !onBar) {
    Rgb view = Landscape(x, y);
    // A faint reflection band across the panes.
    const float band = std::abs((x - kHouseWinL) * 0.7f + (y - kHouseWinT) - 210.0f);
    return Mix(view, Hex(0xFFFFFF), 0.18f * (1.0f - Smooth(10.0f, 40.0f, band)));
  }
  // Painted frame and glazing bars, lit from outside along their inner edges.
  const float edge = inGlass ? std::min(std::abs(x - midX), std::abs(y - midY)) / 5.0f
                             : std::min({x - kHouseWinL, kHouseWinR - x, y - kHouseWinT, kHouseWinB - y}) / kFrame;
  return Scale(Hex(0xE9E4D6), 0.78f + 0.22f * Smooth(0.0f, 1.0f, edge));
}

Rgb Curtain(float x, float left, float right) {
  const float t = (x - left) / (right - left);
  const float folds = 0.5f + 0.5f * std::cos(t * kPi * 5.0f);
  Rgb c = Mix(Hex(0x5C1620), Hex(0x9A2F35), folds);
  return Scale(c, 0.8f + 0.2f * Smooth(0.0f, 0.3f, std::min(t, 1.0f - t)));
}

// A gilt-framed picture of a sailing boat at dusk, hung between the window and the shelf.
Rgb Painting(float x, float y, Rgb wall, float* cover) {
  constexpr float l = 455.0f, t = 110.0f, r = 575.0f, b = 240.0f, frame = 11.0f;
  *cover = Clamp01(0.5f - Box(x, y, l, t, r, b));
  if (*cover <= 0.0f) return wall;
  const float inside = std::min({x - l, r - x, y - t, b - y});
  if (inside < frame) {
    const float ridge = std::abs(inside - frame * 0.5f) / (frame * 0.5f);
    return Scale(Hex(0xC8A048), 1.15f - 0.5f * ridge);
  }
  const float u = (x - l - frame) / (r - l - 2 * frame), v = (y - t - frame) / (b - t - 2 * frame);
  Rgb c = Mix(Hex(0xE8A868), Hex(0x5B5E8C), Smooth(0.65f, 0.0f, v));
  if (v > 0.62f) c = Mix(Hex(0x3C4E6E), Hex(0x24304A), Smooth(0.62f, 1.0f, v) + 0.1f * std::sin(u * 80.0f));
  const float sail = Convex(u, v, {{0.42f, 0.25f}, {0.43f, 0.58f}, {0.62f, 0.58f}});
  if (sail < 0.0f) c = Hex(0xF0E2C8);
  if (Box(u, v, 0.36f, 0.58f, 0.66f, 0.66f, 0.02f) < 0.0f) c = Hex(0x3A2418);
  const float sun = Circle(u, v, 0.78f, 0.52f, 0.07f);
  if (sun < 0.0f && v < 0.62f) c = Hex(0xFFD27A);
  return c;
}

// The table on the right: its top seen from above, apron, four legs.
constexpr float kTableFrontY = 472.0f, kTableBackY = 438.0f, kTableApronY = 500.0f, kTableFootY = 664.0f;
constexpr float kTableL = 548.0f, kTableR = 948.0f, kTableBackL = 584.0f, kTableBackR = 908.0f;

Rgb Table(float x, float y, Rgb under, float* cover) {
  const float top = Convex(x, y, {{kTableBackL, kTableBackY}, {kTableBackR, kTableBackY}, {kTableR, kTableFrontY},
                                  {kTableL, kTableFrontY}});
  const float front = Box(x, y, kTableL, kTableFrontY, kTableR, kTableFrontY + 10.0f);
  const float apron = Box(x, y, kTableL + 12.0f, kTableFrontY + 10.0f, kTableR - 12.0f, kTableApronY);
  float leg = 1e9f;
  for (float lx : {kTableL + 16.0f, kTableR - 40.0f}) leg = std::min(leg, Box(x, y, lx, kTableApronY - 2.0f, lx + 24.0f, kTableFootY, 3.0f));
  float backLeg = 1e9f;
  for (float lx : {kTableBackL + 30.0f, kTableBackR - 48.0f}) backLeg = std::min(backLeg, Box(x, y, lx, kTableApronY - 2.0f, lx + 18.0f, 600.0f, 3.0f));
  const float d = std::min({top, front, apron, leg, backLeg});
  *cover = Clamp01(0.5f - d);
  if (*cover <= 0.0f) return under;
  const Rgb wood = Hex(0x5A2E1A);
  if (top < 0.5f) {
    Rgb c = Oak(x * 1.2f, y * 6.0f, 77, 0.5f);
    c = Mix(Scale(c, 0.7f), Hex(0x3A1A0E), 0.35f);
    // The window's light on the polished top, brightest near its front left.
    const float sheen = std::exp(-std::pow(std::hypot((x - 640.0f) / 180.0f, (y - 458.0f) / 30.0f), 2.0f));
    return Add(c, Scale(Hex(0xFFE6B8), 0.22f * sheen));
  }
  if (front < 0.5f) return Scale(wood, 1.25f);
  if (apron < 0.5f) {
    const float carve = std::abs(y - (kTableFrontY + 24.0f));
    return Scale(wood, 0.8f - 0.15f * Smooth(2.0f, 0.0f, carve));
  }
  if (leg < 0.5f) {
    const float turn = std::sin((y - kTableApronY) * 0.11f);
    return Scale(wood, 0.7f + 0.15f * turn);
  }
  return Scale(wood, 0.42f);  // back legs in the table's own shadow
}

// The shelf on the wall above the table, on two brackets.
constexpr float kShelfL = 600.0f, kShelfR = 930.0f, kShelfY = 262.0f;

Rgb Shelf(float x, float y, Rgb under, float* cover) {
  const float board = Box(x, y, kShelfL, kShelfY - 4.0f, kShelfR, kShelfY + 12.0f, 1.5f);
  float bracket = 1e9f;
  for (float bx : {kShelfL + 40.0f, kShelfR - 52.0f}) {
    bracket = std::min(bracket, Convex(x, y, {{bx, kShelfY + 12.0f}, {bx + 12.0f, kShelfY + 12.0f}, {bx + 12.0f, kShelfY + 58.0f}, {bx, kShelfY + 26.0f}}));
  }
  const float d = std::min(board, bracket);
  *cover = Clamp01(0.5f - d);
  if (*cover <= 0.0f) return under;
  const Rgb wood = Oak(x * 1.5f, y * 8.0f, 93, 0.45f);
  if (board < 0.5f) return Scale(wood, y < kShelfY ? 1.1f : 0.78f);
  return Scale(wood, 0.62f);
}

Rgb RoomPixel(float x, float y) {
  Rgb c;
  if (y < kFloorLine) {
    c = WallBase(x, y);
    // Soft shadows cast on the wall by the shelf, the picture and the table.
    const float shelfShadow = Box(x, y, kShelfL + 6.0f, kShelfY + 8.0f, kShelfR + 10.0f, kShelfY + 26.0f, 8.0f);
    c = Scale(c, 1.0f - 0.45f * Smooth(14.0f, -6.0f, shelfShadow));
    const float pictureShadow = Box(x, y, 461.0f, 118.0f, 585.0f, 250.0f, 6.0f);
    c = Scale(c, 1.0f - 0.4f * Smooth(10.0f, -4.0f, pictureShadow));
    const float tableShadow = Box(x, y, kTableL + 30.0f, kTableBackY + 20.0f, kTableR + 20.0f, kFloorLine, 20.0f);
    c = Scale(c, 1.0f - 0.3f * Smooth(30.0f, -10.0f, tableShadow));
  } else {
    c = Floor(x, y);
    // The table's shadow pooled under it, darkest at the feet.
    const float pool = Ellipse(x, y, 750.0f, 650.0f, 250.0f, 50.0f);
    c = Scale(c, 1.0f - 0.5f * Smooth(40.0f, -30.0f, pool));
    for (float fx : {kTableL + 28.0f, kTableR - 28.0f}) {
      const float foot = Ellipse(x, y, fx + 4.0f, kTableFootY, 26.0f, 7.0f);
      c = Scale(c, 1.0f - 0.55f * Smooth(8.0f, -4.0f, foot));
    }
  }
  float cover = 0.0f;
  // Curtains hang from a rod over the window; the wall and the window show between them.
  {
    const Rgb laid = Window(x, y, c, &cover);
    c = Mix(c, laid, cover);
  }
  for (const auto& [l, r] : {std::pair{70.0f, 128.0f}, std::pair{332.0f, 392.0f}}) {
    const float sway = 6.0f * std::sin(y * 0.02f);
    const float d = Box(x - sway * (y > 300.0f ? (y - 300.0f) / 100.0f : 0.0f), y, l, 52.0f, r, 410.0f, 4.0f);
    const float k = Clamp01(0.5f - d);
    if (k > 0.0f) c = Mix(c, Scale(Curtain(x, l, r), 0.8f + 0.3f * Smooth(420.0f, 60.0f, y)), k);
  }
  const float rod = Segment(x, y, 56.0f, 50.0f, 406.0f, 50.0f, 4.0f);
  c = Mix(c, Scale(Hex(0x8C6A2E), 1.0f + 0.4f * Smooth(50.0f, 46.0f, y)), Clamp01(0.5f - rod));
  for (float kx : {56.0f, 406.0f}) c = Mix(c, Hex(0xB08A3E), Clamp01(0.5f - Circle(x, y, kx, 50.0f, 7.0f)));
  {
    const Rgb laid = Painting(x, y, c, &cover);
    c = Mix(c, laid, cover);
  }
  {
    const Rgb laid = Shelf(x, y, c, &cover);
    c = Mix(c, laid, cover);
  }
  {
    const Rgb laid = Table(x, y, c, &cover);
    c = Mix(c, laid, cover);
  }
  // The sill casts a narrow shadow on the wall beneath it.
  const float sill = Box(x, y, kHouseWinL - 12.0f, kHouseWinB - 2.0f, kHouseWinR + 12.0f, kHouseWinB + 10.0f, 2.0f);
  c = Scale(c, 1.0f - 0.35f * Smooth(14.0f, 0.0f, Box(x, y, kHouseWinL - 8.0f, kHouseWinB + 8.0f, kHouseWinR + 14.0f, kHouseWinB + 20.0f, 6.0f)) *
                        (sill > 0.5f ? 1.0f : 0.0f));
  c = Mix(c, Scale(Hex(0xEDE8DA), y < kHouseWinB + 2.0f ? 1.05f : 0.8f), Clamp01(0.5f - sill));
  // The beam of daylight through the room's air: a faint band from the window down towards the
  // patch it lights on the floor, fading as it goes.
  {
    // s such that (x, y) - s * beam lies inside the glass.
    const float gl = kHouseWinL + kFrame, gr = kHouseWinR - kFrame, gt = kHouseWinT + kFrame, gb = kHouseWinB - kFrame;
    const float s0 = std::max((x - gr) / kBeamX, (y - gb) / kBeamY), s1 = std::min((x - gl) / kBeamX, (y - gt) / kBeamY);
    if (s1 > s0 && s1 > 0.0f && y > kHouseWinT) {
      const float s = std::max(s0, 0.0f);
      const float width = std::min(s1 - s, 0.25f);
      const float strength = 0.2f * Smooth(0.0f, 0.25f, width) * Smooth(1.3f, 0.1f, s);
      c = Add(c, Scale(Hex(0xFFE8B0), strength));
    }
  }
  // Vignette.
  const float r = std::hypot((x - kRoomW * 0.5f) / (kRoomW * 0.5f), (y - kRoomH * 0.46f) / (kRoomH * 0.5f));
  c = Scale(c, 1.0f - 0.6f * Smooth(0.55f, 1.45f, r));
  return c;
}

DrawnImage PaintRoom(u32 width, u32 height) {
  Canvas canvas(width, height, kRoomW, kRoomH);
  canvas.Fill(RoomPixel);
  return canvas.Image(3);
}

// The loading picture: the study at dusk, dimmed under a deep vignette, so that its edges (and
// its first pixel, whose colour fills the screen around it) fade to the same dark brown.
DrawnImage PaintLoading(u32 width, u32 height) {
  Canvas k(width, height, 1024.0f, 768.0f);
  k.Fill([&](float x, float y) {
    const float r = std::hypot((x - 512.0f) / 560.0f, (y - 360.0f) / 420.0f);
    return Mix(Scale(RoomPixel(x, y), 0.55f), Hex(0x140C06), Smooth(0.35f, 1.05f, r));
  });
  return k.Image(3);
}

// }===================================================================================

// {===================================================================================
// The small rooms of the mini-game levels: design space 1024 x 768, y down, the light falling
// from one source each. Drawn as a pixel function for walls and floors, with the furniture laid
// over it.

// Square floor tiles seen in perspective below the line `horizon`.
Rgb Tiles(float x, float y, float horizon, Rgb a, Rgb b) {
  const float k = (y - horizon + 60.0f) / (kRoomH - horizon + 60.0f);
  const float across = (x - kVanishX) / k / 90.0f, depth = 1.0f / k * 3.0f;
  const i32 i = static_cast<i32>(std::floor(across)), j = static_cast<i32>(std::floor(depth));
  Rgb c = ((i + j) & 1) ? a : b;
  const float seam = std::min({Fract(across), 1.0f - Fract(across), Fract(depth), 1.0f - Fract(depth)});
  c = Scale(c, 0.6f + 0.4f * Smooth(0.0f, 0.05f, seam));
  return Scale(c, (0.9f + 0.2f * Random(i, j, 3)) * (0.6f + 0.4f * Smooth(horizon, kRoomH, y)));
}

// A wooden shelf board from x0 to x1 whose top is at y, with the shadow it throws on the wall.
void LayShelfBoard(Canvas& k, float x0, float x1, float y) {
  k.Lay([&](float x, float py, Rgb* c) {
    *c = Hex(0x20140A);
    return Box(x, py, x0 + 8.0f, y + 14.0f, x1 - 8.0f, y + 40.0f);
  }, 0.45f, 18.0f);
  k.Lay([&](float x, float py, Rgb* c) {
    *c = Scale(Oak(x, py * 3.0f, 77, 0.4f), py < y + 5.0f ? 1.15f : 0.8f);
    return Box(x, py, x0, y, x1, y + 16.0f, 1.5f);
  });
}

// A glass jar standing on y, its contents coloured `fill`, with a cloth-tied lid.
void LayJar(Canvas& k, float cx, float bottom, float w, float h, Rgb fill, Rgb cloth) {
  LayContactShadow(k, cx + 6.0f, bottom, w * 0.55f, 5.0f, 0.5f);
  k.Lay([&](float x, float y, Rgb* c) {
    const float u = (x - cx) / (w * 0.5f);
    const float level = bottom - h * 0.8f;
    Rgb glass = y > level ? Scale(fill, 0.75f + 0.3f * (1.0f - std::abs(u + 0.3f))) : Hex(0xB8C8C0);
    // The highlight down the lit side of the glass.
    glass = Mix(glass, Hex(0xFFFFFF), 0.6f * (1.0f - Smooth(0.0f, 0.12f, std::abs(u + 0.55f))));
    *c = glass;
    return Box(x, y, cx - w * 0.5f, bottom - h, cx + w * 0.5f, bottom, w * 0.18f);
  }, 0.95f);
  k.Lay([&](float x, float y, Rgb* c) {
    *c = Scale(cloth, 0.8f + 0.3f * Smooth(cx + w * 0.4f, cx - w * 0.4f, x));
    return Convex(x, y, {{cx - w * 0.62f, bottom - h - 8.0f}, {cx + w * 0.62f, bottom - h - 8.0f},
                         {cx + w * 0.5f, bottom - h + 12.0f}, {cx - w * 0.5f, bottom - h + 12.0f}});
  });
}

Rgb PantryPixel(float x, float y) {
  constexpr float kFloor = 600.0f;
  if (y > kFloor) return Tiles(x, y, kFloor, Hex(0xA0522D), Hex(0xD9B48A));
  Rgb c = Plaster(x, y, Hex(0xE6D8B8), 160.0f, 120.0f, 17);
  // A small window high on the left lets the daylight in.
  const float window = Box(x, y, 70.0f, 60.0f, 250.0f, 230.0f, 4.0f);
  if (window < 0.0f) {
    const bool bar = std::abs(x - 160.0f) < 5.0f || std::abs(y - 145.0f) < 5.0f || window > -10.0f;
    c = bar ? Hex(0xEFEADC) : Mix(Hex(0xBFDDF2), Hex(0xF4F8F2), Smooth(60.0f, 230.0f, y));
  }
  return Scale(c, 1.0f - 0.35f * Smooth(560.0f, kFloor, y));
}

DrawnImage PaintPantry(u32 width, u32 height) {
  Canvas k(width, height, kRoomW, kRoomH);
  k.Fill(PantryPixel);
  const Rgb fills[] = {Hex(0xA0141E), Hex(0x6E8B2A), Hex(0xD99A1E), Hex(0x5A1E5A), Hex(0xE8642A)};
  const Rgb cloths[] = {Hex(0xD8D0C0), Hex(0xC03030), Hex(0x3050A0)};
  for (int shelf = 0; shelf < 3; ++shelf) {
    const float top = 250.0f + 125.0f * static_cast<float>(shelf);
    for (int j = 0; j < 7; ++j) {
      const float w = 46.0f + 16.0f * Random(j, shelf, 41), h = 60.0f + 30.0f * Random(j, shelf, 43);
      const float cx = 360.0f + 85.0f * static_cast<float>(j) + 14.0f * Random(j, shelf, 45);
      LayJar(k, cx, top, w, h, fills[(j + shelf * 2) % 5], cloths[(j + shelf) % 3]);
    }
    LayShelfBoard(k, 320.0f, 960.0f, top);
  }
  // A sack of flour slumped on the floor below the window.
  LayContactShadow(k, 170.0f, 690.0f, 110.0f, 14.0f, 0.6f);
  k.Lay([](float x, float y, Rgb* c) {
    *c = Scale(Hex(0xD8C8A0), 0.7f + 0.4f * Smooth(260.0f, 80.0f, x) + 0.1f * Fbm(x * 0.1f, y * 0.1f, 9, 2));
    return Ellipse(x, y, 170.0f, 620.0f, 95.0f, 70.0f);
  });
  return k.Image(3);
}

// The games nook: deep red wallpaper, a dartboard, a round table with a chessboard under a
// hanging lamp.
Rgb NookPixel(float x, float y) {
  constexpr float kFloor = 560.0f;
  if (y > kFloor) {
    float across, depth;
    FloorPoint(x, y, &across, &depth);
    Rgb c = Mix(Hex(0x3A2A50), Hex(0x5A3A2A), 0.5f + 0.5f * std::sin(across * 0.05f) * std::sin(depth * 6.0f));
    return Scale(c, 0.5f + 0.5f * Smooth(kFloor, kRoomH, y));
  }
  const float stripe = 0.5f + 0.5f * std::cos(x * 0.15f);
  Rgb c = Mix(Hex(0x5E1020), Hex(0x7A1C2A), stripe * 0.6f);
  const float light = std::exp(-std::pow(std::hypot((x - 512.0f) / 420.0f, (y - 300.0f) / 300.0f), 2.0f));
  return Scale(c, 0.35f + 0.85f * light);
}

DrawnImage PaintNook(u32 width, u32 height) {
  Canvas k(width, height, kRoomW, kRoomH);
  k.Fill(NookPixel);
  // The dartboard: black and cream wedges, red and green rings, a bull's eye.
  k.Lay([](float x, float y, Rgb* c) {
    const float r = std::hypot(x - 800.0f, y - 220.0f);
    const float a = std::atan2(y - 220.0f, x - 800.0f) / (2.0f * kPi) * 20.0f + 0.5f;
    const bool dark = static_cast<i32>(std::floor(a)) & 1;
    Rgb wedge = dark ? Hex(0x1A1A1A) : Hex(0xE8DCC0);
    if ((r > 62.0f && r < 70.0f) || (r > 100.0f && r < 108.0f)) wedge = dark ? Hex(0xB01818) : Hex(0x188038);
    if (r < 12.0f) wedge = Hex(0x188038);
    if (r < 5.0f) wedge = Hex(0xB01818);
    if (r > 108.0f) wedge = Hex(0x141414);
    *c = Scale(wedge, 0.85f + 0.25f * Smooth(120.0f, -120.0f, (x - 800.0f) + (y - 220.0f)));
    return r - 124.0f;
  });
  // The table: a round top of green felt in perspective on a turned pedestal.
  LayContactShadow(k, 512.0f, 700.0f, 230.0f, 22.0f, 0.7f);
  k.Lay([](float x, float y, Rgb* c) {
    *c = Scale(Hex(0x4A2A14), 0.6f + 0.5f * Smooth(560.0f, 470.0f, x));
    return Box(x, y, 490.0f, 520.0f, 534.0f, 690.0f, 6.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {
    const float rim = Ellipse(x, y, 512.0f, 500.0f, 300.0f, 80.0f);
    const bool felt = Ellipse(x, y, 512.0f, 498.0f, 280.0f, 70.0f) < 0.0f;
    const float light = std::exp(-std::pow(std::hypot((x - 512.0f) / 260.0f, (y - 490.0f) / 70.0f), 2.0f));
    *c = felt ? Scale(Hex(0x1E6A3A), 0.5f + 0.7f * light) : Scale(Hex(0x5A3418), 0.7f + 0.4f * light);
    return rim;
  });
  // The chessboard on the felt: eight by eight squares foreshortened towards the wall.
  k.Lay([](float x, float y, Rgb* c) {
    const float v = Clamp01((y - 465.0f) / 60.0f);           // 0 far edge, 1 near edge
    const float half = 110.0f + 30.0f * v;                   // wider towards the player
    const float u = Clamp01((x - 512.0f + half) / (2.0f * half));
    const i32 i = static_cast<i32>(std::floor(u * 8.0f)), j = static_cast<i32>(std::floor(v * 8.0f));
    *c = ((i + j) & 1) ? Hex(0x2A1A10) : Hex(0xE6D2A8);
    return Convex(x, y, {{402.0f, 465.0f}, {622.0f, 465.0f}, {652.0f, 525.0f}, {372.0f, 525.0f}});
  });
  // The lamp hanging over the table, its shade lit from within.
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0x1A1208);
    return Segment(x, y, 512.0f, 0.0f, 512.0f, 150.0f, 2.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Mix(Hex(0xFFE8A0), Hex(0xB07A2A), Smooth(150.0f, 215.0f, y));
    return Convex(x, y, {{482.0f, 150.0f}, {542.0f, 150.0f}, {592.0f, 215.0f}, {432.0f, 215.0f}});
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0xFFE6A0);
    return Ellipse(x, y, 512.0f, 260.0f, 140.0f, 60.0f);
  }, 0.18f, 60.0f);
  return k.Image(3);
}

// The attic: a pitched roof of planks and rafters, a round window in the gable, dusty boards.
Rgb AtticPixel(float x, float y) {
  constexpr float kFloor = 600.0f;
  const float slope = std::abs(x - 512.0f) * 0.75f;  // the roof falls away from the ridge
  Rgb c;
  if (y > kFloor) {
    float across, depth;
    FloorPoint(x, y, &across, &depth);
    // Boards left of the middle have negative numbers: their seeds wrap around.
    c = Scale(Oak(depth * 200.0f, across, static_cast<u32>(static_cast<i32>(std::floor(across / 48.0f))) + 5u, 0.2f), 0.75f);
    c = Scale(c, 0.5f + 0.5f * Smooth(kFloor, kRoomH, y));
  } else if (y < 40.0f + slope) {
    // Roof planks along the slope, a rafter every 150 units.
    const float along = x < 512.0f ? x : 1024.0f - x;
    const float rafter = Fract(along / 150.0f);
    c = Oak(y * 4.0f, along, 23, 0.3f);
    if (rafter < 0.12f) c = Scale(Hex(0x4A2E18), 0.7f + 2.0f * rafter);
    c = Scale(c, 0.5f);
  } else {
    // The gable wall of rough boards, lit by the round window.
    const float board = Fract(x / 64.0f);
    c = Scale(Hex(0x8A6A48), 0.8f + 0.2f * Fbm(x * 0.3f, y * 0.01f, 31, 3));
    c = Scale(c, 0.7f + 0.3f * Smooth(0.0f, 0.04f, std::min(board, 1.0f - board)));
  }
  const float light = std::exp(-std::pow(std::hypot((x - 512.0f) / 380.0f, (y - 360.0f) / 330.0f), 2.0f));
  return Scale(c, 0.35f + 0.8f * light);
}

DrawnImage PaintAttic(u32 width, u32 height) {
  Canvas k(width, height, kRoomW, kRoomH);
  k.Fill(AtticPixel);
  // The round window: four panes of evening sky behind a cross.
  k.Lay([](float x, float y, Rgb* c) {
    const float r = std::hypot(x - 512.0f, y - 250.0f);
    const bool bar = std::abs(x - 512.0f) < 5.0f || std::abs(y - 250.0f) < 5.0f || r > 62.0f;
    *c = bar ? Hex(0x3A2614) : Mix(Hex(0xF6C070), Hex(0x8AA8D8), Smooth(300.0f, 190.0f, y));
    return r - 72.0f;
  });
  // The dusty beam of light from the window down to the floor.
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0xFFE2A8);
    return Convex(x, y, {{470.0f, 250.0f}, {554.0f, 250.0f}, {700.0f, 700.0f}, {520.0f, 700.0f}});
  }, 0.16f, 40.0f);
  // An old trunk on the boards to the left, its lid banded with iron.
  LayContactShadow(k, 250.0f, 690.0f, 150.0f, 16.0f, 0.7f);
  k.Lay([](float x, float y, Rgb* c) {
    const bool band = std::abs(x - 180.0f) < 8.0f || std::abs(x - 320.0f) < 8.0f || std::abs(y - 600.0f) < 5.0f;
    *c = band ? Hex(0x2A2A2A) : Scale(Hex(0x6A3A1E), 0.6f + 0.4f * Smooth(400.0f, 100.0f, x));
    return Box(x, y, 110.0f, 560.0f, 390.0f, 685.0f, 10.0f);
  });
  return k.Image(3);
}

// The cellar corner: a vaulted stone wall, barrels on their cradle, steps up to a lit door.
Rgb CellarPixel(float x, float y) {
  constexpr float kFloor = 610.0f;
  Rgb c;
  if (y > kFloor) {
    c = Scale(Hex(0x4A4238), 0.6f + 0.4f * Fbm(x * 0.03f, y * 0.06f, 61, 4));
  } else {
    // Courses of rough stones, each block its own shade, mortar in the joints.
    const float row = y / 58.0f;
    const i32 course = static_cast<i32>(std::floor(row));
    const float col = (x + (course & 1) * 45.0f) / 90.0f;
    const i32 block = static_cast<i32>(std::floor(col));
    const float joint = std::min({Fract(row), 1.0f - Fract(row), Fract(col) * 1.5f, (1.0f - Fract(col)) * 1.5f});
    c = Scale(Hex(0x6E665A), 0.7f + 0.4f * Random(block, course, 71) + 0.2f * Fbm(x * 0.08f, y * 0.08f, 73, 3));
    c = Mix(Hex(0x2E2A24), c, Smooth(0.02f, 0.1f, joint));
    // The vault: darker above the arch that spans the wall.
    const float arch = std::hypot((x - 512.0f) / 560.0f, (y - 610.0f) / 560.0f);
    if (arch > 1.0f) c = Scale(c, 0.45f);
  }
  // Light only from the door at the top of the steps on the right.
  const float light = std::exp(-std::pow(std::hypot((x - 880.0f) / 420.0f, (y - 250.0f) / 460.0f), 2.0f));
  return Scale(c, 0.18f + 0.7f * light);
}

DrawnImage PaintCellar(u32 width, u32 height) {
  Canvas k(width, height, kRoomW, kRoomH);
  k.Fill(CellarPixel);
  // The doorway at the top of the steps, warm light beyond it.
  k.Lay([](float x, float y, Rgb* c) {
    *c = Mix(Hex(0xFFD890), Hex(0xC08040), Smooth(120.0f, 330.0f, y));
    return Box(x, y, 820.0f, 120.0f, 960.0f, 330.0f, 6.0f);
  });
  // Six steps coming down towards the player, each tread lit a little less.
  for (int i = 0; i < 6; ++i) {
    const float top = 330.0f + 48.0f * static_cast<float>(i), left = 800.0f - 40.0f * static_cast<float>(i);
    k.Lay([=](float x, float y, Rgb* c) {
      *c = Scale(Hex(0x8A7E6A), (y < top + 10.0f ? 0.9f : 0.55f) * (0.9f - 0.12f * static_cast<float>(i)));
      return Box(x, y, left, top, 1024.0f, top + 48.0f);
    });
  }
  // Two barrels lying on a cradle on the left, hoops across their staves.
  for (int i = 0; i < 2; ++i) {
    const float cx = 190.0f + 230.0f * static_cast<float>(i);
    LayContactShadow(k, cx, 680.0f, 120.0f, 14.0f, 0.7f);
    k.Lay([=](float x, float y, Rgb* c) {
      const float r = std::hypot((x - cx) / 105.0f, (y - 560.0f) / 115.0f);
      const bool hoop = std::abs(r - 0.9f) < 0.04f || std::abs(r - 0.5f) < 0.03f;
      const bool stave = Fract(std::atan2(y - 560.0f, x - cx) / (2.0f * kPi) * 24.0f) < 0.08f;
      Rgb wood = Scale(Hex(0x7A4A24), 0.8f + 0.2f * Fbm(x * 0.2f, y * 0.05f, 81 + static_cast<u32>(i), 2));
      if (stave && r > 0.2f) wood = Scale(wood, 0.6f);
      if (hoop) wood = Hex(0x3A3A3A);
      *c = Scale(wood, 0.5f + 0.7f * Smooth(1.0f, 0.0f, r) * (i == 1 ? 1.0f : 0.8f));
      return (r - 1.0f) * 105.0f;
    });
  }
  return k.Image(3);
}

// The light of the nook's hanging lamp: a warm cone spreading from under the shade to the table,
// brightest just below the shade; drawn over the painted room, it flickers like the flame.
DrawnImage PaintHangingLight(u32 width, u32 height) {
  Canvas k(width, height, 256.0f, 160.0f);
  k.Lay([](float x, float y, Rgb* c) {  // the cone, fading out before the table
    *c = Hex(0xFFD890);
    const float half = 44.0f + (y / 160.0f) * 84.0f;
    return std::max({std::abs(x - 128.0f) - half, 6.0f - y, y - 110.0f});
  }, 0.3f, 40.0f);
  k.Lay([](float x, float y, Rgb* c) {  // the bright mouth of the shade
    *c = Hex(0xFFF0C8);
    return std::hypot((x - 128.0f) / 2.2f, y - 4.0f) - 14.0f;
  }, 0.7f, 22.0f);
  return k.Image(4);
}

// A soft warm glow, brightest at its centre, with no edge: the attic's book in the window's light.
DrawnImage PaintWarmGlow(u32 width, u32 height) {
  Canvas k(width, height, 200.0f, 200.0f);
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0xFFD98A);
    return Circle(x, y, 100.0f, 100.0f, 30.0f);
  }, 0.7f, 60.0f);
  return k.Image(4);
}

// Lightning seen through the attic's round window: its four panes white-blue behind the dark
// cross, with a halo spilling onto the gable; drawn over the window, lit by the storm.
DrawnImage PaintLightning(u32 width, u32 height) {
  Canvas k(width, height, 256.0f, 256.0f);
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0xC8D8FF);
    return Circle(x, y, 128.0f, 128.0f, 64.0f);
  }, 0.45f, 60.0f);
  k.Lay([](float x, float y, Rgb* c) {
    const bool bar = std::abs(x - 128.0f) < 6.0f || std::abs(y - 128.0f) < 6.0f;
    *c = Mix(Hex(0xF4F8FF), Hex(0xA8C0F0), Smooth(0.0f, 62.0f, std::hypot(x - 128.0f, y - 128.0f)));
    return bar ? 1.0f : Circle(x, y, 128.0f, 128.0f, 62.0f);
  }, 0.95f, 2.0f);
  return k.Image(4);
}

// Water running along a gutter in the cellar's floor: ripples across it that repeat every 64
// texels, and an edge that depends on the height only, so that the texture travels sideways
// without a seam.
DrawnImage PaintGutterWater(u32 width, u32 height) {
  Canvas k(width, height, 256.0f, 64.0f);
  k.Lay([](float x, float y, Rgb* c) {
    const float ripple = 0.5f + 0.5f * std::sin((y + 5.0f * std::sin(x / 64.0f * 6.2831853f)) * 0.45f);
    *c = Mix(Hex(0x14222C), Hex(0x7890A4), 0.2f + 0.55f * ripple * ripple);
    return std::abs(y - 32.0f) - 24.0f;
  }, 0.85f, 6.0f);
  return k.Image(4);
}

// }===================================================================================

// {===================================================================================
// The hall of the second chapter and the end of the game: a two-storey gallery whose doors
// (items of their own) open on every room, and the dark curtain the credits roll over.

constexpr float kHallGallery = 324.0f;  // the gallery's floor: the upper doors stand on it
constexpr float kHallFloor = 684.0f;    // the ground floor: the lower doors stand on it
constexpr float kHallDoorStep = 140.0f, kHallFirstDoor = 92.0f;  // the doors' columns
// The wall lamps: one between each two doors of a row (six a row), on the gallery and below it.
constexpr int kHallLampsPerRow = 6;
constexpr float kHallLampRows[2] = {150.0f, 500.0f};
inline float HallLampX(int i) { return kHallFirstDoor + kHallDoorStep * (static_cast<float>(i) + 0.5f); }

Rgb HallPixel(float x, float y) {
  Rgb c;
  if (y < 18.0f) {
    c = Scale(Hex(0xD8CDB0), 0.75f + 0.3f * (y / 18.0f));  // cornice
  } else if (y < kHallGallery) {
    c = Wallpaper(x, y);
  } else if (y < kHallGallery + 30.0f) {
    // The gallery's edge: an oak beam with a lit moulding along its top.
    const float t = (y - kHallGallery) / 30.0f;
    c = Scale(Oak(x * 1.5f, y, 61, 0.5f), 1.25f - 0.7f * t);
  } else if (y < kHallFloor) {
    c = Scale(Oak(x * 1.5f, y * 0.3f, 41, 0.35f), 0.7f);  // the panelled ground-floor wall
    const float px = Fract((x - kHallFirstDoor - 70.0f) / kHallDoorStep + 0.5f);
    const float inset = std::min({px, 1.0f - px}) * kHallDoorStep;
    if (inset > 6.0f && inset < 18.0f && y > kHallGallery + 60.0f && y < kHallFloor - 30.0f)
      c = Scale(c, 0.8f);  // the panels' shadowed frames between the doors
  } else {
    // The boards of the hall's floor, running away from the viewer.
    const float depth = (y - kHallFloor) / (kRoomH - kHallFloor);
    const float across = (x - 512.0f) / (0.6f + 0.4f * depth) / 72.0f;
    const i32 board = static_cast<i32>(std::floor(across));
    const float seam = std::min(Fract(across), 1.0f - Fract(across));
    c = Oak(y * 3.0f, across * 72.0f, static_cast<u32>(board * 13 + 7), 0.3f + 0.5f * Random(board, 3, 5));
    c = Scale(c, (0.55f + 0.45f * Smooth(0.0f, 0.04f, seam)) * (0.6f + 0.5f * depth));
  }
  // Warm light from the wall lamps between the doors of each row, and shade under the gallery.
  const float lampX = kHallFirstDoor + kHallDoorStep * (std::floor((x - kHallFirstDoor) / kHallDoorStep) + 0.5f);
  const float upper = std::exp(-std::pow(std::hypot((x - lampX) / 90.0f, (y - kHallLampRows[0]) / 150.0f), 2.0f));
  const float lower = std::exp(-std::pow(std::hypot((x - lampX) / 90.0f, (y - kHallLampRows[1]) / 150.0f), 2.0f));
  c = Scale(c, 0.55f + 0.5f * std::max(upper, lower));
  if (y > kHallGallery + 30.0f && y < kHallFloor) c = Scale(c, 0.75f + 0.25f * Smooth(kHallGallery + 30.0f, 420.0f, y));
  return c;
}

DrawnImage PaintHall(u32 width, u32 height) {
  Canvas k(width, height, kRoomW, kRoomH);
  k.Fill(HallPixel);
  // The gallery's railing: balusters between the upper doors under an oak handrail.
  for (int i = 0; i < kHallLampsPerRow; ++i) {
    const float gap = HallLampX(i);
    for (int b = -1; b <= 1; ++b) {
      const float bx = gap + 12.0f * static_cast<float>(b);
      k.Lay([=](float x, float y, Rgb* c) {
        *c = Scale(Oak(y, x * 4.0f, 71, 0.6f), 0.8f + 0.4f * Smooth(bx + 4.0f, bx - 4.0f, x));
        return Box(x, y, bx - 3.5f, kHallGallery - 64.0f, bx + 3.5f, kHallGallery, 2.0f);
      });
    }
    k.Lay([=](float x, float y, Rgb* c) {
      *c = Scale(Oak(x * 2.0f, y, 73, 0.7f), 1.1f - 0.5f * Smooth(kHallGallery - 72.0f, kHallGallery - 60.0f, y));
      return Box(x, y, gap - 22.0f, kHallGallery - 74.0f, gap + 22.0f, kHallGallery - 62.0f, 3.0f);
    });
    // A brass wall lamp over each railing, and one on the ground floor below it.
    for (float ly : kHallLampRows) {
      k.Lay([=](float x, float y, Rgb* c) {
        *c = Hex(0xFFD890);
        return Circle(x, y, gap, ly, 26.0f);
      }, 0.35f, 22.0f);
      k.Lay([=](float x, float y, Rgb* c) {
        *c = Mix(Hex(0xFFF4D0), Hex(0xF0B050), Clamp01((y - ly + 10.0f) / 20.0f));
        return Ellipse(x, y, gap, ly, 8.0f, 11.0f);
      });
      k.Lay([=](float x, float y, Rgb* c) {
        *c = Brass(0.5f + 0.5f * Clamp01((ly + 20.0f - y) / 12.0f));
        return Box(x, y, gap - 10.0f, ly + 9.0f, gap + 10.0f, ly + 16.0f, 2.0f);
      });
    }
  }
  // A runner down the middle of the ground floor.
  k.Lay([](float x, float y, Rgb* c) {
    const float depth = (y - kHallFloor) / (kRoomH - kHallFloor);
    const float half = 90.0f + 110.0f * depth;
    *c = Scale(Mix(Hex(0x7A1E22), Hex(0x4A1014), Smooth(half - 14.0f, half - 6.0f, std::abs(x - 512.0f))),
               0.6f + 0.5f * depth);
    return y < kHallFloor + 4.0f ? 1.0f : std::abs(x - 512.0f) - half;
  });
  return k.Image(3);
}

// The hall with its lamps out: a night-blue veil over the whole gallery, thicker where the lamps
// glow, so that their light goes with them.
DrawnImage PaintHallShade(u32 width, u32 height) {
  Canvas k(width, height, kRoomW, kRoomH);
  k.Lay([](float, float, Rgb* c) {
    *c = Hex(0x080C1A);
    return -1.0f;
  }, 0.55f);
  for (int i = 0; i < kHallLampsPerRow; ++i) {
    for (float ly : kHallLampRows) {
      k.Lay([=](float x, float y, Rgb* c) {
        *c = Hex(0x080C1A);
        return Circle(x, y, HallLampX(i), ly, 40.0f);
      }, 0.5f, 70.0f);
    }
  }
  return k.Image(4);
}

// The switch of the hall's lamps, on the wall below the last lamp of the ground floor: a brass
// plate with two push buttons, ivory above (on) and ebony below (off), each painted alone.
DrawnImage PaintLightSwitch(u32 width, u32 height) {
  Canvas k(width, height, 40.0f, 80.0f);
  k.Lay([](float x, float y, Rgb* c) {
    *c = Brass(0.3f + 0.6f * Smooth(78.0f, 2.0f, y));
    return Box(x, y, 1.0f, 1.0f, 39.0f, 79.0f, 8.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {  // a bevel inside the rim
    *c = Brass(0.8f - 0.5f * Smooth(4.0f, 76.0f, y));
    return std::abs(Box(x, y, 5.0f, 5.0f, 35.0f, 75.0f, 6.0f)) - 0.8f;
  }, 0.7f);
  for (float cy : {26.0f, 54.0f}) {  // the sockets the buttons sit in
    k.Lay([=](float x, float y, Rgb* c) {
      *c = Hex(0x2A1C0C);
      return Circle(x, y, 20.0f, cy, 11.0f);
    });
  }
  return k.Image(4);
}

// A push button of the switch: a dome from its dark to its light colour, lit from the top left.
DrawnImage PaintPushButton(u32 width, u32 height, Rgb dark, Rgb light) {
  Canvas k(width, height, 24.0f, 24.0f);
  k.Lay([=](float x, float y, Rgb* c) {
    *c = Mix(dark, light, Smooth(18.0f, 2.0f, std::hypot(x - 9.0f, y - 8.0f)));
    return Circle(x, y, 12.0f, 12.0f, 10.5f);
  });
  return k.Image(4);
}
DrawnImage PaintLightOn(u32 width, u32 height) { return PaintPushButton(width, height, Hex(0xA89C84), Hex(0xFFFBF0)); }
DrawnImage PaintLightOff(u32 width, u32 height) { return PaintPushButton(width, height, Hex(0x0A0806), Hex(0x5A5048)); }

// The curtain the credits roll over: dark velvet folds, lit a little from above.
DrawnImage PaintCurtain(u32 width, u32 height) {
  Canvas k(width, height, kRoomW, kRoomH);
  k.Fill([](float x, float y) {
    const float fold = 0.5f + 0.5f * std::sin(x / 1024.0f * 2.0f * kPi * 9.0f + 0.6f * std::sin(y * 0.004f));
    const Rgb velvet = Mix(Hex(0x14060A), Hex(0x3A0E18), fold);
    return Scale(velvet, 0.6f + 0.6f * Smooth(768.0f, 0.0f, y));
  });
  return k.Image(3);
}

// }===================================================================================

}  // namespace

const PainterTable& HousePainters() {
  static const PainterTable table = {
      {"room", PaintRoom}, {"pantry", PaintPantry}, {"nook", PaintNook}, {"attic", PaintAttic},
      {"cellar", PaintCellar}, {"lightning", PaintLightning}, {"gutter_water", PaintGutterWater},
      {"hanging_light", PaintHangingLight}, {"warm_glow", PaintWarmGlow}, {"loading", PaintLoading},
      {"hall", PaintHall}, {"hall_shade", PaintHallShade}, {"light_switch", PaintLightSwitch},
      {"light_on", PaintLightOn}, {"light_off", PaintLightOff}, {"curtain", PaintCurtain},
  };
  return table;
}
