// The hall's puzzle rooms painted by code: the carpenter's workshop with its ship picture cut
// into pieces, and the clock room with the dial whose face is cut into rings.
#include "ScenePainters.h"

#include <string>

#include "ScenePaintKit.h"

using namespace scene_paint;

namespace {

// {===================================================================================
// The workshop: a wall of pine boards, a tool rack, a workbench; the frame hangs on the wall
// and the ship picture is cut into 4 x 3 square pieces. The sizes below are those of
// sample/raw/workshop.object and workshop.quads.

constexpr float kShipW = 480.0f, kShipH = 360.0f;  // the picture, design units
constexpr int kShipColumns = 4;  // and three rows
constexpr float kPieceSize = kShipW / kShipColumns;  // 120, square: a turned piece fits its place
constexpr float kFrameBorder = 20.0f;                // the frame's moulding around the picture

// A tall ship under sail off a cliff with its lighthouse, on the picture's own units (480 x 360).
Rgb ShipScene(float x, float y) {
  constexpr float kHorizon = 232.0f;
  Rgb c = Mix(Hex(0x1A4582), Hex(0xD8E8F2), Smooth(-40.0f, kHorizon, y));
  // The sun high on the right and its glow.
  const float sun = std::hypot(x - 395.0f, y - 64.0f);
  c = Mix(c, Hex(0xFFF1C0), 0.4f * std::exp(-sun * sun / 3000.0f));
  if (sun < 24.0f) c = Hex(0xFFF4C8);
  // Fair-weather clouds in two rows: flat grey bases, white heaps thinning upwards, so that
  // every piece of sky shows which way is up.
  for (const float base : {58.0f, 148.0f}) {
    const float bottom = base + 8.0f * Noise(x * 0.02f, base, 52);
    const float heap = Fbm(x * 0.014f, (y - base) * 0.035f, 51 + static_cast<u32>(base), 4);
    const float cloud = Smooth(0.58f, 0.68f, heap + 0.2f * Smooth(bottom - 50.0f, bottom - 6.0f, y)) *
                        Smooth(bottom + 1.0f, bottom - 2.0f, y) * Smooth(bottom - 70.0f, bottom - 40.0f, y);
    c = Mix(c, Mix(Hex(0xFFFFFF), Hex(0xB4C0CE), Smooth(bottom - 24.0f, bottom, y)), cloud * 0.9f);
  }
  if (y > kHorizon) {
    const float deep = Smooth(kHorizon, kShipH, y);
    c = Mix(Hex(0x3C80AE), Hex(0x123456), deep);
    const float wave = std::sin(x * 0.09f + y * 0.6f + 3.0f * Noise(x * 0.03f, y * 0.08f, 7));
    c = Scale(c, 1.0f + 0.14f * wave * (0.4f + deep));
    // The sun's glitter on the water below it.
    if (std::abs(x - 395.0f) < 30.0f - 0.15f * (y - kHorizon) && wave > 0.4f) c = Mix(c, Hex(0xFFF4C8), 0.5f);
  }
  // The cliff on the left: layered rock under a grass cap, its foot in the surf.
  constexpr float kCliffFoot = 252.0f;
  const float cliffTop = 150.0f + 0.004f * x * x + 6.0f * Noise(x * 0.1f, 0.0f, 3);
  const float face = 126.0f + 0.25f * std::max(0.0f, y - 200.0f) + 8.0f * Noise(0.0f, y * 0.08f, 4);
  if (x < face && y > cliffTop && y < kCliffFoot) {
    const float strata = 0.5f + 0.5f * std::sin(y * 0.5f + 5.0f * Noise(x * 0.04f, y * 0.04f, 6));
    c = Scale(Mix(Hex(0x5A5248), Hex(0xA89880), 0.3f + 0.45f * strata), 0.75f + 0.35f * Smooth(face, 0.0f, x));
    if (y < cliffTop + 8.0f) c = Mix(Hex(0x4E7A34), Hex(0x6E9A44), Noise(x * 0.3f, y * 0.3f, 8));
  }
  if (x < face + 6.0f && std::abs(y - kCliffFoot) < 4.0f) {
    c = Mix(c, Hex(0xF2F6F8), 0.75f * Smooth(0.3f, 0.7f, Noise(x * 0.12f, y * 0.4f, 9)));
  }
  if (Box(x, y, 48.0f, 88.0f, 70.0f, 168.0f) < 0.0f) c = std::fmod(y - 88.0f, 22.0f) < 11.0f ? Hex(0xF2EEE6) : Hex(0xC03A32);
  if (Box(x, y, 45.0f, 72.0f, 73.0f, 88.0f) < 0.0f) c = Hex(0xFFE38A);
  if (Convex(x, y, {{42.0f, 72.0f}, {59.0f, 56.0f}, {76.0f, 72.0f}}) < 0.0f) c = Hex(0x2A2428);
  // The ship: wake, hull with its gold stripe, three masts of sails and red pennants.
  if (Ellipse(x, y, 258.0f, 285.0f, 112.0f, 5.0f) < 0.0f && Noise(x * 0.15f, y * 0.3f, 10) > 0.4f) {
    c = Mix(c, Hex(0xEEF4F6), 0.6f);
  }
  if (Convex(x, y, {{140.0f, 246.0f}, {372.0f, 240.0f}, {340.0f, 284.0f}, {170.0f, 284.0f}}) < 0.0f) {
    c = std::abs(y - 256.0f) < 3.0f ? Hex(0xE0B040) : Scale(Hex(0x4A2A18), 0.8f + 0.4f * Smooth(284.0f, 246.0f, y));
  }
  if (Segment(x, y, 372.0f, 240.0f, 430.0f, 214.0f, 1.6f) < 0.0f) c = Hex(0x3A2414);  // the bowsprit
  for (const float mast : {200.0f, 258.0f, 316.0f}) {
    const float top = mast == 258.0f ? 52.0f : 76.0f;
    if (Segment(x, y, mast, top, mast, 244.0f, 2.0f) < 0.0f) c = Hex(0x3A2414);
    for (int s = 0; s < 3; ++s) {
      const float t = top + 14.0f + 52.0f * static_cast<float>(s), half = 20.0f + 5.0f * static_cast<float>(s);
      const float bulge = 5.0f * std::sin(Clamp01((y - t) / 44.0f) * kPi);
      if (Box(x, y, mast - half - bulge, t, mast + half + bulge, t + 44.0f, 3.0f) < 0.0f) {
        c = Scale(Hex(0xF4EAD4), 0.82f + 0.25f * Smooth(mast + half, mast - half, x));
      }
    }
    if (Convex(x, y, {{mast, top - 2.0f}, {mast + 24.0f, top + 4.0f}, {mast, top + 10.0f}}) < 0.0f) c = Hex(0xC8302C);
  }
  // Gulls.
  for (const auto& [gx, gy] : {std::pair{150.0f, 80.0f}, {176.0f, 64.0f}, {340.0f, 130.0f}, {440.0f, 104.0f}}) {
    if (std::min(Segment(x, y, gx - 9.0f, gy - 4.0f, gx, gy, 1.2f), Segment(x, y, gx, gy, gx + 9.0f, gy - 4.0f, 1.2f)) < 0.0f) {
      c = Hex(0x2A2A34);
    }
  }
  return c;
}

// Piece N (1 to 12, row by row from the top left) of the ship picture, with a thin dark edge
// so that the pieces read as pieces wherever they lie.
template <int N>
DrawnImage PaintShipPiece(u32 width, u32 height) {
  const float x0 = static_cast<float>((N - 1) % kShipColumns) * kPieceSize;
  const float y0 = static_cast<float>((N - 1) / kShipColumns) * kPieceSize;
  Canvas k(width, height, kPieceSize, kPieceSize);
  k.Fill([&](float x, float y) {
    const float edge = std::min({x, y, kPieceSize - x, kPieceSize - y});
    return Scale(ShipScene(x0 + x, y0 + y), 0.55f + 0.45f * Smooth(0.0f, 2.5f, edge));
  });
  return k.Image(3);
}

// The whole ship picture, shown in the frame once the pieces are all home (or the puzzle passed).
DrawnImage PaintShipPicture(u32 width, u32 height) {
  Canvas k(width, height, kShipW, kShipH);
  k.Fill(ShipScene);
  return k.Image(3);
}

// The frame on the wall: a gilt moulding around linen that carries a pencil sketch of the ship,
// where the pieces go.
DrawnImage PaintWorkshopFrame(u32 width, u32 height) {
  const float w = kShipW + 2.0f * kFrameBorder, h = kShipH + 2.0f * kFrameBorder;
  Canvas k(width, height, w, h);
  k.Fill([&](float x, float y) {
    const float px = x - kFrameBorder, py = y - kFrameBorder;
    if (px >= 0.0f && py >= 0.0f && px < kShipW && py < kShipH) {
      const Rgb scene = ShipScene(px, py);
      const float grey = 0.3f * scene.r + 0.55f * scene.g + 0.15f * scene.b;
      const Rgb linen = Scale(Hex(0xE8DEC8), 0.92f + 0.08f * Noise(px * 0.5f, py * 0.5f, 13));
      return Mix(linen, Scale(Hex(0x7A6E60), grey), 0.35f);
    }
    // The moulding: light on its top and left, shaded on its bottom and right.
    const float edge = std::min({x, y, w - x, h - y});
    const float lit = (x < w - y * (w / h) ? 1.0f : 0.0f) * 0.5f + 0.5f * Smooth(kFrameBorder, 0.0f, edge);
    return Mix(Hex(0x7A5418), Hex(0xE8C46A), Clamp01(lit * (0.6f + 0.4f * std::sin(edge * 0.6f))));
  });
  return k.Image(3);
}

// Pine boards on the wall, their seams every 64 units.
Rgb PineWall(float x, float y) {
  const float board = std::floor(x / 64.0f);
  Rgb c = Oak(y, x, 200u + static_cast<u32>(board), 0.75f + 0.25f * Random(static_cast<i32>(board), 0, 9));
  c = Mix(c, Hex(0xC89A62), 0.35f);
  const float seam = std::min(Fract(x / 64.0f), 1.0f - Fract(x / 64.0f)) * 64.0f;
  c = Scale(c, 0.55f + 0.45f * Smooth(0.0f, 3.0f, seam));
  // The lamp's light falls on the middle of the wall.
  const float light = std::exp(-std::pow(std::hypot((x - 440.0f) / 560.0f, (y - 260.0f) / 420.0f), 2.0f));
  return Scale(c, 0.45f + 0.65f * light);
}

DrawnImage PaintWorkshop(u32 width, u32 height) {
  constexpr float kBenchTop = 596.0f, kBenchFront = 628.0f;
  Canvas k(width, height, kRoomW, kRoomH);
  k.Fill([](float x, float y) {
    if (y > 700.0f) return Scale(Oak(x, y * 3.0f, 301, 0.3f), 0.45f);  // the floor under the bench
    return PineWall(x, y);
  });
  // The tool rack over the door: a board with a saw, a hammer, a square and three chisels.
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0x1A120C);
    return Box(x, y, 736.0f, 88.0f, 1012.0f, 318.0f, 4.0f);
  }, 0.45f, 14.0f);
  k.Lay([](float x, float y, Rgb* c) {
    *c = Scale(Oak(x, y * 2.0f, 88, 0.2f), 0.8f);
    return Box(x, y, 730.0f, 80.0f, 1004.0f, 308.0f, 3.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {  // the saw's blade, then its handle
    *c = Mix(Hex(0x8A929A), Hex(0xDCE2E6), Smooth(250.0f, 120.0f, y));
    const float teeth = 3.0f * std::abs(Fract(y / 8.0f) - 0.5f);
    return std::max(Convex(x, y, {{770.0f, 120.0f}, {800.0f, 120.0f}, {800.0f, 280.0f}, {770.0f, 240.0f}}), -(x - 770.0f - teeth));
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0x7A3A1E);
    return Box(x, y, 764.0f, 96.0f, 806.0f, 126.0f, 8.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {  // the hammer
    *c = Hex(0xB07A44);
    return Segment(x, y, 856.0f, 130.0f, 856.0f, 270.0f, 5.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Mix(Hex(0x3A3E44), Hex(0x9AA2AA), Smooth(112.0f, 100.0f, y));
    return Box(x, y, 832.0f, 104.0f, 882.0f, 128.0f, 3.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {  // the square: steel blade in a rosewood stock
    *c = Hex(0xC6CCD2);
    return Box(x, y, 910.0f, 110.0f, 918.0f, 240.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0x5A2A1A);
    return Box(x, y, 904.0f, 104.0f, 970.0f, 122.0f, 2.0f);
  });
  for (int i = 0; i < 3; ++i) {
    const float cx = 950.0f + 18.0f * static_cast<float>(i);
    k.Lay([=](float x, float y, Rgb* c) {
      *c = y < 200.0f ? Hex(0xA0602E) : Hex(0xB8C0C6);
      return Box(x, y, cx - 4.0f, 150.0f, cx + 4.0f, 260.0f - 14.0f * static_cast<float>(i), 2.0f);
    });
  }
  // Two clamps hung on the left of the wall.
  for (int i = 0; i < 2; ++i) {
    const float cx = 60.0f + 56.0f * static_cast<float>(i);
    k.Lay([=](float x, float y, Rgb* c) {
      *c = Hex(0x2A4E8A);
      return std::min({Box(x, y, cx - 22.0f, 200.0f, cx + 22.0f, 212.0f, 3.0f),
                       Box(x, y, cx - 22.0f, 200.0f, cx - 12.0f, 300.0f, 3.0f)});
    });
    k.Lay([=](float x, float y, Rgb* c) {
      *c = Hex(0xB8BEC4);
      return Segment(x, y, cx + 14.0f, 206.0f, cx + 14.0f, 320.0f, 2.5f);
    });
  }
  // The workbench along the bottom: its shadow, its legs, its thick top with a vice.
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0x140C06);
    return Box(x, y, -40.0f, kBenchTop - 20.0f, 860.0f, kBenchTop + 12.0f);
  }, 0.5f, 24.0f);
  for (const float leg : {60.0f, 780.0f}) {
    k.Lay([=](float x, float y, Rgb* c) {
      *c = Scale(Oak(y, x * 3.0f, 61, 0.4f), 0.55f);
      return Box(x, y, leg - 24.0f, kBenchFront, leg + 24.0f, 780.0f);
    });
  }
  k.Lay([](float x, float y, Rgb* c) {
    *c = Scale(Oak(x, y * 4.0f, 62, 0.55f), y < kBenchFront ? 1.05f : 0.7f);
    return Box(x, y, -20.0f, kBenchTop, 850.0f, kBenchFront + 30.0f, 3.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Mix(Hex(0x2C2C30), Hex(0x6A6E74), Smooth(kBenchFront + 44.0f, kBenchFront, y));
    return Box(x, y, 640.0f, kBenchFront - 6.0f, 740.0f, kBenchFront + 44.0f, 4.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0xB8BEC4);
    return Segment(x, y, 690.0f, kBenchFront + 44.0f, 690.0f, kBenchFront + 86.0f, 4.0f);
  });
  // Shavings curled on the bench top.
  for (int i = 0; i < 7; ++i) {
    const float cx = 120.0f + 88.0f * static_cast<float>(i) + 30.0f * Random(i, 1, 3);
    const float cy = kBenchTop + 10.0f + 10.0f * Random(i, 2, 3);
    k.Lay([=](float x, float y, Rgb* c) {
      *c = Hex(0xF0D49A);
      return std::abs(Ellipse(x, y, cx, cy, 14.0f, 6.0f)) - 1.6f;
    });
  }
  return k.Image(3);
}

// }===================================================================================

// {===================================================================================
// The clock room: ashlar walls, beams, a great gear behind the dial and a round window. The
// dial's face is cut into four rings, each painted as its own picture: ring k covers the square
// of its own size centred on the dial and shows the face between its edge and the next ring's
// (sample/raw/clockroom.0.script gives the same sizes, percent of the dial item).

constexpr float kDial = 560.0f;  // the dial item, design units
constexpr float kRingPercent[4] = {88.0f, 66.0f, 44.0f, 22.0f};
float RingRadius(int ring) { return kDial * kRingPercent[ring] * 0.005f; }

// The Roman numeral's strokes in a box centred on (0, 0), `h` high, y down: the distance to it.
float Numeral(float x, float y, int hour, float h) {
  static const char* const kNames[12] = {"I", "II", "III", "IIII", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
  const std::string name = kNames[hour - 1];
  const float letterW = h * 0.5f, gap = h * 0.14f, r = h * 0.06f;
  float total = 0.0f;
  for (char ch : name) total += (ch == 'I' ? h * 0.12f : letterW) + gap;
  total -= gap;
  float left = -total * 0.5f, d = 1e9f;
  const float top = -h * 0.5f, bottom = h * 0.5f;
  for (char ch : name) {
    const float w = ch == 'I' ? h * 0.12f : letterW, cx = left + w * 0.5f;
    if (ch == 'I') d = std::min(d, Segment(x, y, cx, top, cx, bottom, r));
    if (ch == 'V') d = std::min({d, Segment(x, y, left, top, cx, bottom, r), Segment(x, y, cx, bottom, left + w, top, r)});
    if (ch == 'X') d = std::min({d, Segment(x, y, left, top, left + w, bottom, r), Segment(x, y, left, bottom, left + w, top, r)});
    left += w + gap;
  }
  // The bars along the top and the bottom of the numeral, as on an old clock.
  d = std::min({d, Segment(x, y, -total * 0.5f - r, top, total * 0.5f + r, top, r * 0.7f),
                Segment(x, y, -total * 0.5f - r, bottom, total * 0.5f + r, bottom, r * 0.7f)});
  return d;
}

// The clock's face at (x, y) from its centre, y down: an enamel chapter ring of Roman numerals,
// and inside it a town under a dusk sky with its own clock tower in the middle.
Rgb DialFace(float x, float y) {
  const float r = std::hypot(x, y), outer = RingRadius(0), chapter = RingRadius(1);
  if (r > chapter) {
    Rgb c = Scale(Hex(0xF2E8CC), 0.86f + 0.14f * Smooth(outer, chapter, r));
    // Minute ticks, longer at the hours.
    const float a = std::atan2(x, -y), minute = a / (2.0f * kPi) * 60.0f;
    const float off = std::abs(minute - std::round(minute)) * (2.0f * kPi * r / 60.0f);
    const bool hour = static_cast<int>(std::lround(minute + 60.0f)) % 5 == 0;
    if (r > outer - (hour ? 20.0f : 12.0f) && r < outer - 6.0f && off < (hour ? 2.2f : 1.1f)) c = Hex(0x1A1410);
    // The numeral of the nearest hour, upright towards the rim.
    const int h = (static_cast<int>(std::lround(a / (2.0f * kPi) * 12.0f)) + 12) % 12;
    const float t = static_cast<float>(h) * kPi / 6.0f, ux = std::sin(t), uy = -std::cos(t);
    const float mid = (outer - 22.0f + chapter) * 0.5f;
    const float dx = x - ux * mid, dy = y - uy * mid;
    const float lx = dx * -uy + dy * ux, ly = -(dx * ux + dy * uy);
    if (Numeral(lx, ly, h == 0 ? 12 : h, 30.0f) < 0.0f) c = Hex(0x1A1410);
    return c;
  }
  constexpr float kHorizon = 34.0f;
  Rgb c = Mix(Hex(0x1E2A5A), Hex(0xF0A860), Smooth(-chapter, kHorizon, y));
  // Stars in the upper sky, the evening star bright, and the setting sun.
  if (y < -40.0f && Random(static_cast<i32>(x / 4.0f), static_cast<i32>(y / 4.0f), 17) > 0.985f) c = Hex(0xF4F0D8);
  if (Circle(x, y, -96.0f, -112.0f, 4.0f) < 0.0f) c = Hex(0xFFFCE8);
  const float sun = std::hypot(x - 70.0f, y - kHorizon);
  c = Mix(c, Hex(0xFFD88A), 0.6f * std::exp(-sun * sun / 1600.0f));
  if (sun < 22.0f) c = Hex(0xFFE6A0);
  // The hills and the town's roofs along the horizon, the tower rising in the middle.
  const float hills = kHorizon + 10.0f * std::sin(x * 0.03f + 1.0f);
  if (y > hills) c = Mix(Hex(0x4E6A3A), Hex(0x22361E), Smooth(hills, chapter, y));
  const float house = std::floor((x + 200.0f) / 26.0f);
  const float roof = kHorizon - 14.0f - 16.0f * Random(static_cast<i32>(house), 0, 23) +
                     std::abs(Fract((x + 200.0f) / 26.0f) - 0.5f) * 18.0f;
  if (y > roof && y < kHorizon + 24.0f && std::abs(x) < 150.0f) {
    c = Scale(Hex(0x3A2A30), 0.8f + 0.3f * Random(static_cast<i32>(house), 1, 23));
    if (Box(Fract((x + 200.0f) / 26.0f) * 26.0f, y, 9.0f, roof + 10.0f, 16.0f, roof + 17.0f) < 0.0f) c = Hex(0xFFD070);
  }
  if (Box(x, y, -13.0f, -62.0f, 13.0f, kHorizon + 24.0f) < 0.0f) c = Hex(0x4A3A40);
  if (Convex(x, y, {{-17.0f, -62.0f}, {0.0f, -104.0f}, {17.0f, -62.0f}}) < 0.0f) c = Hex(0x2E2430);
  if (Circle(x, y, 0.0f, -40.0f, 8.0f) < 0.0f) {
    c = Hex(0xF2E8CC);
    if (Segment(x, y, 0.0f, -40.0f, 0.0f, -46.0f, 1.0f) < 0.0f || Segment(x, y, 0.0f, -40.0f, 4.0f, -40.0f, 1.0f) < 0.0f) {
      c = Hex(0x1A1410);
    }
  }
  return c;
}

// Ring N (1 outermost to 4 the middle disc) of the face, on transparent ground: the face
// between the ring's edge and a little inside the next ring's, a brass bead along its edge.
template <int N>
DrawnImage PaintClockRing(u32 width, u32 height) {
  const float radius = RingRadius(N - 1), inner = N < 4 ? RingRadius(N) - 4.0f : 0.0f;
  Canvas k(width, height, 2.0f * radius, 2.0f * radius);
  k.Lay([=](float x, float y, Rgb* c) {
    const float dx = x - radius, dy = y - radius, r = std::hypot(dx, dy);
    *c = r > radius - 4.0f ? Brass(0.4f + 0.6f * Smooth(radius, -radius, dx + dy)) : DialFace(dx, dy);
    return std::max(r - radius, inner - r);
  });
  return k.Image(4);
}

// The dial item: the whole face upright in a riveted brass bezel. The rings turn over the face
// and cover it; once they stand upright the level stops drawing them and the face stays.
DrawnImage PaintClockDial(u32 width, u32 height) {
  const float half = kDial * 0.5f;
  Canvas k(width, height, kDial, kDial);
  k.Lay([=](float x, float y, Rgb* c) {
    const float dx = x - half, dy = y - half, r = std::hypot(dx, dy);
    const float ring = (r - RingRadius(0)) / (half - RingRadius(0));
    if (ring < 0.0f) {
      // The rings' brass beads, as the rings draw them.
      bool bead = false;
      for (int i = 0; i < 4; ++i) bead = bead || (r > RingRadius(i) - 4.0f && r <= RingRadius(i));
      *c = bead ? Brass(0.4f + 0.6f * Smooth(half, -half, dx + dy)) : DialFace(dx, dy);
    } else {
      *c = Brass(0.25f + 0.5f * std::sin(Clamp01(ring) * kPi) + 0.25f * Smooth(half, -half, dx + dy));
    }
    return r - half;
  });
  for (int i = 0; i < 12; ++i) {
    const float t = static_cast<float>(i) * kPi / 6.0f + kPi / 12.0f, mid = (half + RingRadius(0)) * 0.5f;
    const float cx = half + std::sin(t) * mid, cy = half - std::cos(t) * mid;
    k.Lay([=](float x, float y, Rgb* c) {
      *c = Brass(0.2f + 0.8f * Smooth(4.0f, -4.0f, (x - cx) + (y - cy)));
      return Circle(x, y, cx, cy, 4.5f);
    });
  }
  return k.Image(4);
}

// Ashlar: courses of dressed stone 48 high, the joints staggered.
Rgb Ashlar(float x, float y) {
  const float course = std::floor(y / 48.0f);
  const float shifted = x + (static_cast<i32>(course) & 1 ? 48.0f : 0.0f);
  const float block = std::floor(shifted / 96.0f);
  const float jx = std::min(Fract(shifted / 96.0f), 1.0f - Fract(shifted / 96.0f)) * 96.0f;
  const float jy = std::min(Fract(y / 48.0f), 1.0f - Fract(y / 48.0f)) * 48.0f;
  Rgb c = Scale(Hex(0xA89C88), 0.8f + 0.25f * Random(static_cast<i32>(block), static_cast<i32>(course), 71));
  c = Scale(c, 0.85f + 0.2f * Fbm(x * 0.05f, y * 0.05f, 73, 3));
  c = Scale(c, 0.5f + 0.5f * Smooth(0.0f, 3.0f, std::min(jx, jy)));
  const float light = std::exp(-std::pow(std::hypot((x - 860.0f) / 700.0f, (y - 150.0f) / 560.0f), 2.0f));
  return Scale(c, 0.35f + 0.75f * light);
}

// A gear of `teeth` teeth at (cx, cy), radius r: the distance to its outline with a hub hole.
float Gear(float x, float y, float cx, float cy, float r, int teeth) {
  const float a = std::atan2(y - cy, x - cx), d = std::hypot(x - cx, y - cy);
  const float tooth = std::cos(a * static_cast<float>(teeth)) > 0.0f ? 0.0f : r * 0.12f;
  const float spokes = std::abs(std::sin(a * 3.0f)) > 0.35f && d > r * 0.3f && d < r * 0.72f ? 1.0f : -1.0f;
  return std::max({d - r + tooth, r * 0.12f - d, spokes * 10.0f});
}

DrawnImage PaintClockRoom(u32 width, u32 height) {
  constexpr float kFloor = 690.0f;
  Canvas k(width, height, kRoomW, kRoomH);
  k.Fill([](float x, float y) {
    if (y > kFloor) return Scale(Oak(x, y * 3.0f, 401, 0.4f), 0.35f + 0.3f * Smooth(kFloor, kRoomH, y));
    return Ashlar(x, y);
  });
  // The round window on the right: daylight through the panes of the tower's other face.
  k.Lay([](float x, float y, Rgb* c) {
    const float r = std::hypot(x - 870.0f, y - 150.0f), a = std::atan2(y - 150.0f, x - 870.0f);
    const bool bar = r < 14.0f || std::abs(std::sin(a * 4.0f)) * r < 3.5f;
    *c = r > 82.0f ? Hex(0x5A5046) : bar ? Hex(0x2A2420) : Mix(Hex(0xFFF6DC), Hex(0xBCD6E8), Clamp01(r / 80.0f));
    return r - 92.0f;
  });
  // The great gear behind the dial, a smaller one meshing above it, and the shaft between.
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0x0E0A06);
    return Gear(x, y, 776.0f, 416.0f, 118.0f, 24);
  }, 0.5f, 20.0f);
  k.Lay([](float x, float y, Rgb* c) {
    *c = Scale(Brass(0.35f + 0.5f * Smooth(540.0f, 300.0f, y + x * 0.3f)), 0.7f);
    return Gear(x, y, 770.0f, 408.0f, 118.0f, 24);
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Scale(Brass(0.5f + 0.4f * Smooth(330.0f, 250.0f, y)), 0.75f);
    return Gear(x, y, 690.0f, 262.0f, 58.0f, 12);
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Mix(Hex(0x3A3C40), Hex(0x8A8E94), Smooth(420.0f, 404.0f, y));
    return Box(x, y, 420.0f, 402.0f, 770.0f, 416.0f, 3.0f);
  });
  // The oak beam across the top and the post on the left, with the bell rope hanging by it.
  k.Lay([](float x, float y, Rgb* c) {
    *c = Scale(Oak(x, y * 3.0f, 411, 0.35f), 0.7f + 0.3f * Smooth(40.0f, 10.0f, y));
    return std::min(Box(x, y, -10.0f, -10.0f, 1034.0f, 42.0f), Box(x, y, 24.0f, 20.0f, 70.0f, kFloor + 4.0f));
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Scale(Hex(0xC8A870), 0.75f + 0.3f * std::sin(y * 0.6f + x));
    return Segment(x, y, 110.0f, 42.0f, 112.0f, 560.0f, 4.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0xA0282A);
    return Ellipse(x, y, 112.0f, 584.0f, 12.0f, 26.0f);
  });
  return k.Image(3);
}

// }===================================================================================

}  // namespace

