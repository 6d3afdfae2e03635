#include "SeekData/ScenePainter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Orvane3D_ToolBox/GlyphSheet.h"
#include "ScenePaintKit.h"
#include "ScenePainter_Rooms.h"

using namespace scene_paint;

namespace {

constexpr u32 kMinSize = 8;
constexpr u32 kMaxSize = 4096;

// {===================================================================================
// The room: design space 1024 x 768, y down

constexpr float kRoomW = 1024.0f, kRoomH = 768.0f;
constexpr float kFloorLine = 520.0f;               // where the back wall meets the floor
constexpr float kVanishX = 512.0f, kVanishY = 250.0f;
constexpr float kWinL = 110.0f, kWinT = 78.0f, kWinR = 350.0f, kWinB = 330.0f;  // outer frame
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
    const float left = (kWinL + kFrame - kVanishX) / (1.0f / wallDepth) + shift;
    const float right = (kWinR - kFrame - kVanishX) / (1.0f / wallDepth) + shift;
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
  const float u = (x - kWinL) / (kWinR - kWinL), v = (y - kWinT) / (kWinB - kWinT);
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
  const float outer = Box(x, y, kWinL, kWinT, kWinR, kWinB, 2.0f);
  *cover = Clamp01(0.5f - outer);
  if (*cover <= 0.0f) return wall;
  const float midX = (kWinL + kWinR) * 0.5f, midY = kWinT + (kWinB - kWinT) * 0.45f;
  const float glassL = kWinL + kFrame, glassR = kWinR - kFrame, glassT = kWinT + kFrame, glassB = kWinB - kFrame;
  const bool inGlass = x > glassL && x < glassR && y > glassT && y < glassB;
  const bool onBar = std::abs(x - midX) < 5.0f || std::abs(y - midY) < 5.0f;
  if (inGlass && !onBar) {
    Rgb view = Landscape(x, y);
    // A faint reflection band across the panes.
    const float band = std::abs((x - kWinL) * 0.7f + (y - kWinT) - 210.0f);
    return Mix(view, Hex(0xFFFFFF), 0.18f * (1.0f - Smooth(10.0f, 40.0f, band)));
  }
  // Painted frame and glazing bars, lit from outside along their inner edges.
  const float edge = inGlass ? std::min(std::abs(x - midX), std::abs(y - midY)) / 5.0f
                             : std::min({x - kWinL, kWinR - x, y - kWinT, kWinB - y}) / kFrame;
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
  const float sill = Box(x, y, kWinL - 12.0f, kWinB - 2.0f, kWinR + 12.0f, kWinB + 10.0f, 2.0f);
  c = Scale(c, 1.0f - 0.35f * Smooth(14.0f, 0.0f, Box(x, y, kWinL - 8.0f, kWinB + 8.0f, kWinR + 14.0f, kWinB + 20.0f, 6.0f)) *
                        (sill > 0.5f ? 1.0f : 0.0f));
  c = Mix(c, Scale(Hex(0xEDE8DA), y < kWinB + 2.0f ? 1.05f : 0.8f), Clamp01(0.5f - sill));
  // The beam of daylight through the room's air: a faint band from the window down towards the
  // patch it lights on the floor, fading as it goes.
  {
    // s such that (x, y) - s * beam lies inside the glass.
    const float gl = kWinL + kFrame, gr = kWinR - kFrame, gt = kWinT + kFrame, gb = kWinB - kFrame;
    const float s0 = std::max((x - gr) / kBeamX, (y - gb) / kBeamY), s1 = std::min((x - gl) / kBeamX, (y - gt) / kBeamY);
    if (s1 > s0 && s1 > 0.0f && y > kWinT) {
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

// }===================================================================================

// {===================================================================================
// The items, each in its own design box, on transparent ground with a soft contact shadow

// Brass, lit from the upper left: t runs 0 (shadow) to 1 (light).

DrawnImage PaintKey(u32 width, u32 height) {
  Canvas k(width, height, 160.0f, 64.0f);
  LayContactShadow(k, 86.0f, 50.0f, 70.0f, 6.0f, 0.45f);
  auto shape = [](float x, float y) {
    const float ringOut = Circle(x, y, 30.0f, 30.0f, 22.0f), ringIn = Circle(x, y, 30.0f, 30.0f, 11.0f);
    float d = std::max(ringOut, -ringIn);
    d = std::min(d, Box(x, y, 48.0f, 26.0f, 142.0f, 35.0f, 3.0f));   // shaft
    d = std::min(d, Box(x, y, 50.0f, 21.0f, 60.0f, 40.0f, 2.0f));    // collar
    float bit = Box(x, y, 116.0f, 33.0f, 142.0f, 54.0f, 1.5f);
    bit = std::max(bit, -Box(x, y, 123.0f, 44.0f, 128.0f, 60.0f));  // wards
    bit = std::max(bit, -Box(x, y, 134.0f, 48.0f, 138.0f, 60.0f));
    return std::min(d, bit);
  };
  k.Lay([&](float x, float y, Rgb* c) {
    // Shading from the shape's own slope: compare with a point up and to the left.
    const float here = shape(x, y), lit = shape(x - 1.5f, y - 1.5f);
    const float rim = Smooth(-4.0f, 0.0f, here);
    *c = Brass(0.55f + (here - lit) * 0.6f - 0.25f * rim + 0.25f * Smooth(40.0f, 20.0f, y));
    return here;
  });
  return k.Image(4);
}

DrawnImage PaintBook(u32 width, u32 height) {
  Canvas k(width, height, 160.0f, 96.0f);
  LayContactShadow(k, 80.0f, 82.0f, 76.0f, 7.0f, 0.5f);
  // Bottom board, page block, top board with its gilt border and a ribbon bookmark.
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0x5E1618);
    return Box(x, y, 6.0f, 66.0f, 154.0f, 78.0f, 2.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {
    const float lines = 0.5f + 0.5f * std::sin(y * 3.2f);
    *c = Scale(Hex(0xEDE2C4), 0.86f + 0.1f * lines - 0.12f * Smooth(120.0f, 150.0f, x));
    return Box(x, y, 12.0f, 44.0f, 150.0f, 68.0f, 1.0f);
  });
  auto cover = [](float x, float y) { return Convex(x, y, {{20.0f, 18.0f}, {144.0f, 18.0f}, {156.0f, 48.0f}, {4.0f, 48.0f}}); };
  k.Lay([&](float x, float y, Rgb* c) {
    const float d = cover(x, y);
    Rgb leather = Scale(Hex(0x8A2226), 0.8f + 0.25f * Fbm(x * 0.3f, y * 0.3f, 21, 3) + 0.15f * Smooth(48.0f, 18.0f, y));
    // Gilt rule inset from the edge, and the edge itself rounded and darker.
    const float rule = std::abs(d + 7.0f);
    leather = Mix(leather, Hex(0xE0B65A), 1.0f - Smooth(0.6f, 1.4f, rule));
    *c = Mix(leather, Scale(leather, 0.6f), Smooth(-3.0f, 0.0f, d));
    return d;
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0x2C5A8C);
    return Convex(x, y, {{112.0f, 44.0f}, {120.0f, 44.0f}, {122.0f, 86.0f}, {117.0f, 82.0f}, {113.0f, 88.0f}});
  });
  return k.Image(4);
}

DrawnImage PaintCandle(u32 width, u32 height) {
  Canvas k(width, height, 64.0f, 160.0f);
  LayContactShadow(k, 32.0f, 152.0f, 28.0f, 4.0f, 0.5f);
  // The holder: a dish with a rim and a finger ring.
  k.Lay([](float x, float y, Rgb* c) {
    *c = Brass(0.35f + 0.4f * Smooth(140.0f, 130.0f, y));
    return std::max(Circle(x, y, 55.0f, 136.0f, 6.5f), -Circle(x, y, 55.0f, 136.0f, 3.2f));
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Brass(0.3f + 0.6f * Smooth(60.0f, 6.0f, std::abs(x - 22.0f)) * Smooth(152.0f, 138.0f, y));
    return Ellipse(x, y, 32.0f, 144.0f, 28.0f, 7.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Brass(0.45f + 0.5f * Smooth(14.0f, 2.0f, std::abs(x - 27.0f)));
    return Box(x, y, 20.0f, 128.0f, 44.0f, 141.0f, 3.0f);
  });
  // The candle: cylindrical shading, a soft melted top and a drip.
  auto body = [](float x, float y) {
    float d = Box(x, y, 22.0f, 42.0f, 42.0f, 132.0f, 2.0f);
    d = std::min(d, Segment(x, y, 40.0f, 46.0f, 41.0f, 66.0f, 2.4f));
    return d;
  };
  k.Lay([&](float x, float y, Rgb* c) {
    const float across = (x - 32.0f) / 10.0f;
    const float round = std::sqrt(Clamp01(1.0f - across * across));
    *c = Scale(Hex(0xF4ECD6), 0.62f + 0.38f * round + 0.08f * Smooth(0.0f, -0.6f, across));
    *c = Mix(*c, Hex(0xFFF8E8), 0.5f * Smooth(52.0f, 42.0f, y));
    return body(x, y);
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0x1E140E);
    return Segment(x, y, 32.0f, 33.0f, 32.5f, 43.0f, 1.1f);
  });
  return k.Image(4);
}

// One frame of the flame, t in 0..1 around its flicker cycle, in a 32 x 64 design box.
void LayFlame(Canvas& k, float t, float offsetX) {
  const float sway = 2.6f * std::sin(t * 2.0f * kPi) + 0.8f * std::sin(t * 6.0f * kPi);
  const float tip = 9.0f + 4.0f * (0.5f + 0.5f * std::sin(t * 4.0f * kPi + 1.0f));
  auto flame = [&](float x, float y, float grow) {
    // A teardrop: a round base and a tip bending with the sway.
    const float v = Clamp01((52.0f - y) / (52.0f - tip));
    const float cx = offsetX + 16.0f + sway * v * v;
    const float half = (7.0f + grow) * std::sqrt(std::max(0.0f, 1.0f - v)) * (0.6f + 0.4f * std::sin(std::min(1.0f, v * 3.0f) * kPi * 0.5f));
    const float side = std::abs(x - cx) - half;
    const float base = Circle(x, y, offsetX + 16.0f, 48.0f, 7.0f + grow);
    return y > 48.0f ? base : std::max(side, tip - grow - y);
  };
  k.Lay([&](float x, float y, Rgb* c) {  // the glow around it
    *c = Hex(0xFFB040);
    return Circle(x, y, offsetX + 16.0f, 38.0f, 4.0f);
  }, 0.35f, 26.0f);
  k.Lay([&](float x, float y, Rgb* c) {
    *c = Mix(Hex(0xFF7A1A), Hex(0xFFB030), Smooth(30.0f, 50.0f, y));
    return flame(x, y, 1.5f);
  }, 0.9f, 2.0f);
  k.Lay([&](float x, float y, Rgb* c) {
    *c = Mix(Hex(0xFFF8D0), Hex(0xFFE070), Smooth(44.0f, 20.0f, y));
    return flame(x, y, -2.5f);
  }, 1.0f, 1.5f);
  k.Lay([&](float x, float y, Rgb* c) {  // blue at the root
    *c = Hex(0x5A78FF);
    return Ellipse(x, y, offsetX + 16.0f, 50.0f, 3.5f, 2.5f);
  }, 0.3f, 2.0f);
}

DrawnImage PaintFlame(u32 width, u32 height) {
  const u32 frames = FlameFrameCount(width, height);
  const u32 frameWidth = height / 2;
  Canvas k(frames * frameWidth, height, 32.0f * static_cast<float>(frames), 64.0f);
  for (u32 f = 0; f < frames; ++f) LayFlame(k, static_cast<float>(f) / static_cast<float>(frames), 32.0f * static_cast<float>(f));
  return k.Image(4);
}

DrawnImage PaintWatch(u32 width, u32 height) {
  Canvas k(width, height, 128.0f, 128.0f);
  LayContactShadow(k, 62.0f, 118.0f, 46.0f, 6.0f, 0.5f);
  // The chain: links along a curve from the bow to the right edge.
  for (int i = 0; i < 9; ++i) {
    const float t = static_cast<float>(i) / 8.0f;
    const float cx = 64.0f + 58.0f * t, cy = 20.0f + 80.0f * t * t;
    k.Lay([&](float x, float y, Rgb* c) {
      *c = Brass(0.5f + 0.4f * Smooth(2.0f, -2.0f, y - cy));
      return std::max(Ellipse(x, y, cx, cy, 4.5f, 3.5f), -Ellipse(x, y, cx, cy, 2.2f, 1.4f));
    });
  }
  k.Lay([](float x, float y, Rgb* c) {  // bow and crown
    *c = Brass(0.7f);
    return std::min(std::max(Circle(x, y, 64.0f, 18.0f, 8.0f), -Circle(x, y, 64.0f, 18.0f, 4.5f)),
                    Box(x, y, 58.0f, 24.0f, 70.0f, 34.0f, 2.0f));
  });
  k.Lay([](float x, float y, Rgb* c) {  // the case, domed
    const float r = std::hypot(x - 56.0f, y - 64.0f) / 48.0f;
    *c = Brass(1.05f - 0.8f * r);
    return Circle(x, y, 64.0f, 74.0f, 44.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {  // the dial
    *c = Mix(Hex(0xFBF6EA), Hex(0xD8D0BC), Smooth(20.0f, 40.0f, std::hypot(x - 58.0f, y - 66.0f)));
    return Circle(x, y, 64.0f, 74.0f, 35.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {  // hour marks
    *c = Hex(0x2A2218);
    float d = 1e9f;
    for (int h = 0; h < 12; ++h) {
      const float a = static_cast<float>(h) * kPi / 6.0f;
      const float inner = h % 3 == 0 ? 24.0f : 27.0f;
      d = std::min(d, Segment(x, y, 64.0f + std::sin(a) * inner, 74.0f - std::cos(a) * inner, 64.0f + std::sin(a) * 31.0f,
                              74.0f - std::cos(a) * 31.0f, h % 3 == 0 ? 1.3f : 0.7f));
    }
    return d;
  });
  k.Lay([](float x, float y, Rgb* c) {  // hands at ten past ten
    *c = Hex(0x1A1410);
    const float hour = Segment(x, y, 64.0f, 74.0f, 64.0f - 15.0f * std::sin(kPi / 3.0f), 74.0f - 15.0f * std::cos(kPi / 3.0f), 1.6f);
    const float minute = Segment(x, y, 64.0f, 74.0f, 64.0f + 24.0f * std::sin(kPi / 3.0f), 74.0f - 24.0f * std::cos(kPi / 3.0f), 1.0f);
    return std::min({hour, minute, Circle(x, y, 64.0f, 74.0f, 2.5f)});
  });
  k.Lay([](float x, float y, Rgb* c) {  // a glint on the glass
    *c = Hex(0xFFFFFF);
    return std::max(Circle(x, y, 64.0f, 74.0f, 30.0f), -Circle(x, y, 70.0f, 80.0f, 30.0f));
  }, 0.35f, 3.0f);
  return k.Image(4);
}

DrawnImage PaintVase(u32 width, u32 height) {
  Canvas k(width, height, 96.0f, 160.0f);
  LayContactShadow(k, 48.0f, 152.0f, 34.0f, 5.0f, 0.5f);
  // The profile: half width by height, a lip, a neck and a full belly on a foot.
  auto half = [](float y) {
    if (y < 14.0f) return 15.0f;
    if (y < 40.0f) return 15.0f - 5.0f * Smooth(14.0f, 40.0f, y);
    if (y < 142.0f) {
      const float t = (y - 40.0f) / 102.0f;
      return 10.0f + 28.0f * std::sin(std::pow(t, 0.8f) * kPi);
    }
    return 20.0f;
  };
  k.Lay([&](float x, float y, Rgb* c) {
    const float h = half(y);
    const float across = (x - 48.0f) / std::max(h, 1.0f);
    const float round = std::sqrt(Clamp01(1.0f - across * across));
    Rgb glaze = Mix(Hex(0x0E2448), Hex(0x2E6AB0), round);
    // A band of gilt and a painted white leaf pattern around the belly.
    const float band = std::abs(y - 96.0f);
    if (band < 3.0f) glaze = Mix(Hex(0x8A6A20), Hex(0xF0CF78), round);
    const float leaf = std::abs(y - 78.0f - 6.0f * std::sin(across * 6.0f));
    glaze = Mix(glaze, Scale(Hex(0xE8EEF6), 0.6f + 0.4f * round), (1.0f - Smooth(1.0f, 2.5f, leaf)) * round);
    // Specular streak on the left.
    glaze = Mix(glaze, Hex(0xFFFFFF), 0.7f * (1.0f - Smooth(0.04f, 0.16f, std::abs(across + 0.45f))) * Smooth(20.0f, 60.0f, y));
    *c = glaze;
    return std::max({std::abs(x - 48.0f) - h, 8.0f - y, y - 150.0f});
  });
  k.Lay([](float x, float y, Rgb* c) {  // the opening
    *c = Hex(0x081224);
    return Ellipse(x, y, 48.0f, 9.0f, 12.0f, 3.5f);
  });
  return k.Image(4);
}

// The door to the hall, set in the wall between the window and the table: a cream architrave
// and a dark oak leaf of four raised panels, lit from the window on the left.
constexpr float kDoorW = 160.0f, kDoorH = 340.0f, kArchitrave = 13.0f;

// The architrave, painted like the window frame; its inner edge catches the light.
void LayArchitrave(Canvas& k) {
  k.Lay([](float x, float y, Rgb* c) {
    const float inside = std::min({x, kDoorW - x, y});
    const float ridge = std::abs(inside - kArchitrave * 0.5f) / (kArchitrave * 0.5f);
    *c = Scale(Hex(0xE9E4D6), 0.98f - 0.22f * ridge - 0.12f * Smooth(0.0f, kDoorW, x));
    return std::max(Box(x, y, -6.0f, -6.0f, kDoorW + 6.0f, kDoorH + 6.0f), -Box(x, y, kArchitrave, kArchitrave, kDoorW - kArchitrave, kDoorH + 8.0f));
  });
}

// A panel raised from the leaf: the bevel is light on its upper and left faces, dark on the
// others.
Rgb RaisedPanel(Rgb leaf, float x, float y, float l, float t, float r, float b) {
  const float inside = std::min({x - l, r - x, y - t, b - y});
  if (inside < 0.0f) return leaf;
  if (inside > 7.0f) return Scale(leaf, 1.08f);
  const float lit = (x - l < 7.0f && x - l <= y - t && x - l <= b - y) || (y - t < 7.0f && y - t <= r - x) ? 1.3f : 0.7f;
  return Scale(leaf, lit);
}

DrawnImage PaintDoor(u32 width, u32 height) {
  Canvas k(width, height, kDoorW, kDoorH);
  k.Lay([](float x, float y, Rgb* c) {
    Rgb leaf = Mix(Scale(Oak(y * 1.4f, x * 4.0f, 131, 0.35f), 0.72f), Hex(0x3A1E10), 0.25f);
    leaf = Scale(leaf, 1.1f - 0.3f * Smooth(20.0f, 150.0f, x));  // the window's light from the left
    for (const auto& [t, b] : {std::pair{34.0f, 176.0f}, std::pair{200.0f, 316.0f}}) {
      leaf = RaisedPanel(leaf, x, y, 30.0f, t, 74.0f, b);
      leaf = RaisedPanel(leaf, x, y, 86.0f, t, 130.0f, b);
    }
    *c = leaf;
    return Box(x, y, kArchitrave, kArchitrave, kDoorW - kArchitrave, kDoorH + 8.0f);
  });
  // The leaf's shadow along the architrave's inner edge.
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0x120A06);
    return std::max(Box(x, y, kArchitrave, kArchitrave, kDoorW - kArchitrave, kDoorH + 8.0f), -Box(x, y, kArchitrave + 3.0f, kArchitrave + 3.0f, kDoorW - kArchitrave, kDoorH + 8.0f));
  }, 0.6f, 2.0f);
  LayArchitrave(k);
  // A brass knob on its rose and, below it, the escutcheon with the keyhole.
  k.Lay([](float x, float y, Rgb* c) {
    *c = Brass(0.3f + 0.7f * Smooth(8.0f, -4.0f, std::hypot(x - 123.0f, y - 186.0f)));
    return std::min(Circle(x, y, 126.0f, 190.0f, 8.0f), Circle(x, y, 126.0f, 190.0f, 11.0f) + 2.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Brass(0.55f + 0.4f * Smooth(226.0f, 210.0f, y));
    return Box(x, y, 120.0f, 208.0f, 132.0f, 232.0f, 4.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0x0A0604);
    return std::min(Circle(x, y, 126.0f, 216.0f, 2.6f), Convex(x, y, {{125.0f, 216.0f}, {127.0f, 216.0f}, {128.5f, 226.0f}, {123.5f, 226.0f}}));
  });
  return k.Image(4);
}

// The same doorway with the leaf swung into the hall: a lit passage with its floor boards
// running away from the room, the leaf seen edge-on against the hinge side.
DrawnImage PaintDoorOpen(u32 width, u32 height) {
  Canvas k(width, height, kDoorW, kDoorH);
  k.Lay([](float x, float y, Rgb* c) {
    const float floorY = 252.0f;
    if (y < floorY) {
      // The hall's far wall, warm lamplight pooling in its middle.
      const float glow = std::exp(-std::pow(std::hypot((x - 86.0f) / 70.0f, (y - 150.0f) / 110.0f), 2.0f));
      *c = Mix(Hex(0x6A4E34), Hex(0xF2D6A0), 0.25f + 0.7f * glow);
      // A picture rail across it.
      if (std::abs(y - 96.0f) < 2.0f) *c = Scale(*c, 0.7f);
    } else {
      const float depth = (y - floorY) / (kDoorH - floorY);
      *c = Scale(Oak(y * 3.0f, (x - 80.0f) / (0.2f + depth) * 0.4f, 57, 0.55f), 0.55f + 0.45f * depth);
      *c = Add(*c, Scale(Hex(0xFFE0A8), 0.25f * (1.0f - depth)));
    }
    return Box(x, y, kArchitrave, kArchitrave, kDoorW - kArchitrave, kDoorH + 8.0f);
  });
  // The jambs' inner faces, in shadow.
  k.Lay([](float x, float y, Rgb* c) {
    *c = Scale(Hex(0xC8C0AC), 0.55f + 0.1f * Smooth(kDoorH, 0.0f, y));
    return std::min(Convex(x, y, {{kDoorW - kArchitrave - 12.0f, kArchitrave + 8.0f}, {kDoorW - kArchitrave, kArchitrave}, {kDoorW - kArchitrave, kDoorH + 8.0f}, {kDoorW - kArchitrave - 12.0f, kDoorH + 8.0f}}),
                    Box(x, y, kArchitrave, kArchitrave, kDoorW - kArchitrave, kArchitrave + 8.0f));
  });
  // The leaf, turned away on its hinges: its far edge is shorter than its near one.
  k.Lay([](float x, float y, Rgb* c) {
    *c = Scale(Oak(y * 1.4f, x * 4.0f, 131, 0.35f), 0.5f - 0.15f * Smooth(kArchitrave, 52.0f, x));
    return Convex(x, y, {{kArchitrave, kArchitrave}, {52.0f, 40.0f}, {52.0f, kDoorH - 16.0f}, {kArchitrave, kDoorH + 8.0f}});
  });
  k.Lay([](float x, float y, Rgb* c) {  // the leaf's edge, and its knob catching the hall's light
    *c = Scale(Hex(0x5A2E1A), 1.2f);
    return std::min(Box(x, y, 50.0f, 40.0f, 55.0f, kDoorH - 16.0f), Circle(x, y, 58.0f, 194.0f, 5.0f));
  });
  LayArchitrave(k);
  return k.Image(4);
}

// The front of the table's drawer: an oak board with a moulded edge and a brass bail pull.
DrawnImage PaintDrawer(u32 width, u32 height) {
  Canvas k(width, height, 192.0f, 32.0f);
  k.Lay([](float x, float y, Rgb* c) {
    const float d = Box(x, y, 2.0f, 1.0f, 190.0f, 31.0f, 2.0f);
    Rgb wood = Scale(Oak(x * 1.2f, y * 6.0f, 203, 0.4f), 0.75f);
    wood = Scale(wood, 1.15f - 0.35f * Smooth(4.0f, 30.0f, y));
    // The moulding just inside the edge: a light upper lip, a dark lower one.
    const float edge = -d;
    if (edge < 3.0f) wood = Scale(wood, y < 16.0f ? 1.25f : 0.6f);
    *c = wood;
    return d;
  });
  k.Lay([](float x, float y, Rgb* c) {  // backplate
    *c = Brass(0.4f + 0.5f * Smooth(18.0f, 8.0f, y));
    return Ellipse(x, y, 96.0f, 12.0f, 22.0f, 5.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {  // the bail, hanging below the plate
    *c = Brass(0.75f - 0.35f * Smooth(16.0f, 26.0f, y));
    return std::max(std::abs(Ellipse(x, y, 96.0f, 13.0f, 17.0f, 11.0f)) - 1.6f, 13.0f - y);
  });
  return k.Image(4);
}

// The drawer pulled out, seen from above: its sides and back board around a dark floor, the
// rear in the shadow of the table top.
DrawnImage PaintDrawerBox(u32 width, u32 height) {
  Canvas k(width, height, 192.0f, 64.0f);
  k.Lay([](float x, float y, Rgb* c) {
    Rgb wood = Oak(y * 3.0f, x * 1.5f, 211, 0.55f);
    const float floorD = Convex(x, y, {{20.0f, 12.0f}, {172.0f, 12.0f}, {180.0f, 64.0f}, {12.0f, 64.0f}});
    if (floorD < 0.0f) wood = Scale(wood, 0.45f);              // the floor of the drawer
    else if (y < 12.0f) wood = Scale(wood, 0.85f);              // the back board's inner face
    else wood = Scale(wood, x < 96.0f ? 0.7f : 1.0f);           // the sides, the right one lit
    *c = Scale(wood, 0.55f + 0.45f * Smooth(0.0f, 40.0f, y));   // the table top's shadow
    return Convex(x, y, {{10.0f, 0.0f}, {182.0f, 0.0f}, {190.0f, 64.0f}, {2.0f, 64.0f}});
  });
  return k.Image(4);
}

// The oil lamp on the table, unlit: a brass foot and stem, a glass font with its oil, the
// burner and a clear chimney.
constexpr float kLampW = 72.0f, kLampH = 160.0f;
// The chimney's half width along its height: a narrow top flaring to a bulb above the burner.
float ChimneyHalf(float y) {
  const float t = Clamp01((y - 16.0f) / 68.0f);
  return 6.0f + 9.0f * std::pow(std::sin(t * kPi * 0.85f), 2.0f);
}

DrawnImage PaintLamp(u32 width, u32 height) {
  Canvas k(width, height, kLampW, kLampH);
  LayContactShadow(k, 36.0f, 153.0f, 26.0f, 4.0f, 0.5f);
  k.Lay([](float x, float y, Rgb* c) {  // foot and stem
    *c = Brass(0.3f + 0.7f * Smooth(16.0f, 0.0f, std::abs(x - 30.0f)));
    return std::min({Ellipse(x, y, 36.0f, 148.0f, 22.0f, 6.0f), Box(x, y, 32.0f, 122.0f, 40.0f, 148.0f, 2.0f),
                     Ellipse(x, y, 36.0f, 124.0f, 10.0f, 4.0f)});
  });
  k.Lay([](float x, float y, Rgb* c) {  // the glass font, amber with oil below its line
    const float across = (x - 36.0f) / 22.0f;
    const float round = std::sqrt(Clamp01(1.0f - across * across));
    *c = y > 104.0f ? Mix(Hex(0x6A3A0C), Hex(0xC8862A), round) : Mix(Hex(0x7A8A7A), Hex(0xD8E4D8), round);
    *c = Mix(*c, Hex(0xFFFFFF), 0.6f * (1.0f - Smooth(0.05f, 0.2f, std::abs(across + 0.5f))));
    return Ellipse(x, y, 36.0f, 106.0f, 22.0f, 15.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {  // collar and burner with its wick knob
    *c = Brass(0.4f + 0.55f * Smooth(14.0f, 2.0f, std::abs(x - 31.0f)));
    return std::min({Box(x, y, 27.0f, 86.0f, 45.0f, 94.0f, 1.5f), Box(x, y, 24.0f, 82.0f, 48.0f, 87.0f, 1.0f),
                     Circle(x, y, 53.0f, 89.0f, 3.5f)});
  });
  k.Lay([](float x, float y, Rgb* c) {  // the wick
    *c = Hex(0x1E140E);
    return Box(x, y, 34.0f, 76.0f, 38.0f, 83.0f, 0.5f);
  });
  k.Lay([](float x, float y, Rgb* c) {  // the chimney, clear glass with a bright streak
    const float half = ChimneyHalf(y);
    const float across = (x - 36.0f) / half;
    *c = Mix(Hex(0xB8C4C8), Hex(0xFFFFFF), 0.8f * (1.0f - Smooth(0.08f, 0.25f, std::abs(across + 0.55f))));
    return std::max({std::abs(x - 36.0f) - half, 16.0f - y, y - 82.0f});
  }, 0.45f);
  return k.Image(4);
}

// The lamp's light: the flame on the wick, the chimney glowing around it and a wide halo,
// centred just above the wick (the lamp's picture puts that at 36, 68). The light's item is 150
// design units wide for 192 here, the lamp's 120 high for its 160.
DrawnImage PaintLampLight(u32 width, u32 height) {
  Canvas k(width, height, 192.0f, 192.0f);
  constexpr float cx = 96.0f, cy = 96.0f, unit = 192.0f / 150.0f * 120.0f / kLampH;  // one lamp unit here
  k.Lay([&](float x, float y, Rgb* c) {
    *c = Hex(0xFFC870);
    return Circle(x, y, cx, cy, 6.0f);
  }, 0.55f, 80.0f);
  k.Lay([&](float x, float y, Rgb* c) {  // the chimney filled with light
    const float ly = 68.0f + (y - cy) / unit, half = ChimneyHalf(ly) * unit;
    *c = Mix(Hex(0xFFE2A0), Hex(0xFFB050), Smooth(0.0f, 1.0f, std::abs(x - cx) / half));
    return std::max({std::abs(x - cx) - half, (16.0f - ly) * unit, (ly - 82.0f) * unit});
  }, 0.55f, 3.0f);
  k.Lay([&](float x, float y, Rgb* c) {  // the flame
    *c = Mix(Hex(0xFFF8D8), Hex(0xFF9A2A), Smooth(0.0f, 1.0f, std::hypot((x - cx) / 6.0f, (y - cy - 2.0f) / 14.0f)));
    const float v = Clamp01((cy + 6.0f - y) / 20.0f);
    return std::max(std::abs(x - cx) - 6.0f * std::sqrt(1.0f - v) * (0.5f + 0.5f * Smooth(0.0f, 0.3f, v)), std::max(cy - 14.0f - y, y - cy - 6.0f));
  }, 1.0f, 1.5f);
  return k.Image(4);
}

// }===================================================================================

// {===================================================================================
// The world's overlays

// The click-abuse penalty: a dark red vignette over a crossed-out hand. The picture covers the
// power-of-two square over the design screen, whose upper three quarters show: the hand sits
// at the centre of that part.
DrawnImage PaintAbuse(u32 width, u32 height) {
  Canvas k(width, height, 512.0f, 512.0f);
  constexpr float cx = 256.0f, cy = 192.0f;
  k.Fill([&](float x, float y) {
    const float r = std::hypot((x - cx) / 256.0f, (y - cy) / 192.0f);
    return Mix(Hex(0xD02018), Hex(0x3A0404), Smooth(0.2f, 1.3f, r));
  });
  k.Shade([&](float x, float y) { return 0.9f + 0.1f * Fbm(x / 40.0f, y / 40.0f, 91, 3); });
  const Rgb hand = Hex(0xF4E6DA);
  k.Lay([&](float x, float y, Rgb* c) {  // the palm
    *c = hand;
    return Box(x, y, cx - 38.0f, cy - 10.0f, cx + 38.0f, cy + 62.0f, 20.0f);
  });
  const float fingers[4][2] = {{-27.0f, 58.0f}, {-9.0f, 70.0f}, {9.0f, 72.0f}, {27.0f, 62.0f}};
  for (const auto& f : fingers) {
    k.Lay([&](float x, float y, Rgb* c) {
      *c = hand;
      return Segment(x, y, cx + f[0], cy, cx + f[0], cy - f[1], 8.5f);
    });
  }
  k.Lay([&](float x, float y, Rgb* c) {  // the thumb
    *c = hand;
    return Segment(x, y, cx - 30.0f, cy + 34.0f, cx - 66.0f, cy + 2.0f, 9.5f);
  });
  k.Lay([&](float x, float y, Rgb* c) {  // the ring
    *c = Hex(0xFF2A1A);
    return std::abs(Circle(x, y, cx, cy + 10.0f, 108.0f)) - 12.0f;
  });
  k.Lay([&](float x, float y, Rgb* c) {  // the bar across
    *c = Hex(0xFF2A1A);
    return Segment(x, y, cx - 76.0f, cy - 66.0f, cx + 76.0f, cy + 86.0f, 12.0f);
  });
  return k.Image(4);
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

// The progress bar's three plates, each the bar's whole size: a dark groove framed in wood
// (back), a warm lamp-oil glow uncovered from the left (fill), and a brass rim with a glint,
// clear inside so the fill shows through (front).
DrawnImage PaintProgressBack(u32 width, u32 height) {
  Canvas k(width, height, 256.0f, 32.0f);
  k.Lay([&](float x, float y, Rgb* c) {
    *c = Scale(Hex(0x4A2E18), 0.85f + 0.2f * Fbm(x / 12.0f, y / 3.0f, 17, 3));
    return Box(x, y, 0.0f, 0.0f, 256.0f, 32.0f, 10.0f);
  });
  k.Lay([&](float x, float y, Rgb* c) {
    *c = Hex(0x140C06);
    return Box(x, y, 8.0f, 8.0f, 248.0f, 24.0f, 6.0f);
  });
  return k.Image(4);
}

DrawnImage PaintProgressFill(u32 width, u32 height) {
  Canvas k(width, height, 256.0f, 32.0f);
  k.Lay([&](float x, float y, Rgb* c) {
    const float across = 1.0f - std::abs(y - 16.0f) / 8.0f;
    *c = Mix(Hex(0xB8561A), Hex(0xFFE08A), Clamp01(across * 0.8f + 0.2f * Noise(x / 9.0f, y / 4.0f, 5)));
    return Box(x, y, 8.0f, 8.0f, 248.0f, 24.0f, 6.0f);
  });
  return k.Image(4);
}

DrawnImage PaintProgressFront(u32 width, u32 height) {
  Canvas k(width, height, 256.0f, 32.0f);
  k.Lay([&](float x, float y, Rgb* c) {
    *c = Brass(0.4f + 0.6f * (1.0f - y / 32.0f));
    return std::abs(Box(x, y, 6.0f, 6.0f, 250.0f, 26.0f, 8.0f)) - 2.0f;
  });
  k.Lay([&](float x, float y, Rgb* c) {
    *c = Hex(0xFFF6D8);
    return Segment(x, y, 24.0f, 11.0f, 80.0f, 11.0f, 1.2f);
  }, 0.6f, 2.0f);
  return k.Image(4);
}

// The buttons of the texts drawn on items, one in each quarter: next (top right), previous
// (top left), previous page (bottom left) and next page (bottom right). A dark disc with light
// chevrons pointing the way; transparent around the discs.
DrawnImage PaintExtraTextButtons(u32 width, u32 height) {
  Canvas k(width, height, 128.0f, 128.0f);
  struct Button {
    float cx, cy, direction;
    int chevrons;
  } buttons[] = {{96, 32, 1, 1}, {32, 32, -1, 1}, {32, 96, -1, 2}, {96, 96, 1, 2}};
  for (const Button& b : buttons) {
    k.Lay([&](float x, float y, Rgb* c) {
      *c = Hex(0x2A1E14);
      return Circle(x, y, b.cx, b.cy, 28.0f);
    }, 0.85f);
    for (int i = 0; i < b.chevrons; ++i) {
      const float tip = b.cx + b.direction * (b.chevrons == 1 ? 8.0f : 4.0f + 12.0f * static_cast<float>(i));
      const float back = tip - b.direction * 14.0f;
      for (float side : {-1.0f, 1.0f}) {
        k.Lay([&](float x, float y, Rgb* c) {
          *c = Hex(0xF2E2C4);
          return Segment(x, y, back, b.cy + side * 14.0f, tip, b.cy, 4.0f);
        });
      }
    }
  }
  return k.Image(4);
}

// A picture of width x height pixels of `channels` bytes, every byte `fill`.
DrawnImage FilledImage(u32 width, u32 height, u32 channels, u8 fill) {
  DrawnImage image;
  image.width = width;
  image.height = height;
  image.channels = channels;
  image.pixels.assign(static_cast<size_t>(width) * height * channels, fill);
  return image;
}

// The flashlight's spot: the darkness around the light goes on over the spot's square and
// clears softly towards its middle, where the scene shows untouched. Black throughout; only
// the alpha changes, so that the square's rim meets the black frame around it without a seam.
DrawnImage PaintFlashlight(u32 width, u32 height) {
  DrawnImage image = FilledImage(width, height, 4, 0);
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(width) * 2.0f - 1.0f;
      const float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(height) * 2.0f - 1.0f;
      image.At(x, y)[3] = static_cast<u8>(std::lround(Smooth(0.35f, 0.95f, std::hypot(dx, dy)) * 255.0f));
    }
  }
  return image;
}

// The transition dissolve's noise: grey value noise of a few octaves, opaque.
DrawnImage PaintTransitionNoise(u32 width, u32 height) {
  DrawnImage image = FilledImage(width, height, 3, 0);
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(width) * 8.0f;
      const float v = static_cast<float>(y) / static_cast<float>(height) * 8.0f;
      const u8 grey = static_cast<u8>(std::lround(Fbm(u, v, 91, 4) * 255.0f));
      u8* p = image.At(x, y);
      p[0] = p[1] = p[2] = grey;
    }
  }
  return image;
}

// The transition dissolve's control: bright in the middle, dark at the rim, opaque, so that an
// item dissolves from its edges inwards.
DrawnImage PaintTransitionControl(u32 width, u32 height) {
  DrawnImage image = FilledImage(width, height, 3, 0);
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(width) * 2.0f - 1.0f;
      const float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(height) * 2.0f - 1.0f;
      const float value = 1.0f - std::min(1.0f, std::hypot(dx, dy) / std::sqrt(2.0f));
      u8* p = image.At(x, y);
      p[0] = p[1] = p[2] = static_cast<u8>(std::lround(value * 255.0f));
    }
  }
  return image;
}

// The cursors' sheet: 4 x 2 cells of 64 design units, two frames of each cursor side by side:
// the arrow (its frame 2 twinkles at the tip), the pointing hand over clickable items (frame 2
// taps), the open hand over draggable items (frame 2 grips) and the target ring over drop
// targets (frame 2 widens). Each shape has a soft shadow down-right and a dark outline, and is
// lit from the top left. Transparent around the shapes. The hot-spots the parameters give:
// the arrow's tip (6, 4), the fingertip (26, 4), the palm's middle (32, 32), the ring's centre
// (32, 30).
namespace cursor {

// Distances in a cell's own units (0..64), from a point of the cell.
using Shape = float (*)(float x, float y, int frame);

float Arrow(float x, float y, int) {
  constexpr float s = 2.2f, tipX = 6.0f, tipY = 4.0f;
  const float u = (x - tipX) / s, v = (y - tipY) / s;
  const float head = Convex(u, v, {{0.0f, 0.0f}, {12.0f, 12.2f}, {0.0f, 17.0f}});
  const float tail = Segment(u, v, 5.0f, 12.6f, 8.0f, 19.0f, 1.8f);
  return std::min(head, tail) * s;
}

float PointingHand(float x, float y, int frame) {
  const float dy = frame ? 2.0f : 0.0f, reach = frame ? 1.5f : 0.0f;
  y -= dy;
  float d = Box(x, y, 18.0f, 30.0f, 46.0f, 54.0f, 8.0f);                    // palm
  d = std::min(d, Segment(x, y, 26.0f, 34.0f, 26.0f, 8.5f + reach, 4.5f));  // index finger
  for (const auto& k : {std::array<float, 3>{32.0f, 33.0f, 3.4f}, {38.0f, 34.0f, 3.3f}, {43.5f, 36.0f, 3.0f}})
    d = std::min(d, Segment(x, y, k[0], k[1], k[0], k[1] + 6.0f, k[2]));  // folded fingers
  d = std::min(d, Segment(x, y, 20.0f, 45.0f, 11.0f, 36.0f, 4.0f));        // thumb
  return d;
}

float OpenHand(float x, float y, int frame) {
  const bool grip = frame != 0;
  float d = Box(x, y, 18.0f, 27.0f, 46.0f, 51.0f, 8.5f);  // palm
  const float tips[4][2] = {{21.5f, 12.0f}, {28.5f, 8.0f}, {35.5f, 9.0f}, {42.5f, 14.0f}};
  for (const auto& f : tips) {
    const float top = grip ? f[1] + 9.0f : f[1];
    d = std::min(d, Segment(x, y, f[0], 30.0f, f[0], top, 3.4f));
  }
  const float thumbX = grip ? 14.0f : 9.0f, thumbY = grip ? 36.0f : 31.0f;
  d = std::min(d, Segment(x, y, 19.0f, 43.0f, thumbX, thumbY, 3.8f));  // thumb
  return d;
}

float Target(float x, float y, int frame) {
  const float r = frame ? 16.0f : 13.0f;
  float d = std::abs(Circle(x, y, 32.0f, 30.0f, r)) - 2.6f;
  d = std::min(d, Circle(x, y, 32.0f, 30.0f, 3.2f));
  for (const auto& t : {std::array<float, 4>{32.0f, 30.0f - r - 8.0f, 32.0f, 30.0f - r + 2.0f},
                        {32.0f, 30.0f + r - 2.0f, 32.0f, 30.0f + r + 8.0f},
                        {32.0f - r - 8.0f, 30.0f, 32.0f - r + 2.0f, 30.0f},
                        {32.0f + r - 2.0f, 30.0f, 32.0f + r + 8.0f, 30.0f}})
    d = std::min(d, Segment(x, y, t[0], t[1], t[2], t[3], 1.8f));
  return d;
}

// The four-pointed glint of the arrow's second frame, near its tip.
float Glint(float x, float y) {
  constexpr float cx = 17.0f, cy = 9.0f;
  return std::min(Segment(x, y, cx - 6.0f, cy, cx + 6.0f, cy, 1.0f), Segment(x, y, cx, cy - 6.0f, cx, cy + 6.0f, 1.0f));
}

struct Kind {
  Shape shape;
  u32 light, dark;  // the body, lit and in shade
};

}  // namespace cursor

DrawnImage PaintCursors(u32 width, u32 height) {
  Canvas k(width, height, 256.0f, 128.0f);
  const cursor::Kind kinds[4] = {{cursor::Arrow, 0xFFFBF0, 0xC9BBA2},
                                 {cursor::PointingHand, 0xFCE6CC, 0xC98F68},
                                 {cursor::OpenHand, 0xFCE6CC, 0xC98F68},
                                 {cursor::Target, 0x8CF08A, 0x2E9A3A}};
  for (int cell = 0; cell < 8; ++cell) {
    const cursor::Kind& kind = kinds[cell / 2 % 2 + (cell / 4) * 2];
    const int frame = cell % 2;
    const float ox = static_cast<float>(cell % 4) * 64.0f, oy = static_cast<float>(cell / 4) * 64.0f;
    auto at = [&](float x, float y) { return kind.shape(x - ox, y - oy, frame); };
    // Nothing of a cell reaches into the next one.
    auto inCell = [&](float x, float y, float d) {
      return std::max(d, Box(x, y, ox + 1.0f, oy + 1.0f, ox + 63.0f, oy + 63.0f));
    };
    k.Lay([&](float x, float y, Rgb* c) {
      *c = Hex(0x000000);
      return inCell(x, y, at(x - 2.0f, y - 2.5f));
    }, 0.4f, 3.0f);
    k.Lay([&](float x, float y, Rgb* c) {
      *c = Hex(0x1E140C);
      return inCell(x, y, at(x, y) - 1.6f);
    });
    k.Lay([&](float x, float y, Rgb* c) {
      const float shade = Clamp01(((x - ox) + (y - oy)) / 96.0f);
      *c = Mix(Hex(kind.light), Hex(kind.dark), shade * shade);
      return at(x, y);
    });
    // A rim of light along the body's upper left edges.
    k.Lay([&](float x, float y, Rgb* c) {
      *c = Hex(0xFFFFFF);
      return std::max(at(x, y), -at(x - 1.2f, y - 1.2f) - 0.4f);
    }, 0.55f);
    if (kind.shape == cursor::Arrow && frame == 1) {
      k.Lay([&](float x, float y, Rgb* c) {
        *c = Hex(0xFFF2B0);
        return cursor::Glint(x - ox, y - oy);
      }, 0.9f, 1.5f);
    }
  }
  return k.Image(4);
}

// The touch feedback's ring: white, so that the tint colours it; a bright ring with a soft
// glow on both sides and a faint fill inside. Only the alpha changes.
DrawnImage PaintTouch(u32 width, u32 height) {
  DrawnImage image = FilledImage(width, height, 4, 255);
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(width) * 2.0f - 1.0f;
      const float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(height) * 2.0f - 1.0f;
      const float r = std::hypot(dx, dy);
      const float ring = std::exp(-std::pow((r - 0.72f) / 0.09f, 2.0f));
      const float glow = 0.35f * std::exp(-std::pow((r - 0.72f) / 0.22f, 2.0f));
      const float fill = 0.12f * (1.0f - Smooth(0.5f, 0.72f, r));
      const float a = Clamp01(ring + glow + fill) * (1.0f - Smooth(0.94f, 1.0f, r));
      image.At(x, y)[3] = static_cast<u8>(std::lround(a * 255.0f));
    }
  }
  return image;
}

