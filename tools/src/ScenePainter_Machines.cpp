// The machine rooms painted by code: the garden maze with its board and pieces, the mill with
// its sack wheel, and the boiler room with its valve and pipes.
#include "ScenePainters.h"

#include <algorithm>
#include <cmath>

#include "ScenePaintKit.h"

using namespace scene_paint;

namespace {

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

}  // namespace

const PainterTable& MachinePainters() {
  static const PainterTable table = {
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
  return table;
}