const PainterTable& RoomPainters() {
  static const PainterTable painters = {
      {"workshop", PaintWorkshop},
      {"workshop_frame", PaintWorkshopFrame},
      {"ship_picture", PaintShipPicture},
      {"ship_piece_01", PaintShipPiece<1>},
      {"ship_piece_02", PaintShipPiece<2>},
      {"ship_piece_03", PaintShipPiece<3>},
      {"ship_piece_04", PaintShipPiece<4>},
      {"ship_piece_05", PaintShipPiece<5>},
      {"ship_piece_06", PaintShipPiece<6>},
      {"ship_piece_07", PaintShipPiece<7>},
      {"ship_piece_08", PaintShipPiece<8>},
      {"ship_piece_09", PaintShipPiece<9>},
      {"ship_piece_10", PaintShipPiece<10>},
      {"ship_piece_11", PaintShipPiece<11>},
      {"ship_piece_12", PaintShipPiece<12>},
      {"clockroom", PaintClockRoom},
      {"clock_dial", PaintClockDial},
      {"clock_ring_01", PaintClockRing<1>},
      {"clock_ring_02", PaintClockRing<2>},
      {"clock_ring_03", PaintClockRing<3>},
      {"clock_ring_04", PaintClockRing<4>},
  };
  return painters;
}