// The particle textures (star, pulse, extra): a soft white glow in each quarter, since the
// particles draw either the whole picture or one of its quarters. White throughout; only the
// alpha changes.
DrawnImage PaintSparkles(u32 width, u32 height) {
  DrawnImage image = FilledImage(width, height, 4, 255);
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(width) * 4.0f;
      const float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(height) * 4.0f;
      const float r = std::hypot(dx - (dx < 2.0f ? 1.0f : 3.0f), dy - (dy < 2.0f ? 1.0f : 3.0f));
      image.At(x, y)[3] = static_cast<u8>(std::lround((1.0f - Smooth(0.1f, 0.95f, r)) * 255.0f));
    }
  }
  return image;
}

// }===================================================================================

// {===================================================================================
// Caption banners

struct SetLine {
  GlyphSheet sheet;
  std::vector<GlyphRect> rects;
  float width = 0.0f;   // pixels
  float height = 0.0f;  // pixels
};

bool SetTitle(const Bytes& face, std::string_view title, u8 size, SetLine* line) {
  std::vector<u32> codes;
  for (char c : title) codes.push_back(static_cast<u8>(c));  // Latin-1: bytes widen as they are
  std::vector<u32> unique = codes;
  std::sort(unique.begin(), unique.end());
  unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
  if (unique.size() > 256) return false;
  if (BuildGlyphSheet(face.data(), static_cast<u32>(face.size()), nullptr, unique.data(), static_cast<u32>(unique.size()),
                      size, 0, &line->sheet) < 0)
    return false;
  line->rects.clear();
  line->width = 0.0f;
  for (u32 code : codes) {
    const size_t i = static_cast<size_t>(std::lower_bound(unique.begin(), unique.end(), code) - unique.begin());
    const GlyphRect r = line->sheet.aRects[i];
    if (code != ' ' && r.uRight <= r.uLeft) {
      FreeGlyphSheet(&line->sheet);
      return false;
    }
    line->rects.push_back(r);
    line->width += (r.uRight - r.uLeft) * static_cast<float>(GLYPH_SHEET_WIDTH);
    line->height = std::max(line->height, (r.vBottom - r.vTop) * static_cast<float>(line->sheet.nHeight));
  }
  return true;
}

// Coverage of the sheet at a sheet pixel position, bilinear.
float SheetCoverage(const GlyphSheet& sheet, float sx, float sy) {
  const float fx = std::floor(sx - 0.5f), fy = std::floor(sy - 0.5f);
  const float tx = sx - 0.5f - fx, ty = sy - 0.5f - fy;
  auto at = [&](float x, float y) -> float {
    if (x < 0.0f || y < 0.0f || x >= static_cast<float>(GLYPH_SHEET_WIDTH) || y >= static_cast<float>(sheet.nHeight)) return 0.0f;
    return sheet.pCoverage[static_cast<size_t>(y) * GLYPH_SHEET_WIDTH + static_cast<size_t>(x)] / 255.0f;
  };
  const float a = at(fx, fy), b = at(fx + 1, fy), c = at(fx, fy + 1), d = at(fx + 1, fy + 1);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// {===================================================================================
// The small rooms of the mini-game levels: design space 1024 x 768, y down, the light falling
// from one source each. Drawn as a pixel function for walls and floors, with the furniture laid
// over it.

// Lime-washed plaster, lighter towards the light at (lx, ly).
Rgb Plaster(float x, float y, Rgb base, float lx, float ly, u32 seed) {
  const float grain = Fbm(x * 0.02f, y * 0.02f, seed, 4);
  const float light = std::exp(-std::pow(std::hypot((x - lx) / 520.0f, (y - ly) / 420.0f), 2.0f));
  return Scale(base, (0.55f + 0.6f * light) * (0.9f + 0.2f * grain));
}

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

// }===================================================================================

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

// A round brass button with a dark face; mark(x, y) is the distance to its light sign.
template <class Mark>
DrawnImage PaintRoundButton(u32 width, u32 height, Mark mark) {
  Canvas k(width, height, 64.0f, 64.0f);
  k.Lay([](float x, float y, Rgb* c) {
    *c = Brass(0.35f + 0.5f * Smooth(60.0f, 4.0f, y));
    return Circle(x, y, 32.0f, 32.0f, 30.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Mix(Hex(0x3A2416), Hex(0x5A3A22), Smooth(56.0f, 10.0f, y));
    return Circle(x, y, 32.0f, 32.0f, 24.0f);
  });
  k.Lay([&](float x, float y, Rgb* c) {
    *c = Hex(0xF6E6C0);
    return mark(x, y);
  });
  return k.Image(4);
}

// An arrow pointing the way (direction 1 right, -1 left).
float Arrow(float x, float y, float direction) {
  const float tip = 32.0f + direction * 12.0f, back = 32.0f - direction * 4.0f;
  const float head = std::min(Segment(x, y, back, 20.0f, tip, 32.0f, 3.5f), Segment(x, y, back, 44.0f, tip, 32.0f, 3.5f));
  return std::min(head, Segment(x, y, 32.0f - direction * 13.0f, 32.0f, tip - direction * 2.0f, 32.0f, 3.5f));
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

// A small sea chest with a domed lid, iron bands and a brass lock plate.
DrawnImage PaintChest(u32 width, u32 height) {
  Canvas k(width, height, 160.0f, 120.0f);
  LayContactShadow(k, 80.0f, 112.0f, 76.0f, 8.0f, 0.5f);
  k.Lay([](float x, float y, Rgb* c) {  // the body and the lid
    const float body = Box(x, y, 8.0f, 44.0f, 152.0f, 112.0f, 3.0f);
    const float lid = std::min(Ellipse(x, y, 80.0f, 44.0f, 72.0f, 34.0f), Box(x, y, 8.0f, 30.0f, 152.0f, 48.0f));
    const float d = std::min(body, std::max(lid, y - 48.0f));
    Rgb wood = Oak(x * 1.5f, y * 3.0f, 421, 0.45f);
    wood = Scale(wood, y < 48.0f ? 1.05f + 0.2f * Smooth(40.0f, 12.0f, y) : 0.8f);
    *c = wood;
    return d;
  });
  k.Lay([](float x, float y, Rgb* c) {  // the iron bands
    *c = Mix(Hex(0x2A2A2E), Hex(0x5A5A62), Smooth(110.0f, 20.0f, y));
    const float bands = std::min(std::abs(x - 34.0f), std::abs(x - 126.0f)) - 5.0f;
    const float outline = std::max(Box(x, y, 8.0f, 10.0f, 152.0f, 112.0f), bands);
    return std::min(std::max(outline, 10.0f - y), Box(x, y, 8.0f, 45.0f, 152.0f, 51.0f));
  });
  k.Lay([](float x, float y, Rgb* c) {  // the lock plate and its keyhole
    *c = Brass(0.5f + 0.4f * Smooth(80.0f, 50.0f, y));
    return Box(x, y, 70.0f, 44.0f, 90.0f, 70.0f, 3.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0x140C08);
    return std::min(Circle(x, y, 80.0f, 54.0f, 3.0f), Box(x, y, 79.0f, 54.0f, 81.0f, 63.0f));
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

// An old gold coin with a raised rim and a crowned face.
DrawnImage PaintCoin(u32 width, u32 height) {
  Canvas k(width, height, 64.0f, 64.0f);
  LayContactShadow(k, 33.0f, 58.0f, 24.0f, 4.0f, 0.4f);
  k.Lay([](float x, float y, Rgb* c) {
    *c = Brass(0.4f + 0.55f * Smooth(60.0f, 4.0f, y + x * 0.3f));
    return Circle(x, y, 32.0f, 30.0f, 26.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Brass(0.75f - 0.4f * Smooth(10.0f, 50.0f, y - x * 0.2f));
    return Circle(x, y, 32.0f, 30.0f, 20.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {  // the crown
    *c = Brass(0.2f);
    const float band = Box(x, y, 22.0f, 34.0f, 42.0f, 38.0f);
    const float body = Convex(x, y, {{22.0f, 34.0f}, {24.0f, 27.0f}, {40.0f, 27.0f}, {42.0f, 34.0f}});
    const float jewels = std::min({Circle(x, y, 24.0f, 24.0f, 2.5f), Circle(x, y, 32.0f, 21.0f, 2.5f),
                                   Circle(x, y, 40.0f, 24.0f, 2.5f)});
    return std::min({band, body, jewels});
  }, 0.8f);
  return k.Image(4);
}

// {===================================================================================
// The puzzle rooms' pictures

// The distance to a digit drawn in seven strokes in the box (x0, y0)-(x0 + w, y0 + h).
float Digit(float x, float y, int digit, float x0, float y0, float w, float h) {
  // Strokes: top, upper right, lower right, bottom, lower left, upper left, middle.
  static const u8 kLit[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  const float r = w * 0.12f, x1 = x0 + w, ym = y0 + h * 0.5f, y1 = y0 + h;
  const float strokes[7][4] = {{x0, y0, x1, y0}, {x1, y0, x1, ym}, {x1, ym, x1, y1}, {x0, y1, x1, y1},
                               {x0, ym, x0, y1}, {x0, y0, x0, ym}, {x0, ym, x1, ym}};
  float d = 1e9f;
  for (int i = 0; i < 7; ++i) {
    if (kLit[digit] & (1 << i)) d = std::min(d, Segment(x, y, strokes[i][0], strokes[i][1], strokes[i][2], strokes[i][3], r));
  }
  return d;
}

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

// The obstruction overlay: a grey cloud of dust, dense at its heart, that an object lays over
// an area it hides.
DrawnImage PaintObstruction(u32 width, u32 height) {
  Canvas k(width, height, 128.0f, 128.0f);
  k.Lay([](float x, float y, Rgb* c) {
    *c = Mix(Hex(0x8A8478), Hex(0xCFC8BA), Fbm(x / 18.0f, y / 18.0f, 57, 3));
    return Circle(x, y, 64.0f, 64.0f, 34.0f) + 6.0f * Fbm(x / 9.0f, y / 9.0f, 58, 2);
  }, 1.0f, 24.0f);
  return k.Image(4);
}

// A violet crystal: three faceted columns rising from a shared foot, lit from the top left.
DrawnImage PaintCrystal(u32 width, u32 height) {
  Canvas k(width, height, 96.0f, 128.0f);
  LayContactShadow(k, 48.0f, 118.0f, 34.0f, 6.0f, 0.5f);
  const float columns[3][4] = {{30.0f, 40.0f, 10.0f, 0.75f}, {62.0f, 48.0f, 10.0f, 0.8f}, {46.0f, 14.0f, 13.0f, 1.0f}};
  for (const auto& col : columns) {
    const float cx = col[0], top = col[1], half = col[2], light = col[3];
    k.Lay([&](float x, float y, Rgb* c) {  // the column's two faces, the left one lit
      *c = Scale(x < cx ? Hex(0xB77CF0) : Hex(0x6A34B8), light);
      return Convex(x, y, {{cx, top}, {cx + half, top + 2.0f * half}, {cx + half, 116.0f}, {cx - half, 116.0f},
                           {cx - half, top + 2.0f * half}});
    });
    k.Lay([&](float x, float y, Rgb* c) {  // the glint down the lit face
      *c = Hex(0xF2E6FF);
      return Segment(x, y, cx - 0.45f * half, top + 2.4f * half, cx - 0.45f * half, 104.0f, 1.2f);
    }, 0.7f);
  }
  return k.Image(4);
}

// The click effect's sparkle: frames side by side, square, a four-pointed star that opens and
// then shrinks inside a widening, fading ring.
DrawnImage PaintSparkle(u32 width, u32 height) {
  const u32 frames = std::max<u32>(width / height, 1);
  Canvas k(width, height, 64.0f * static_cast<float>(width) / static_cast<float>(height), 64.0f);
  for (u32 f = 0; f < frames; ++f) {
    const float t = frames > 1 ? static_cast<float>(f) / static_cast<float>(frames - 1) : 0.5f;
    const float cx = 32.0f + 64.0f * static_cast<float>(f), cy = 32.0f;
    const float arm = 8.0f + 22.0f * std::sin(3.14159265f * std::min(t * 1.4f, 1.0f));
    k.Lay([&](float x, float y, Rgb* c) {  // the ring
      *c = Hex(0xFFE9A8);
      return std::abs(Circle(x, y, cx, cy, 8.0f + 20.0f * t)) - 2.5f;
    }, 1.0f - 0.9f * t, 2.0f);
    k.Lay([&](float x, float y, Rgb* c) {  // the glow round the star
      *c = Hex(0xFFD86A);
      return Circle(x, y, cx, cy, 0.5f * arm);
    }, 0.9f, 8.0f);
    k.Lay([&](float x, float y, Rgb* c) {  // the star
      *c = Hex(0xFFFBEA);
      const float u = std::abs(x - cx), v = std::abs(y - cy);
      return std::min(Convex(u, v, {{0.0f, 0.0f}, {arm, 0.0f}, {0.0f, 6.0f}}) - 0.5f,
                      Convex(u, v, {{0.0f, 0.0f}, {6.0f, 0.0f}, {0.0f, arm}}) - 0.5f);
    });
  }
  return k.Image(4);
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

// {===================================================================================
// The machine rooms: the garden maze, the mill's sack wheel and the boiler room's valve

// The garden maze, eleven by nine cells, as mazeroom.0.script draws it row by row: '#' a
// hedge, 'T' the ladybird's start, 'B' the crate, 'S' the stepping plate, 'D' the gate, 'G' the
// fountain the ladybird must reach; any other cell is gravel.
constexpr int kMazeColumns = 11, kMazeRows = 9;
constexpr const char* kMazeLayout[kMazeRows] = {
    "###########",
    "#T....#.#G#",
    "#.##..#.#D#",
    "#..#B.....#",
    "##.#.####.#",
    "#..S...#..#",
    "#.####.#.##",
    "#......#..#",
    "###########"};

// A cell of the maze (outside it: hedge).
char MazeCell(int column, int row) {
  if (column < 0 || row < 0 || column >= kMazeColumns || row >= kMazeRows) return '#';
  return kMazeLayout[row][column];
}

// Leaves: a dark green mass, lit on its upper left, speckled with lighter leaves.
Rgb Hedge(float x, float y, float depth) {
  const float leaves = Fbm(x * 0.18f, y * 0.18f, 311, 3);
  Rgb c = Mix(Hex(0x1C4A1A), Hex(0x4E8A2E), leaves);
  if (Random(static_cast<i32>(x / 3.0f), static_cast<i32>(y / 3.0f), 313) > 0.93f) c = Hex(0x8CC04A);
  return Scale(c, 0.55f + 0.6f * depth);
}

// The board: gravel paths between clipped hedges that throw their shade down and to the right,
// the fountain in its pocket. Design space 52 units a cell.
DrawnImage PaintMazeBoard(u32 width, u32 height) {
  constexpr float kCell = 52.0f;
  Canvas k(width, height, kCell * kMazeColumns, kCell * kMazeRows);
  auto hedge = [](float x, float y) {
    // Distance to the hedge: negative inside a hedge cell, grown a little by leafy bulges.
    const int i = static_cast<int>(std::floor(x / kCell)), j = static_cast<int>(std::floor(y / kCell));
    float d = 1e9f;
    for (int dj = -1; dj <= 1; ++dj) {
      for (int di = -1; di <= 1; ++di) {
        if (MazeCell(i + di, j + dj) != '#') continue;
        const float x0 = static_cast<float>(i + di) * kCell, y0 = static_cast<float>(j + dj) * kCell;
        d = std::min(d, Box(x, y, x0, y0, x0 + kCell, y0 + kCell));
      }
    }
    return d - 5.0f + 6.0f * Fbm(x * 0.12f, y * 0.12f, 317, 2);
  };
  k.Fill([&](float x, float y) {
    // Raked gravel, in the shade where a hedge stands up and to the left.
    Rgb c = Mix(Hex(0xB8A37A), Hex(0xE2D2A8), Fbm(x * 0.5f, y * 0.5f, 307, 2));
    if (Random(static_cast<i32>(x / 2.0f), static_cast<i32>(y / 2.0f), 309) > 0.9f) c = Scale(c, 0.75f);
    const float shade = Smooth(6.0f, -4.0f, hedge(x - 7.0f, y - 9.0f));
    return Scale(c, 1.0f - 0.4f * shade);
  });
  k.Lay([&](float x, float y, Rgb* c) {
    const float d = hedge(x, y);
    // Deeper inside the hedge is its clipped top, lit; its sides fall into shade.
    const float lit = Smooth(0.0f, -14.0f, d) * (0.7f + 0.3f * Smooth(12.0f, -12.0f, hedge(x + 6.0f, y + 6.0f) - d));
    *c = Hedge(x, y, lit);
    return d;
  });
  // The fountain: a round stone basin of clear water with a spout at its heart.
  for (int j = 0; j < kMazeRows; ++j) {
    for (int i = 0; i < kMazeColumns; ++i) {
      if (MazeCell(i, j) != 'G') continue;
      const float cx = (static_cast<float>(i) + 0.5f) * kCell, cy = (static_cast<float>(j) + 0.5f) * kCell;
      LayContactShadow(k, cx + 3.0f, cy + 4.0f, 22.0f, 22.0f, 0.5f);
      k.Lay([=](float x, float y, Rgb* c) {
        *c = Scale(Hex(0xCFC8B8), 0.7f + 0.35f * Smooth(cy + 22.0f, cy - 22.0f, y + x - cx));
        return Circle(x, y, cx, cy, 22.0f);
      });
      k.Lay([=](float x, float y, Rgb* c) {
        const float r = std::hypot(x - cx, y - cy);
        *c = Mix(Hex(0x2A6A9A), Hex(0x9AD8F0), 0.5f + 0.5f * std::sin(r * 0.9f));
        return r - 16.0f;
      });
      k.Lay([=](float x, float y, Rgb* c) {
        *c = Hex(0xF4FBFF);
        return Circle(x, y, cx, cy, 4.0f);
      });
    }
  }
  return k.Image(3);
}

// The ladybird that walks the maze, seen from above, its head up: a red shell with black spots
// and the line between its wing cases.
DrawnImage PaintMazeToken(u32 width, u32 height) {
  Canvas k(width, height, 64.0f, 64.0f);
  LayContactShadow(k, 34.0f, 38.0f, 22.0f, 22.0f, 0.6f);
  for (int side = -1; side <= 1; side += 2) {
    for (int leg = 0; leg < 3; ++leg) {
      const float y = 26.0f + 9.0f * static_cast<float>(leg);
      k.Lay([=](float x, float py, Rgb* c) {
        *c = Hex(0x141414);
        return Segment(x, py, 32.0f, y, 32.0f + side * 25.0f, y + 4.0f * static_cast<float>(leg - 1), 1.6f);
      });
    }
  }
  k.Lay([](float x, float y, Rgb* c) {  // the head
    *c = Hex(0x1A1A1A);
    return Ellipse(x, y, 32.0f, 15.0f, 10.0f, 8.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {  // the shell, lit from the top left
    Rgb shell = Scale(Hex(0xD8241C), 0.6f + 0.6f * Smooth(56.0f, 16.0f, y + 0.5f * (x - 32.0f)));
    const float spots = std::min({Circle(x, y, 24.0f, 30.0f, 4.5f), Circle(x, y, 40.0f, 30.0f, 4.5f),
                                  Circle(x, y, 22.0f, 43.0f, 4.0f), Circle(x, y, 42.0f, 43.0f, 4.0f),
                                  Circle(x, y, 32.0f, 22.0f, 4.0f)});
    if (spots < 0.0f || std::abs(x - 32.0f) < 0.9f) shell = Hex(0x121212);
    *c = shell;
    return Ellipse(x, y, 32.0f, 36.0f, 19.0f, 21.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {  // the shine
    *c = Hex(0xFFFFFF);
    return Ellipse(x, y, 25.0f, 26.0f, 5.0f, 3.0f);
  }, 0.6f);
  return k.Image(4);
}

// The wooden crate the ladybird pushes: planks in a frame, a brace across, seen from above.
DrawnImage PaintMazeCrate(u32 width, u32 height) {
  Canvas k(width, height, 64.0f, 64.0f);
  LayContactShadow(k, 35.0f, 37.0f, 22.0f, 20.0f, 0.6f);
  k.Lay([](float x, float y, Rgb* c) {
    *c = Scale(Oak(x * 3.0f, y, 331, 0.7f), 0.8f + 0.3f * Smooth(60.0f, 4.0f, y));
    const float plank = Fract(y / 13.0f);
    if (plank < 0.08f) *c = Scale(*c, 0.55f);
    return Box(x, y, 5.0f, 5.0f, 59.0f, 59.0f, 3.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {  // the frame and the brace
    *c = Scale(Oak(x, y * 3.0f, 337, 0.3f), 0.85f);
    const float frame = std::abs(Box(x, y, 9.0f, 9.0f, 55.0f, 55.0f)) - 4.0f;
    return std::min(frame, Segment(x, y, 11.0f, 53.0f, 53.0f, 11.0f, 4.0f));
  });
  k.Lay([](float x, float y, Rgb* c) {  // nails at the corners
    *c = Hex(0x2A2A2A);
    return std::min({Circle(x, y, 9.0f, 9.0f, 1.6f), Circle(x, y, 55.0f, 9.0f, 1.6f), Circle(x, y, 9.0f, 55.0f, 1.6f),
                     Circle(x, y, 55.0f, 55.0f, 1.6f)});
  });
  return k.Image(4);
}

// The gate across a path between two hedges, closed (black iron bars with gilded spikes
// between stone posts) or standing open (only its posts and the leaves folded back to them).
DrawnImage PaintMazeGateImage(u32 width, u32 height, bool open) {
  Canvas k(width, height, 64.0f, 64.0f);
  for (float px : {6.0f, 58.0f}) {  // the posts
    k.Lay([=](float x, float y, Rgb* c) {
      *c = Scale(Hex(0xC8C0B0), 0.7f + 0.4f * Smooth(px + 6.0f, px - 6.0f, x));
      return Box(x, y, px - 6.0f, 20.0f, px + 6.0f, 44.0f, 2.0f);
    });
  }
  k.Lay([=](float x, float y, Rgb* c) {
    *c = Hex(0x1E1E22);
    if (open) {  // the two leaves folded back along the hedges
      return std::min(Segment(x, y, 12.0f, 26.0f, 12.0f, 60.0f, 1.8f), Segment(x, y, 52.0f, 26.0f, 52.0f, 60.0f, 1.8f));
    }
    float d = std::min(Segment(x, y, 12.0f, 28.0f, 52.0f, 28.0f, 1.8f),
                       Segment(x, y, 12.0f, 38.0f, 52.0f, 38.0f, 1.8f));
    for (int bar = 0; bar < 7; ++bar) {
      const float bx = 15.0f + 5.7f * static_cast<float>(bar);
      d = std::min(d, Segment(x, y, bx, 22.0f, bx, 42.0f, 1.3f));
    }
    return d;
  });
  if (!open) {
    k.Lay([](float x, float y, Rgb* c) {  // the gilded spikes
      *c = Brass(0.8f);
      float d = 1e9f;
      for (int bar = 0; bar < 7; ++bar) {
        const float bx = 15.0f + 5.7f * static_cast<float>(bar);
        d = std::min(d, Convex(x, y, {{bx - 2.0f, 22.0f}, {bx, 17.0f}, {bx + 2.0f, 22.0f}}));
      }
      return d;
    });
  }
  return k.Image(4);
}
DrawnImage PaintMazeGate(u32 width, u32 height) { return PaintMazeGateImage(width, height, false); }
DrawnImage PaintMazeGateOpen(u32 width, u32 height) { return PaintMazeGateImage(width, height, true); }

// The stepping plate that opens the gate while something stands on it: a square stone with a
// carved leaf, raised; pressed down, it sinks into its shadow and the leaf glows green.
DrawnImage PaintMazePlateImage(u32 width, u32 height, bool pressed) {
  Canvas k(width, height, 64.0f, 64.0f);
  k.Lay([](float x, float y, Rgb* c) {  // the pit
    *c = Hex(0x4A4236);
    return Box(x, y, 6.0f, 6.0f, 58.0f, 58.0f, 4.0f);
  });
  const float lift = pressed ? 0.0f : 3.0f;
  k.Lay([=](float x, float y, Rgb* c) {
    const float lit = Smooth(58.0f, 8.0f, y + 0.5f * (x - 32.0f));
    *c = Scale(Hex(0xB8B0A0), (pressed ? 0.55f : 0.75f) + 0.35f * lit);
    return Box(x, y, 10.0f - lift, 10.0f - lift, 54.0f - lift, 54.0f - lift, 3.0f);
  });
  k.Lay([=](float x, float y, Rgb* c) {  // the leaf
    *c = pressed ? Hex(0x6CF05A) : Hex(0x6A6458);
    const float cx = 32.0f - lift, cy = 32.0f - lift;
    return std::min(std::max(Circle(x, y, cx - 9.0f, cy + 9.0f, 17.0f), Circle(x, y, cx + 9.0f, cy - 9.0f, 17.0f)),
                    Segment(x, y, cx - 12.0f, cy + 12.0f, cx - 3.0f, cy + 3.0f, 1.2f));
  });
  return k.Image(4);
}
DrawnImage PaintMazePlate(u32 width, u32 height) { return PaintMazePlateImage(width, height, false); }
DrawnImage PaintMazePlateDown(u32 width, u32 height) { return PaintMazePlateImage(width, height, true); }

// The arrow buttons beside the maze (the round brass buttons of the popups, an arrow on each)
// and the button that lays the maze out afresh (an arrow curled round).
template <int kDirection>  // 0 up, 1 down, 2 left, 3 right
DrawnImage PaintMazeArrow(u32 width, u32 height) {
  return PaintRoundButton(width, height, [](float x, float y) {
    switch (kDirection) {
      case 0: return Arrow(y, x, -1.0f);
      case 1: return Arrow(y, x, 1.0f);
      case 2: return Arrow(x, y, -1.0f);
      default: return Arrow(x, y, 1.0f);
    }
  });
}

DrawnImage PaintMazeReset(u32 width, u32 height) {
  return PaintRoundButton(width, height, [](float x, float y) {
    const float r = std::hypot(x - 32.0f, y - 32.0f), a = std::atan2(y - 32.0f, x - 32.0f);
    // Three quarters of a ring, from the right round through the bottom to the top.
    const float ring = (a > -kPi * 0.5f && a < 0.0f) ? 1e9f : std::abs(r - 11.0f) - 3.0f;
    return std::min(ring, Convex(x, y, {{32.0f, 13.0f}, {41.0f, 21.0f}, {32.0f, 29.0f}}));
  });
}

// The maze room: a walled garden on a summer's day. Beyond the lawn a red brick wall with
// climbing roses under a clear sky; the lawn mown in stripes, a flagstone edge round the maze.
DrawnImage PaintMazeGarden(u32 width, u32 height) {
  Canvas k(width, height, kRoomW, kRoomH);
  k.Fill([](float x, float y) {
    if (y < 110.0f) return Mix(Hex(0x7AB4E8), Hex(0xD6ECF8), Smooth(0.0f, 110.0f, y));  // the sky
    if (y < 170.0f) {  // the wall: courses of brick
      const float row = (y - 110.0f) / 12.0f;
      const i32 course = static_cast<i32>(std::floor(row));
      const float col = (x + (course & 1) * 14.0f) / 28.0f;
      const float joint = std::min({Fract(row), 1.0f - Fract(row), Fract(col) * 2.0f, (1.0f - Fract(col)) * 2.0f});
      Rgb brick = Scale(Hex(0xA8482E), 0.8f + 0.3f * Random(static_cast<i32>(std::floor(col)), course, 341));
      brick = Mix(Hex(0xCFC4AE), brick, Smooth(0.05f, 0.18f, joint));
      if (y < 118.0f) brick = Hex(0xC8BEA8);  // the coping
      return Scale(brick, 0.85f + 0.15f * Smooth(170.0f, 110.0f, y));
    }
    // The lawn: stripes of the mower, darker towards the wall.
    const float stripe = std::sin((x + (y - 170.0f) * 0.2f) / 1024.0f * kPi * 9.0f) > 0.0f ? 1.0f : 0.88f;
    const Rgb grass = Mix(Hex(0x3E7A26), Hex(0x6AA83A), Fbm(x * 0.08f, y * 0.12f, 343, 3));
    return Scale(grass, stripe * (0.7f + 0.35f * Smooth(170.0f, 768.0f, y)));
  });
  // Roses climbing the wall: green tangles with red blooms.
  for (int bush = 0; bush < 7; ++bush) {
    const float cx = 60.0f + 150.0f * static_cast<float>(bush) + 30.0f * Random(bush, 0, 347);
    k.Lay([=](float x, float y, Rgb* c) {
      const bool bloom = Fbm(x * 0.2f, y * 0.2f, 349 + static_cast<u32>(bush), 2) > 0.62f;
      *c = bloom ? Hex(0xD0283A) : Scale(Hex(0x2E5A22), 0.8f + 0.3f * Fbm(x * 0.3f, y * 0.3f, 353, 2));
      return Ellipse(x, y, cx, 150.0f, 46.0f, 34.0f) + 10.0f * Fbm(x * 0.08f, y * 0.08f, 359, 2);
    });
  }
  // The flagstones round the maze's bed.
  k.Lay([](float x, float y, Rgb* c) {
    const i32 i = static_cast<i32>(std::floor(x / 44.0f)), j = static_cast<i32>(std::floor(y / 30.0f));
    const float seam = std::min({Fract(x / 44.0f), 1.0f - Fract(x / 44.0f), Fract(y / 30.0f), 1.0f - Fract(y / 30.0f)});
    *c = Scale(Hex(0xC4B89C), (0.8f + 0.2f * Random(i, j, 361)) * (0.7f + 0.3f * Smooth(0.0f, 0.08f, seam)));
    return std::max(Box(x, y, 126.0f, 168.0f, 734.0f, 672.0f, 8.0f), -Box(x, y, 144.0f, 186.0f, 716.0f, 654.0f));
  });
  return k.Image(3);
}


// The row of four places left of the wheel (design x of each place's centre), as mill.object
// and boiler.object place their markers; the pieces stand 400 units down.
constexpr float kRowPlaces[4] = {90.0f, 190.0f, 290.0f, 390.0f};

// The mill's floor: the miller's loft, whitewashed plaster between dark oak posts and beams over
// a stone footing, a small window on the right, a board floor dusted with flour; along the left
// wall the bench the sacks stand on, the places numbered 1 to 4 in chalk on its front.
DrawnImage PaintMillRoom(u32 width, u32 height) {
  Canvas k(width, height, kRoomW, kRoomH);
  k.Fill([](float x, float y) {
    constexpr float kFloor = 600.0f;
    if (y > kFloor) {
      const float plank = (x + 0.35f * (y - kFloor)) / 70.0f;
      Rgb c = Oak(y * 4.0f, plank * 70.0f, 401, 0.5f + 0.3f * Random(static_cast<i32>(std::floor(plank)), 0, 403));
      if (Fract(plank) < 0.04f) c = Scale(c, 0.5f);
      c = Mix(c, Hex(0xEDE6D6), 0.25f * Fbm(x * 0.02f, y * 0.05f, 405, 3));  // flour dust
      return Scale(c, 0.6f + 0.4f * Smooth(kFloor, kRoomH, y));
    }
    Rgb c = y > 520.0f ? Scale(Hex(0x8A8272), 0.7f + 0.4f * Fbm(x * 0.05f, y * 0.05f, 407, 3))
                       : Plaster(x, y, Hex(0xEFE8D8), 820.0f, 200.0f, 409);
    // The timber frame: posts, a rail and a brace.
    const float post = std::min({std::abs(x - 40.0f), std::abs(x - 470.0f), std::abs(x - 1000.0f)}) - 18.0f;
    const float rail = std::min(std::abs(y - 60.0f), std::abs(y - 510.0f)) - 14.0f;
    const float brace = Segment(x, y, 488.0f, 500.0f, 700.0f, 74.0f, 12.0f);
    if (std::min({post, rail, brace}) < 0.0f) c = Oak(y, x * 3.0f, 411, 0.2f);
    // The window: daylight and a green hill.
    const float window = Box(x, y, 800.0f, 130.0f, 940.0f, 300.0f, 3.0f);
    if (window < 0.0f) {
      const bool hill = y > 250.0f - 20.0f * std::sin(x * 0.03f);
      c = hill ? Hex(0x7AAE4A) : Mix(Hex(0x9CCCF0), Hex(0xE6F2FA), Smooth(130.0f, 260.0f, y));
      if (std::abs(x - 870.0f) < 4.0f || std::abs(y - 215.0f) < 4.0f) c = Oak(y, x, 413, 0.2f);
    }
    // Light falls in from the window.
    const float light = std::exp(-std::pow(std::hypot((x - 760.0f) / 700.0f, (y - 330.0f) / 500.0f), 2.0f));
    return Scale(c, 0.45f + 0.45f * light);
  });
  // The bench under the row: a thick plank on two trestles.
  for (float leg : {70.0f, 410.0f}) {
    k.Lay([=](float x, float y, Rgb* c) {
      *c = Scale(Oak(y, x * 3.0f, 415, 0.3f), 0.6f);
      return std::min(Segment(x, y, leg - 16.0f, 600.0f, leg, 470.0f, 7.0f),
                      Segment(x, y, leg + 16.0f, 600.0f, leg, 470.0f, 7.0f));
    });
  }
  LayContactShadow(k, 240.0f, 610.0f, 220.0f, 12.0f, 0.5f);
  k.Lay([](float x, float y, Rgb* c) {
    *c = Scale(Oak(x, y * 6.0f, 417, 0.55f), y < 458.0f ? 1.1f : 0.8f);
    return Box(x, y, 24.0f, 452.0f, 456.0f, 496.0f, 2.0f);
  });
  for (int place = 0; place < 4; ++place) {  // the chalk numbers
    const float cx = kRowPlaces[place];
    k.Lay([=](float x, float y, Rgb* c) {
      *c = Hex(0xF4F0E4);
      return Digit(x, y, place + 1, cx - 7.0f, 463.0f, 14.0f, 24.0f) - 0.5f;
    }, 0.9f);
  }
  return k.Image(3);
}

// The sack hoist's wheel, seen face on: an oak rim on four spokes round an iron hub, two pegs on
// each spoke where a sack hangs. Design space 540 x 540, its centre the wheel's.
DrawnImage PaintMillWheel(u32 width, u32 height) {
  Canvas k(width, height, 540.0f, 540.0f);
  constexpr float c0 = 270.0f;
  k.Lay([](float x, float y, Rgb* c) {  // the rim
    const float r = std::hypot(x - c0, y - c0);
    *c = Scale(Oak(std::atan2(y - c0, x - c0) * 300.0f, r * 3.0f, 421, 0.45f),
               0.7f + 0.4f * Smooth(500.0f, 40.0f, x + y));
    return std::abs(r - 252.0f) - 14.0f;
  });
  for (int arm = 0; arm < 4; ++arm) {  // the spokes, each with its two pegs
    const float a = static_cast<float>(arm) * kPi * 0.5f, dx = std::cos(a), dy = std::sin(a);
    k.Lay([=](float x, float y, Rgb* c) {
      *c = Scale(Oak(x * dx + y * dy, (x * dy - y * dx) * 3.0f, 423 + static_cast<u32>(arm), 0.35f), 0.85f);
      return Segment(x, y, c0, c0, c0 + 246.0f * dx, c0 + 246.0f * dy, 13.0f);
    });
    for (float d : {120.0f, 225.0f}) {
      k.Lay([=](float x, float y, Rgb* c) {
        *c = Scale(Hex(0x3A3A3A), 0.8f + 0.5f * Smooth(6.0f, -6.0f, x - (c0 + d * dx) + y - (c0 + d * dy)));
        return Circle(x, y, c0 + d * dx, c0 + d * dy, 8.0f);
      });
    }
  }
  k.Lay([](float x, float y, Rgb* c) {  // the hub
    *c = Scale(Hex(0x4A4A4E), 0.6f + 0.6f * Smooth(c0 + 40.0f, c0 - 40.0f, y + 0.5f * (x - c0)));
    return Circle(x, y, c0, c0, 40.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {  // its bolts
    *c = Hex(0xB8B0A0);
    float d = 1e9f;
    for (int b = 0; b < 6; ++b) {
      const float a = static_cast<float>(b) * kPi / 3.0f;
      d = std::min(d, Circle(x, y, c0 + 26.0f * std::cos(a), c0 + 26.0f * std::sin(a), 4.0f));
    }
    return d;
  });
  return k.Image(4);
}

// The colours of the four pieces of a machine room, by number.
constexpr u32 kPieceColours[4] = {0xC0302A, 0x2E5EB8, 0x2E8A3E, 0xD89A1E};

// A grain sack tied at its neck, the miller's number stencilled on it in its colour.
template <int kNumber>
DrawnImage PaintMillSack(u32 width, u32 height) {
  Canvas k(width, height, 96.0f, 112.0f);
  auto sack = [](float x, float y) {
    return std::min(Ellipse(x, y, 48.0f, 70.0f, 40.0f, 38.0f),
                    Convex(x, y, {{30.0f, 18.0f}, {66.0f, 18.0f}, {82.0f, 62.0f}, {14.0f, 62.0f}}));
  };
  k.Lay([&](float x, float y, Rgb* c) {
    const float weave = 0.9f + 0.1f * (std::sin(x * 1.6f) * std::sin(y * 1.6f));
    *c = Scale(Hex(0xD2BC8E), weave * (0.6f + 0.5f * Smooth(92.0f, 8.0f, x + 0.3f * y)));
    return sack(x, y);
  });
  k.Lay([](float x, float y, Rgb* c) {  // the neck and its cord
    *c = Hex(0x6A4A2A);
    return Box(x, y, 34.0f, 16.0f, 62.0f, 22.0f, 3.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {  // the gathered top
    *c = Hex(0xC2AC7E);
    return Convex(x, y, {{36.0f, 4.0f}, {60.0f, 4.0f}, {58.0f, 16.0f}, {38.0f, 16.0f}});
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(kPieceColours[kNumber - 1]);
    return Digit(x, y, kNumber, 38.0f, 50.0f, 20.0f, 36.0f) - 0.5f;
  }, 0.9f);
  return k.Image(4);
}

// The boiler room: soot-dark brick, a riveted boiler glowing at its fire door on the right,
// pipes along the walls, a concrete floor; along the left wall the header pipe whose four
// sockets take the pipe pieces, each socket ringed in the colour of its piece, its number on a
// tag above it.
DrawnImage PaintBoilerRoom(u32 width, u32 height) {
  Canvas k(width, height, kRoomW, kRoomH);
  k.Fill([](float x, float y) {
    constexpr float kFloor = 610.0f;
    if (y > kFloor) {
      const float concrete = 0.55f + 0.3f * Fbm(x * 0.02f, y * 0.04f, 431, 4);
      return Scale(Hex(0x6A665E), concrete * (0.6f + 0.4f * Smooth(kFloor, kRoomH, y)));
    }
    const float row = y / 24.0f;
    const i32 course = static_cast<i32>(std::floor(row));
    const float col = (x + (course & 1) * 27.0f) / 54.0f;
    const float joint = std::min({Fract(row), 1.0f - Fract(row), Fract(col) * 2.2f, (1.0f - Fract(col)) * 2.2f});
    Rgb c = Scale(Hex(0x8A3A26), 0.7f + 0.35f * Random(static_cast<i32>(std::floor(col)), course, 433));
    c = Mix(Hex(0x3A302A), c, Smooth(0.04f, 0.14f, joint));
    // Soot rising from the boiler; warm light from its fire.
    c = Scale(c, 1.0f - 0.4f * Smooth(300.0f, 0.0f, y));
    const float fire = std::exp(-std::pow(std::hypot((x - 930.0f) / 380.0f, (y - 560.0f) / 300.0f), 2.0f));
    return Add(Scale(c, 0.45f), Scale(Hex(0xFF9040), 0.35f * fire));
  });
  // Pipes along the wall high up, with their flanges.
  for (float py : {70.0f, 120.0f}) {
    k.Lay([=](float x, float y, Rgb* c) {
      *c = Scale(Hex(0x7A7E80), 0.5f + 0.7f * Smooth(py + 12.0f, py - 12.0f, y));
      if (Fract(x / 160.0f) < 0.06f) *c = Scale(*c, 1.15f);
      return std::abs(y - py) - 12.0f;
    });
  }
  // The boiler: a riveted drum on the right, its fire door aglow.
  k.Lay([](float x, float y, Rgb* c) {
    Rgb iron = Scale(Hex(0x3E4448), 0.5f + 0.6f * Smooth(1024.0f, 880.0f, x));
    if (Fract(y / 40.0f) < 0.12f && Fract(x / 20.0f) < 0.3f) iron = Scale(iron, 1.4f);  // rivets
    *c = iron;
    return Box(x, y, 880.0f, 150.0f, 1100.0f, 640.0f, 40.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Mix(Hex(0xFFE070), Hex(0xE04010), Smooth(500.0f, 600.0f, y));
    return Box(x, y, 930.0f, 500.0f, 1010.0f, 600.0f, 6.0f);
  });
  // The header pipe under the row and its four sockets, each ringed in its piece's colour.
  k.Lay([](float x, float y, Rgb* c) {
    *c = Scale(Hex(0x9A9890), 0.5f + 0.7f * Smooth(478.0f, 458.0f, y));
    return Box(x, y, -20.0f, 456.0f, 470.0f, 480.0f, 4.0f);
  });
  for (int place = 0; place < 4; ++place) {
    const float cx = kRowPlaces[place];
    k.Lay([=](float x, float y, Rgb* c) {
      *c = Scale(Hex(kPieceColours[place]), 0.7f + 0.4f * Smooth(cx + 20.0f, cx - 20.0f, x));
      return Box(x, y, cx - 26.0f, 446.0f, cx + 26.0f, 458.0f, 3.0f);
    });
    k.Lay([=](float x, float y, Rgb* c) {  // the tag the number is painted on
      *c = Scale(Hex(kPieceColours[place]), 0.8f);
      return Box(x, y, cx - 16.0f, 292.0f, cx + 16.0f, 330.0f, 4.0f);
    });
    k.Lay([=](float x, float y, Rgb* c) {
      *c = Hex(0xF2EEE0);
      return Digit(x, y, place + 1, cx - 6.0f, 300.0f, 12.0f, 22.0f) - 0.5f;
    });
  }
  return k.Image(3);
}

// The valve's handwheel, seen face on: a red cast-iron rim on four spokes round a brass nut,
// two clamps on each spoke where a pipe piece is held. Design space 540 x 540.
DrawnImage PaintBoilerValve(u32 width, u32 height) {
  Canvas k(width, height, 540.0f, 540.0f);
  constexpr float c0 = 270.0f;
  auto red = [](float x, float y) { return Scale(Hex(0xB02A22), 0.55f + 0.6f * Smooth(520.0f, 20.0f, x + y)); };
  k.Lay([&](float x, float y, Rgb* c) {
    const float r = std::hypot(x - c0, y - c0);
    *c = Scale(red(x, y), 0.9f + 0.2f * std::sin((r - 252.0f) * 0.2f));
    // Knurled grips round the rim.
    if (Fract(std::atan2(y - c0, x - c0) / (2.0f * kPi) * 48.0f) < 0.2f) *c = Scale(*c, 0.75f);
    return std::abs(r - 250.0f) - 16.0f;
  });
  for (int arm = 0; arm < 4; ++arm) {
    const float a = static_cast<float>(arm) * kPi * 0.5f, dx = std::cos(a), dy = std::sin(a);
    k.Lay([&, dx, dy](float x, float y, Rgb* c) {
      *c = red(x, y);
      return Segment(x, y, c0, c0, c0 + 240.0f * dx, c0 + 240.0f * dy, 11.0f);
    });
    for (float d : {120.0f, 225.0f}) {
      k.Lay([=](float x, float y, Rgb* c) {
        *c = Scale(Hex(0x8A8A84), 0.8f + 0.4f * Smooth(8.0f, -8.0f, x - (c0 + d * dx) + y - (c0 + d * dy)));
        return Box(x, y, c0 + d * dx - 16.0f, c0 + d * dy - 16.0f, c0 + d * dx + 16.0f, c0 + d * dy + 16.0f, 4.0f);
      });
    }
  }
  k.Lay([](float x, float y, Rgb* c) {  // the brass nut
    *c = Brass(0.3f + 0.7f * Smooth(c0 + 36.0f, c0 - 36.0f, y + 0.4f * (x - c0)));
    const float a = std::atan2(y - c0, x - c0), r = std::hypot(x - c0, y - c0);
    const float hex = r * std::cos(std::fmod(std::abs(a) + kPi / 6.0f, kPi / 3.0f) - kPi / 6.0f);
    return hex - 38.0f;
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0x3A2A10);
    return Circle(x, y, c0, c0, 10.0f);
  });
  return k.Image(4);
}

// A length of pipe with a flange at each end and a small valve on it, banded in its piece's
// colour and numbered.
template <int kNumber>
DrawnImage PaintBoilerPipe(u32 width, u32 height) {
  Canvas k(width, height, 96.0f, 112.0f);
  auto steel = [](float x) { return Scale(Hex(0x9A9C98), 0.45f + 0.75f * Smooth(78.0f, 30.0f, x)); };
  k.Lay([&](float x, float y, Rgb* c) {  // the pipe
    *c = steel(x);
    return Box(x, y, 30.0f, 8.0f, 66.0f, 104.0f);
  });
  for (float fy : {8.0f, 104.0f}) {  // the flanges
    k.Lay([&, fy](float x, float y, Rgb* c) {
      *c = Scale(steel(x), 0.85f);
      return Box(x, y, 18.0f, fy - 7.0f, 78.0f, fy + 7.0f, 2.0f);
    });
  }
  k.Lay([](float x, float y, Rgb* c) {  // the band of its colour
    *c = Scale(Hex(kPieceColours[kNumber - 1]), 0.6f + 0.6f * Smooth(66.0f, 30.0f, x));
    return Box(x, y, 30.0f, 62.0f, 66.0f, 96.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0xF6F2E6);
    return Digit(x, y, kNumber, 42.0f, 67.0f, 12.0f, 24.0f) - 0.5f;
  });
  k.Lay([](float x, float y, Rgb* c) {  // the valve's little wheel on its stem
    *c = Hex(0x2A2A2A);
    return Segment(x, y, 66.0f, 36.0f, 84.0f, 36.0f, 3.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0xC03028);
    return std::abs(Circle(x, y, 84.0f, 36.0f, 9.0f)) - 2.5f;
  });
  return k.Image(4);
}

// }===================================================================================


// {===================================================================================
// The hall of the second chapter and the end of the game: a two-storey gallery whose doors
// (items of their own) open on every room, and the dark curtain the credits roll over.

constexpr float kHallGallery = 324.0f;  // the gallery's floor: the upper doors stand on it
constexpr float kHallFloor = 684.0f;    // the ground floor: the lower doors stand on it
constexpr float kHallDoorStep = 140.0f, kHallFirstDoor = 92.0f;  // the doors' columns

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
  const float upper = std::exp(-std::pow(std::hypot((x - lampX) / 90.0f, (y - 150.0f) / 150.0f), 2.0f));
  const float lower = std::exp(-std::pow(std::hypot((x - lampX) / 90.0f, (y - 500.0f) / 150.0f), 2.0f));
  c = Scale(c, 0.55f + 0.5f * std::max(upper, lower));
  if (y > kHallGallery + 30.0f && y < kHallFloor) c = Scale(c, 0.75f + 0.25f * Smooth(kHallGallery + 30.0f, 420.0f, y));
  return c;
}

DrawnImage PaintHall(u32 width, u32 height) {
  Canvas k(width, height, kRoomW, kRoomH);
  k.Fill(HallPixel);
  // The gallery's railing: balusters between the upper doors under an oak handrail.
  for (int i = 0; i < 6; ++i) {
    const float gap = kHallFirstDoor + kHallDoorStep * (static_cast<float>(i) + 0.5f);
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
    for (float ly : {150.0f, 500.0f}) {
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

const std::vector<std::string_view>& ScenePictureKinds() {
  static const std::vector<std::string_view> kinds = {"room", "key", "book", "candle", "watch", "vase", "flame",
                                                             "door", "door_open", "drawer", "drawer_box", "lamp", "lamp_light",
                                                             "pantry", "nook", "attic", "cellar", "abuse", "flashlight",
                                                             "extra_text_buttons", "popup_panel", "popup_band",
                                                             "button_next", "button_prev", "button_close", "label",
                                                             "toolbox", "chest", "star", "pulse", "extra", "toolbar",
                                                             "inventory_bar", "check", "score_plate", "coin",
                                                             "switch_picture", "jigsaw_picture", "gems", "sliding_tiles",
                                                             "sliding_tray", "cursors", "touch", "hint_button",
                                                             "hint_glow", "tuto_top_left", "tuto_top", "tuto_top_right",
                                                             "tuto_right", "tuto_bottom_right", "tuto_bottom",
                                                             "tuto_bottom_left", "tuto_left", "tuto_back", "tuto_center",
                                                             "tuto_arrow", "transition_noise", "transition_con_b",
                                                             "obstruction", "crystal", "sparkle", "hanging_light", "warm_glow", "loading",
                                                             "progress_back", "progress_fill", "progress_front", "lightning",
                                                             "btn_left", "btn_body", "btn_right", "dlg_up_left", "dlg_up",
                                                             "dlg_up_right", "dlg_left", "dlg_body", "dlg_right",
                                                             "dlg_bottom_left", "dlg_bottom", "dlg_bottom_right",
                                                             "gutter_water", "menu_plate", "menu_frame",
                                                             "menu_dialog_panel", "credits_window", "language_flags",
                                                             "profile_icons",
                                                             // The hall and the end.
                                                             "hall", "curtain",
                                                             // The machine rooms.
                                                             "maze_garden", "maze_board", "maze_token", "maze_crate",
                                                             "maze_gate", "maze_gate_open", "maze_plate", "maze_plate_down",
                                                             "maze_up", "maze_down", "maze_left", "maze_right", "maze_reset",
                                                             "mill_room", "mill_wheel", "mill_sack_1", "mill_sack_2",
                                                             "mill_sack_3", "mill_sack_4", "boiler_room", "boiler_valve",
                                                             "boiler_pipe_1", "boiler_pipe_2", "boiler_pipe_3",
                                                             "boiler_pipe_4"};
  static const std::vector<std::string_view> all = [] {
    std::vector<std::string_view> list = kinds;
    for (const auto& [name, paint] : RoomPainters()) list.push_back(name);
    return list;
  }();
  return all;
}

u32 FlameFrameCount(u32 width, u32 height) { return height / 2 ? width / (height / 2) : 0; }

bool PaintScenePicture(std::string_view kind, u32 width, u32 height, DrawnImage* out) {
  if (width < kMinSize || height < kMinSize || width > kMaxSize || height > kMaxSize) return false;
  using Painter = DrawnImage (*)(u32, u32);
  static const std::pair<std::string_view, Painter> painters[] = {
      {"room", PaintRoom},     {"key", PaintKey},     {"book", PaintBook},   {"candle", PaintCandle},
      {"watch", PaintWatch},   {"vase", PaintVase},   {"flame", PaintFlame},
      {"door", PaintDoor},     {"door_open", PaintDoorOpen}, {"drawer", PaintDrawer}, {"drawer_box", PaintDrawerBox},
      {"lamp", PaintLamp},     {"lamp_light", PaintLampLight},
      {"pantry", PaintPantry}, {"nook", PaintNook},   {"attic", PaintAttic}, {"cellar", PaintCellar},
      {"abuse", PaintAbuse},   {"flashlight", PaintFlashlight}, {"extra_text_buttons", PaintExtraTextButtons},
      {"popup_panel", PaintPopupPanel}, {"popup_band", PaintPopupBand}, {"button_next", PaintButtonNext},
      {"button_prev", PaintButtonPrev}, {"button_close", PaintButtonClose}, {"label", PaintLabel},
      {"toolbox", PaintToolbox}, {"chest", PaintChest}, {"star", PaintSparkles}, {"pulse", PaintSparkles},
      {"extra", PaintSparkles}, {"toolbar", PaintToolbar}, {"inventory_bar", PaintToolbar},
      {"check", PaintCheckMark},
      {"score_plate", PaintScorePlate}, {"coin", PaintCoin}, {"switch_picture", PaintSwitchPicture},
      {"jigsaw_picture", PaintJigsawPicture}, {"gems", PaintGems}, {"sliding_tiles", PaintSlidingTiles},
      {"sliding_tray", PaintSlidingTray}, {"cursors", PaintCursors}, {"touch", PaintTouch},
      {"hint_button", PaintHintButton}, {"hint_glow", PaintHintGlow}, {"lightning", PaintLightning},
      {"gutter_water", PaintGutterWater},
      {"tuto_top_left", PaintNotePiece<0, 0>}, {"tuto_top", PaintNotePiece<1, 0>}, {"tuto_top_right", PaintNotePiece<2, 0>},
      {"tuto_right", PaintNotePiece<2, 1>}, {"tuto_bottom_right", PaintNotePiece<2, 2>}, {"tuto_bottom", PaintNotePiece<1, 2>},
      {"tuto_bottom_left", PaintNotePiece<0, 2>}, {"tuto_left", PaintNotePiece<0, 1>}, {"tuto_back", PaintNotePiece<1, 1>},
      {"tuto_center", PaintNoteCenter}, {"tuto_arrow", PaintNoteArrow},
      {"transition_noise", PaintTransitionNoise}, {"transition_con_b", PaintTransitionControl},
      {"obstruction", PaintObstruction}, {"crystal", PaintCrystal}, {"sparkle", PaintSparkle},
      {"hanging_light", PaintHangingLight}, {"warm_glow", PaintWarmGlow},
      {"loading", PaintLoading}, {"progress_back", PaintProgressBack}, {"progress_fill", PaintProgressFill},
      {"progress_front", PaintProgressFront},
      {"btn_left", PaintMenuButtonSlice<0>}, {"btn_body", PaintMenuButtonSlice<1>},
      {"btn_right", PaintMenuButtonSlice<2>},
      {"dlg_up_left", PaintMenuDialogSlice<0, 0>}, {"dlg_up", PaintMenuDialogSlice<1, 0>},
      {"dlg_up_right", PaintMenuDialogSlice<2, 0>}, {"dlg_left", PaintMenuDialogSlice<0, 1>},
      {"dlg_body", PaintMenuDialogSlice<1, 1>}, {"dlg_right", PaintMenuDialogSlice<2, 1>},
      {"dlg_bottom_left", PaintMenuDialogSlice<0, 2>}, {"dlg_bottom", PaintMenuDialogSlice<1, 2>},
      {"dlg_bottom_right", PaintMenuDialogSlice<2, 2>},
      {"menu_plate", PaintMenuPlate}, {"menu_frame", PaintMenuFrame}, {"menu_dialog_panel", PaintMenuDialogPanel},
      {"credits_window", PaintCreditsWindow}, {"language_flags", PaintLanguageFlags},
      {"profile_icons", PaintProfileIcons},
      // The hall and the end.
      {"hall", PaintHall}, {"curtain", PaintCurtain},
      // The machine rooms: the garden maze, the mill and the boiler room.
      {"maze_garden", PaintMazeGarden}, {"maze_board", PaintMazeBoard}, {"maze_token", PaintMazeToken},
      {"maze_crate", PaintMazeCrate}, {"maze_gate", PaintMazeGate}, {"maze_gate_open", PaintMazeGateOpen},
      {"maze_plate", PaintMazePlate}, {"maze_plate_down", PaintMazePlateDown}, {"maze_up", PaintMazeArrow<0>},
      {"maze_down", PaintMazeArrow<1>}, {"maze_left", PaintMazeArrow<2>}, {"maze_right", PaintMazeArrow<3>},
      {"maze_reset", PaintMazeReset}, {"mill_room", PaintMillRoom}, {"mill_wheel", PaintMillWheel},
      {"mill_sack_1", PaintMillSack<1>}, {"mill_sack_2", PaintMillSack<2>}, {"mill_sack_3", PaintMillSack<3>},
      {"mill_sack_4", PaintMillSack<4>}, {"boiler_room", PaintBoilerRoom}, {"boiler_valve", PaintBoilerValve},
      {"boiler_pipe_1", PaintBoilerPipe<1>}, {"boiler_pipe_2", PaintBoilerPipe<2>},
      {"boiler_pipe_3", PaintBoilerPipe<3>}, {"boiler_pipe_4", PaintBoilerPipe<4>},
  };
  for (const auto& [name, paint] : painters) {
    if (name != kind) continue;
    if (kind == "flame" && FlameFrameCount(width, height) == 0) return false;
    *out = paint(width, height);
    return true;
  }
  for (const auto& [name, paint] : RoomPainters()) {
    if (name != kind) continue;
    *out = paint(width, height);
    return true;
  }
  return false;
}

bool PaintCaption(const Bytes& face, std::string_view title, u32 width, u32 height, DrawnImage* out, std::string* error) {
  if (width < kMinSize || height < kMinSize || width > kMaxSize || height > kMaxSize) {
    *error = "sizes are 8 to 4096";
    return false;
  }
  if (title.empty()) {
    *error = "the title is empty";
    return false;
  }
  // Set once at a trial size, then again at the size that fits the ribbon's writing space.
  const float room = static_cast<float>(width) * 0.78f, tall = static_cast<float>(height) * 0.5f;
  SetLine line;
  u8 size = static_cast<u8>(std::clamp(tall, 6.0f, 200.0f));
  if (!SetTitle(face, title, size, &line)) {
    *error = "the face is refused or cannot set every character of the title";
    return false;
  }
  if (line.width > room) {
    const float fitted = static_cast<float>(size) * room / line.width;
    FreeGlyphSheet(&line.sheet);
    size = static_cast<u8>(std::clamp(fitted, 6.0f, 200.0f));
    line = SetLine{};
    if (!SetTitle(face, title, size, &line)) {
      *error = "the face is refused at the fitted size";
      return false;
    }
  }
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  Canvas k(width, height, w, h);
  // A parchment ribbon with notched ends, gently waving.
  auto ribbon = [&](float x, float y) {
    const float wave = 0.04f * h * std::sin(x / w * 2.0f * kPi);
    const float body = Box(x, y - wave, 0.03f * w, 0.16f * h, 0.97f * w, 0.84f * h, 0.05f * h);
    const float notch = std::min(Convex(x, y - wave, {{0.0f, 0.5f * h - 1.0f}, {0.07f * w, 0.2f * h}, {0.07f * w, 0.8f * h}}),
                                 Convex(x, y - wave, {{w, 0.5f * h + 1.0f}, {0.93f * w, 0.8f * h}, {0.93f * w, 0.2f * h}}));
    return std::max(body, -notch);
  };
  k.Lay([&](float x, float y, Rgb* c) {
    *c = Hex(0x140C06);
    return ribbon(x - 3.0f, y - 4.0f);
  }, 0.4f, 6.0f);
  k.Lay([&](float x, float y, Rgb* c) {
    const float d = ribbon(x, y);
    Rgb paper = Scale(Hex(0xF0E2BE), 0.88f + 0.14f * Fbm(x * 0.04f, y * 0.04f, 51, 4));
    paper = Mix(paper, Hex(0x9C7440), 0.5f * Smooth(-0.08f * h, 0.0f, d));  // burnt edge
    const float rule = std::abs(d + 0.09f * h);
    paper = Mix(paper, Hex(0x8A5A28), 0.7f * (1.0f - Smooth(0.5f, 1.5f, rule)));
    *c = paper;
    return d;
  });
  // The title, centred, in dark ink.
  const float left = (w - line.width) * 0.5f, top = (h - line.height) * 0.5f;
  float pen = left;
  for (const GlyphRect& r : line.rects) {
    const float gw = (r.uRight - r.uLeft) * static_cast<float>(GLYPH_SHEET_WIDTH);
    const float sx0 = r.uLeft * static_cast<float>(GLYPH_SHEET_WIDTH), sy0 = r.vTop * static_cast<float>(line.sheet.nHeight);
    const float x0 = pen;
    k.Lay([&](float x, float y, Rgb* c) {
      *c = Hex(0x3A2210);
      if (x < x0 || x >= x0 + gw || y < top || y >= top + line.height) return 1.0f;
      const float cover = SheetCoverage(line.sheet, sx0 + (x - x0), sy0 + (y - top));
      return 0.5f - cover;  // coverage 1 gives -0.5: fully laid
    });
    pen += gw;
  }
  FreeGlyphSheet(&line.sheet);
  *out = k.Image(4);
  return true;
}

namespace {
// The title, centred at (cx, cy) in ink, set at a size that fits `room` pixels across.
bool LayTitle(Canvas& k, const Bytes& face, std::string_view title, float size, float room, float cx, float cy,
              Rgb ink, float alpha = 1.0f) {
  SetLine line;
  u8 points = static_cast<u8>(std::clamp(size, 6.0f, 200.0f));
  if (!SetTitle(face, title, points, &line)) return false;
  if (line.width > room) {
    const float wide = line.width;
    FreeGlyphSheet(&line.sheet);
    line = SetLine{};
    points = static_cast<u8>(std::clamp(size * room / wide, 6.0f, 200.0f));
    if (!SetTitle(face, title, points, &line)) return false;
  }
  const float top = cy - line.height * 0.5f;
  float pen = cx - line.width * 0.5f;
  for (const GlyphRect& r : line.rects) {
    const float gw = (r.uRight - r.uLeft) * static_cast<float>(GLYPH_SHEET_WIDTH);
    const float sx0 = r.uLeft * static_cast<float>(GLYPH_SHEET_WIDTH), sy0 = r.vTop * static_cast<float>(line.sheet.nHeight);
    const float x0 = pen;
    k.Lay([&](float x, float y, Rgb* c) {
      *c = ink;
      if (x < x0 || x >= x0 + gw || y < top || y >= top + line.height) return 1.0f;
      return 0.5f - SheetCoverage(line.sheet, sx0 + (x - x0), sy0 + (y - top));
    }, alpha);
    pen += gw;
  }
  FreeGlyphSheet(&line.sheet);
  return true;
}

// The title screen: the study's house at dusk, seen across its garden, its study window lit;
// the sky glows where the sun has set behind the hills, the first stars are out, and the
// game's name stands in brass letters across the sky. Design space w x h, y down.
bool PaintTitleScreen(Canvas& k, const Bytes& face, std::string_view title, float w, float h) {
  const float horizon = 0.64f * h;
  const float sunX = 0.36f * w;
  k.Fill([&](float x, float y) {
    // The sky: indigo above, violet, then the afterglow over the hills.
    const float t = Clamp01(y / horizon);
    Rgb sky = Mix(Hex(0x141838), Hex(0x4A3868), Smooth(0.0f, 0.65f, t));
    sky = Mix(sky, Hex(0xE0884A), Smooth(0.55f, 1.0f, t));
    const float glow = std::exp(-std::hypot((x - sunX) / (0.5f * w), (y - horizon) / (0.22f * h)));
    sky = Add(sky, Scale(Hex(0xFFB060), 0.45f * glow));
    // The first stars, high up.
    const i32 cx = static_cast<i32>(x / 12.0f), cy = static_cast<i32>(y / 12.0f);
    if (Random(cx, cy, 83) > 0.985f && y < 0.45f * h) {
      const float sx = (static_cast<float>(cx) + 0.2f + 0.6f * Random(cx, cy, 89)) * 12.0f;
      const float sy = (static_cast<float>(cy) + 0.2f + 0.6f * Random(cx, cy, 97)) * 12.0f;
      const float twinkle = std::exp(-std::hypot(x - sx, y - sy) * 1.4f);
      sky = Add(sky, Scale(Hex(0xFFF4D8), twinkle * (1.0f - t) * (0.5f + 0.5f * Random(cx, cy, 101))));
    }
    // The hills: a dark ridge along the horizon, the far one bluer.
    const float far = horizon - 0.02f * h - 0.12f * h * Fbm(x * 0.006f, 1.0f, 19, 3);
    const float near = horizon + 0.04f * h - 0.1f * h * Fbm(x * 0.004f + 7.0f, 2.0f, 23, 3);
    if (y > far) sky = Mix(Hex(0x3A3258), Hex(0x2A2440), Smooth(far, far + 0.08f * h, y));
    if (y > near) {
      // The garden: dark grass, lit a little by the afterglow on its crest.
      const Rgb grass = Mix(Hex(0x2A3422), Hex(0x10160E), Smooth(near, h, y));
      sky = Scale(grass, 0.85f + 0.3f * Fbm(x * 0.03f, y * 0.06f, 29, 3));
    }
    // A vignette closes the picture's corners.
    const float r = std::hypot((x - 0.5f * w) / (0.7f * w), (y - 0.5f * h) / (0.7f * h));
    return Scale(sky, 1.0f - 0.45f * Smooth(0.55f, 1.2f, r));
  });
  // The house: a two-storey stone house with a steep roof and a chimney, at the right.
  const float hx0 = 0.58f * w, hx1 = 0.9f * w, top = 0.44f * h, base = 0.8f * h;
  const float apex = 0.25f * h, mid = 0.5f * (hx0 + hx1);
  k.Lay([&](float x, float y, Rgb* c) {  // the lit window's light on the grass
    *c = Hex(0xFFB850);
    return Ellipse(x, y, hx0 + 0.07f * w, base + 0.05f * h, 0.12f * w, 0.035f * h);
  }, 0.35f, 0.06f * w);
  k.Lay([&](float x, float y, Rgb* c) {  // the chimney
    *c = Scale(Hex(0x3A3040), 0.9f);
    return Box(x, y, hx1 - 0.09f * w, apex + 0.02f * h, hx1 - 0.05f * w, top, 1.0f);
  });
  k.Lay([&](float x, float y, Rgb* c) {  // its smoke, drifting off to the left
    *c = Hex(0x8A7C9A);
    const float s = (apex + 0.02f * h - y) / (0.2f * h);
    const float drift = hx1 - 0.07f * w - s * 0.08f * w + 0.01f * w * std::sin(s * 7.0f);
    return y > apex + 0.02f * h || s > 1.0f ? 1e6f : Circle(x, y, drift, y, (0.012f * w + s * 0.02f * w) * (1.0f - s));
  }, 0.25f, 0.02f * w);
  k.Lay([&](float x, float y, Rgb* c) {  // the walls, their right side lit by the afterglow
    *c = Mix(Hex(0x2C2838), Hex(0x4A3E50), Smooth(hx0, hx1, x));
    *c = Scale(*c, 0.9f + 0.15f * Fbm(x * 0.05f, y * 0.08f, 37, 3));
    return Box(x, y, hx0, top, hx1, base);
  });
  k.Lay([&](float x, float y, Rgb* c) {  // the roof
    *c = Mix(Hex(0x1C1824), Hex(0x2E2636), Smooth(apex, top, y));
    return Convex(x, y, {{mid, apex}, {hx1 + 0.02f * w, top + 0.005f * h}, {hx0 - 0.02f * w, top + 0.005f * h}});
  });
  // The windows: the study's below at the left, brightly lit; a dimmer one above it; the others
  // dark. Each has its cross of glazing bars.
  struct Pane {
    float x, y, lit;
  };
  const Pane panes[] = {{hx0 + 0.07f * w, 0.62f * h, 1.0f}, {hx0 + 0.07f * w, 0.5f * h, 0.55f},
                        {hx1 - 0.08f * w, 0.5f * h, 0.0f}, {hx1 - 0.08f * w, 0.62f * h, 0.2f}};
  for (const Pane& p : panes) {
    const float hw = 0.03f * w, hh = 0.045f * h;
    k.Lay([&](float x, float y, Rgb* c) {  // the glow round a lit window
      *c = Hex(0xFFC060);
      return Box(x, y, p.x - hw, p.y - hh, p.x + hw, p.y + hh);
    }, 0.5f * p.lit, 0.05f * w);
    k.Lay([&](float x, float y, Rgb* c) {
      const Rgb lamp = Mix(Hex(0xFFD888), Hex(0xF09838), Smooth(p.y - hh, p.y + hh, y));
      *c = Mix(Hex(0x161420), lamp, p.lit);
      const float bars = std::min(std::abs(x - p.x), std::abs(y - p.y));
      if (bars < 0.003f * w) *c = Hex(0x1A1410);
      return Box(x, y, p.x - hw, p.y - hh, p.x + hw, p.y + hh);
    });
  }
  k.Lay([&](float x, float y, Rgb* c) {  // the door, a line of light under it
    *c = y > base - 0.006f * h ? Hex(0xE8A050) : Hex(0x241A18);
    return Box(x, y, mid - 0.025f * w, base - 0.11f * h, mid + 0.025f * w, base, 0.01f * w);
  });
  // The old tree at the left, bare against the sky: a trunk that forks, each branch forking
  // again, thinner each time.
  struct Limb {
    float x0, y0, x1, y1, r;
  };
  std::vector<Limb> limbs = {{0.07f * w, h, 0.09f * w, 0.64f * h, 0.016f * w}};
  for (size_t at = 0; at < limbs.size() && limbs.size() < 63; ++at) {
    const Limb l = limbs[at];
    if (l.r < 0.004f * w) continue;
    const float dx = l.x1 - l.x0, dy = l.y1 - l.y0, len = std::hypot(dx, dy);
    const float angle = std::atan2(dy, dx);
    for (const float turn : {-0.45f, 0.5f}) {
      const float a = angle + turn + 0.2f * (Random(static_cast<i32>(at), turn > 0 ? 1 : 0, 113) - 0.5f);
      const float grow = len * (0.42f + 0.12f * Random(static_cast<i32>(at), turn > 0 ? 3 : 2, 127));
      limbs.push_back({l.x1, l.y1, l.x1 + grow * std::cos(a), l.y1 + grow * std::sin(a), l.r * 0.62f});
    }
  }
  k.Lay([&](float x, float y, Rgb* c) {
    *c = Hex(0x0E0C14);
    float d = 1e6f;
    for (const Limb& l : limbs) d = std::min(d, Segment(x, y, l.x0, l.y0, l.x1, l.y1, l.r));
    return d;
  });
  // The name: a dark shadow, then brass letters lit from above.
  const float size = 0.2f * h, room = 0.7f * w, cx = 0.5f * w, cy = 0.15f * h;
  if (!LayTitle(k, face, title, size, room, cx + 0.004f * w, cy + 0.008f * h, Hex(0x08060C), 0.7f)) return false;
  return LayTitle(k, face, title, size, room, cx, cy, Brass(0.9f));
}

// A word of the main screen: cream letters with a dark shadow on transparent ground, centred.
bool PaintMenuWord(Canvas& k, const Bytes& face, std::string_view title, float w, float h) {
  const float size = 0.62f * h, room = 0.9f * w;
  if (!LayTitle(k, face, title, size, room, 0.5f * w + 1.5f, 0.5f * h + 2.0f, Hex(0x140C06), 0.75f)) return false;
  return LayTitle(k, face, title, size, room, 0.5f * w, 0.5f * h, Hex(0xF6E6C0));
}

// The plate a puzzle room offers to pass its puzzle by: a small walnut plate in a brass rim with
// the word in cream letters.
bool PaintSkipPlate(Canvas& k, const Bytes& face, std::string_view title, float w, float h) {
  k.Lay([&](float x, float y, Rgb* c) {
    *c = Mix(Hex(0x5A3418), Hex(0x2A160A), Clamp01(y / h));
    return Box(x, y, 0.04f * h, 0.06f * h, w - 0.04f * h, h - 0.06f * h, 0.3f * h);
  });
  k.Lay([&](float x, float y, Rgb* c) {
    *c = Brass(0.4f + 0.6f * (1.0f - y / h));
    return std::abs(Box(x, y, 0.08f * h, 0.1f * h, w - 0.08f * h, h - 0.1f * h, 0.26f * h)) - 0.035f * h;
  });
  return PaintMenuWord(k, face, title, w, h);
}

// The credits that roll at the game's end, on transparent ground over the curtain: one line of
// the credits text per row ('\n' between them); a line "Heading|words" shows its heading in
// small brass letters over its words in cream, an empty line leaves a gap. The first line is
// the title, set larger.
bool PaintCreditsRoll(Canvas& k, const Bytes& face, std::string_view text, float w, float h) {
  std::vector<std::string_view> lines;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  const float row = 0.045f * h;
  float y = 0.12f * h;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line.empty()) {
      y += 0.6f * row;
      continue;
    }
    const size_t bar = line.find('|');
    if (i == 0) {
      if (!LayTitle(k, face, line, 1.4f * row, 0.8f * w, 0.5f * w, y, Brass(0.95f))) return false;
      y += 1.6f * row;
    } else if (bar == std::string_view::npos) {
      if (!LayTitle(k, face, line, row, 0.8f * w, 0.5f * w, y, Hex(0xF6E6C0))) return false;
      y += 1.2f * row;
    } else {
      if (!LayTitle(k, face, line.substr(0, bar), 0.7f * row, 0.8f * w, 0.5f * w, y, Brass(0.8f))) return false;
      y += 0.9f * row;
      if (!LayTitle(k, face, line.substr(bar + 1), row, 0.85f * w, 0.5f * w, y, Hex(0xF6E6C0))) return false;
      y += 1.2f * row;
    }
    if (y > h) return false;  // more credits than the picture holds
  }
  return true;
}
}  // namespace

bool PaintCard(const Bytes& face, std::string_view kind, std::string_view title, u32 width, u32 height,
               DrawnImage* out, std::string* error) {
  if (width < kMinSize || height < kMinSize || width > kMaxSize || height > kMaxSize) {
    *error = "sizes are 8 to 4096";
    return false;
  }
  if (title.empty()) {
    *error = "the title is empty";
    return false;
  }
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  Canvas k(width, height, w, h);
  bool set = false;
  if (kind == "title_card") {
    // The game's title in brass letters on deep green cloth, inside a brass frame, with a
    // magnifying glass over the lower corner.
    k.Fill([&](float x, float y) {
      const float r = std::hypot((x - 0.5f * w) / (0.6f * w), (y - 0.45f * h) / (0.6f * h));
      return Mix(Scale(Hex(0x1E4A32), 0.9f + 0.12f * Fbm(x * 0.02f, y * 0.02f, 61, 4)), Hex(0x081610),
                 Smooth(0.3f, 1.2f, r));
    });
    k.Lay([&](float x, float y, Rgb* c) {
      *c = Brass(0.35f + 0.65f * (1.0f - y / h));
      return std::abs(Box(x, y, 0.05f * w, 0.07f * h, 0.95f * w, 0.93f * h, 0.02f * w)) - 0.008f * w;
    });
    const float gx = 0.74f * w, gy = 0.68f * h, gr = 0.09f * h;
    k.Lay([&](float x, float y, Rgb* c) {  // the handle
      *c = Hex(0x3A2210);
      return Segment(x, y, gx + 0.7f * gr, gy + 0.7f * gr, gx + 1.9f * gr, gy + 1.9f * gr, 0.16f * gr);
    });
    k.Lay([&](float x, float y, Rgb* c) {  // the lens
      *c = Mix(Hex(0xCFE8F0), Hex(0x6F9FB0), Clamp01((y - gy + gr) / (2.0f * gr)));
      return Circle(x, y, gx, gy, gr);
    }, 0.45f);
    k.Lay([&](float x, float y, Rgb* c) {  // its rim
      *c = Brass(0.8f);
      return std::abs(Circle(x, y, gx, gy, gr)) - 0.1f * gr;
    });
    set = LayTitle(k, face, title, 0.16f * h, 0.7f * w, 0.5f * w, 0.4f * h, Brass(0.95f));
  } else if (kind == "title_screen") {
    set = PaintTitleScreen(k, face, title, w, h);
  } else if (kind == "menu_word") {
    set = PaintMenuWord(k, face, title, w, h);
  } else if (kind == "skip_plate") {
    set = PaintSkipPlate(k, face, title, w, h);
  } else if (kind == "credits_roll") {
    set = PaintCreditsRoll(k, face, title, w, h);
  } else if (kind == "studio_card") {
    // The studio's name in warm light letters under a lit oil lamp, on black.
    k.Fill([&](float x, float y) {
      const float glow = std::exp(-std::hypot(x - 0.5f * w, y - 0.36f * h) / (0.18f * h));
      return Add(Hex(0x050302), Scale(Hex(0xFFB050), 0.5f * glow));
    });
    const float cx = 0.5f * w, base = 0.5f * h;
    k.Lay([&](float x, float y, Rgb* c) {  // the lamp's body
      *c = Brass(0.3f + 0.5f * (1.0f - std::abs(x - cx) / (0.07f * h)));
      return Ellipse(x, y, cx, base - 0.03f * h, 0.07f * h, 0.035f * h);
    });
    k.Lay([&](float x, float y, Rgb* c) {  // the chimney
      *c = Hex(0xFFE7B0);
      return Box(x, y, cx - 0.025f * h, base - 0.2f * h, cx + 0.025f * h, base - 0.05f * h, 0.012f * h);
    }, 0.55f);
    k.Lay([&](float x, float y, Rgb* c) {  // the flame
      *c = Hex(0xFFF4C8);
      return Ellipse(x, y, cx, base - 0.11f * h, 0.012f * h, 0.035f * h);
    });
    set = LayTitle(k, face, title, 0.08f * h, 0.8f * w, 0.5f * w, 0.7f * h, Hex(0xF6E6C0));
  } else {
    *error = std::string(kind) + ": no such card";
    return false;
  }
  if (!set) {
    *error = "the face is refused or cannot set every character of the title";
    return false;
  }
  // A word lies over the buttons: it keeps its transparent ground.
  *out = k.Image(kind == "menu_word" || kind == "skip_plate" || kind == "credits_roll" ? 4 : 3);
  return true;
}

void PaintIntroPixel(u32 frame, u32 frames, u32 width, u32 height, u32 x, u32 y, u8* rgb) {
  // The study's candle in the dark: lit at the start, its flame flickering as the light swells,
  // then the room fading out. Design space 1024 x 768.
  const float fx = (static_cast<float>(x) + 0.5f) * 1024.0f / static_cast<float>(width);
  const float fy = (static_cast<float>(y) + 0.5f) * 768.0f / static_cast<float>(height);
  const float t = frames > 1 ? static_cast<float>(frame) / static_cast<float>(frames - 1) : 1.0f;
  const float light = Smooth(0.0f, 0.35f, t) * (1.0f - Smooth(0.8f, 1.0f, t));
  const float flicker = 1.0f + 0.08f * std::sin(static_cast<float>(frame) * 1.7f) + 0.05f * std::sin(static_cast<float>(frame) * 4.3f);
  const float cx = 512.0f, cy = 420.0f;
  const float glow = std::exp(-std::hypot(fx - cx, fy - cy) / (220.0f * flicker));
  Rgb c = Scale(Hex(0xFFA040), 0.9f * glow * light);
  // The candle: a cream stick under the flame.
  if (std::abs(fx - cx) < 18.0f && fy > cy + 30.0f && fy < cy + 190.0f) c = Scale(Hex(0xF0E2BE), 0.25f + 0.7f * light);
  // The flame: a teardrop that sways.
  const float sway = 4.0f * std::sin(static_cast<float>(frame) * 0.9f);
  const float fl = Ellipse(fx, fy, cx + sway, cy, 11.0f * flicker, 30.0f * flicker);
  if (fl < 0.0f && light > 0.02f) c = Mix(Hex(0xFFF6D0), Hex(0xFF9A30), Clamp01((fy - cy + 30.0f) / 60.0f));
  rgb[0] = static_cast<u8>(std::lround(Clamp01(c.r) * 255.0f));
  rgb[1] = static_cast<u8>(std::lround(Clamp01(c.g) * 255.0f));
  rgb[2] = static_cast<u8>(std::lround(Clamp01(c.b) * 255.0f));
}
