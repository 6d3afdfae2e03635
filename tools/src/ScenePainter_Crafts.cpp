// The puzzle rooms of two crafts painted by code: the jeweller's shop and the toymaker's room,
// each a back wall standing on a floor of boards, lit by a light of its own, with the puzzle in
// the middle, the door on the right and the things of the craft around them.
#include "ScenePainters.h"

#include <algorithm>
#include <cmath>

#include "ScenePaintKit.h"

using namespace scene_paint;

namespace {

// {===================================================================================
// The jeweller's shop: green damask over walnut panelling, a lit glass cabinet of necklaces and
// rings on velvet, the safe by the door with a balance on it, under a lamp with a green glass
// shade.

constexpr float kRail = 470.0f;  // the top of the panelling
constexpr float kShopLampX = 800.0f, kShopLampY = 196.0f;
constexpr float kCaseL = 24.0f, kCaseT = 232.0f, kCaseR = 196.0f, kCaseB = 640.0f;

// Damask: a lozenge and its leaves repeated in rows, a shade lighter than the ground, with the
// sheen of silk where the light falls.
Rgb Damask(float x, float y) {
  constexpr float kW = 84.0f, kH = 112.0f;
  const float row = std::floor(y / kH);
  const float u = Fract(x / kW + (static_cast<i32>(row) & 1 ? 0.5f : 0.0f)) * kW - kW * 0.5f;
  const float v = Fract(y / kH) * kH - kH * 0.5f;
  const float lozenge = std::abs(u) / 20.0f + std::abs(v) / 34.0f - 1.0f;
  const float leaves =
      std::min(Ellipse(std::abs(u), v, 22.0f, -26.0f, 12.0f, 6.0f), Ellipse(std::abs(u), v, 22.0f, 26.0f, 12.0f, 6.0f));
  const float motif = std::min(lozenge * 12.0f, leaves);
  Rgb c = Mix(Hex(0x163A2C), Hex(0x2C6048), 0.75f * (1.0f - Smooth(-1.0f, 1.0f, motif)));
  return Scale(c, 0.9f + 0.12f * Fbm(x * 0.03f, y * 0.03f, 101, 3));
}

Rgb ShopWall(float x, float y) {
  const float lamp = Glow(x, y, kShopLampX, kShopLampY + 200.0f, 330.0f);
  const float cabinet = Glow(x, y, 110.0f, 420.0f, 220.0f);
  if (y > kPuzzleFloor) {
    Rgb c = Boards(x, y, kPuzzleFloor, Hex(0x2A1810), Hex(0x5A3420), 70.0f, 102);
    return Scale(c, 0.8f + 0.8f * Glow(x, y, kShopLampX, kPuzzleFloor + 40.0f, 260.0f));
  }
  Rgb c;
  if (y < kRail) {
    c = Damask(x, y);
    if (std::abs(y - 96.0f) < 7.0f) c = Brass(0.55f + 0.3f * Smooth(102.0f, 90.0f, y));  // the picture rail
  } else if (y > kPuzzleFloor - 24.0f) {
    c = Skirting(y, kPuzzleFloor, Hex(0x3A2214));
  } else {
    const float panel = Fract(x / 150.0f) * 150.0f;
    const bool inset = panel > 14.0f && panel < 136.0f && y > kRail + 34.0f && y < kPuzzleFloor - 40.0f;
    c = Scale(Oak(y, x * 2.0f, 103, 0.15f), inset ? 0.5f : 0.4f);
    if (y < kRail + 12.0f) c = Scale(Oak(x, y * 4.0f, 104, 0.3f), y < kRail + 4.0f ? 0.9f : 0.55f);
  }
  c = Scale(c, 0.4f + 0.85f * lamp + 0.35f * cabinet);
  return Add(c, Scale(Hex(0x3A2A08), 0.4f * lamp));
}

// A string of pearls hanging in a curve between two points, sagging `sag` below them.
float Pearls(float x, float y, float x0, float x1, float top, float sag, float r) {
  float d = 1e9f;
  const int count = static_cast<int>((x1 - x0) / (2.2f * r));
  for (int i = 0; i <= count; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(count);
    d = std::min(d, Circle(x, y, x0 + (x1 - x0) * t, top + sag * 4.0f * t * (1.0f - t), r));
  }
  return d;
}

// The glass cabinet on the left: a walnut frame on short legs, lit within, three shelves of
// black velvet with pearls, rings with their stones and a brooch; the glass catches the lamp.
void LayCabinet(Canvas& k) {
  LayContactShadow(k, 0.5f * (kCaseL + kCaseR) + 8.0f, kPuzzleFloor + 12.0f, 100.0f, 10.0f, 0.7f);
  k.Lay([](float x, float y, Rgb* c) {  // the frame and its legs
    *c = Scale(Oak(y, x * 3.0f, 105, 0.2f), 0.55f + 0.3f * Smooth(kCaseR, kCaseL, x));
    return std::min({Box(x, y, kCaseL, kCaseT, kCaseR, kCaseB, 3.0f),
                     Box(x, y, kCaseL + 6.0f, kCaseB, kCaseL + 18.0f, kPuzzleFloor + 10.0f),
                     Box(x, y, kCaseR - 18.0f, kCaseB, kCaseR - 6.0f, kPuzzleFloor + 10.0f),
                     Box(x, y, kCaseL - 8.0f, kCaseT - 16.0f, kCaseR + 8.0f, kCaseT + 2.0f, 2.0f)});
  });
  k.Lay([](float x, float y, Rgb* c) {  // the velvet inside, lit from above within
    *c = Scale(Hex(0x2A1426), 0.5f + 0.9f * Smooth(kCaseB, kCaseT, y));
    return Box(x, y, kCaseL + 12.0f, kCaseT + 12.0f, kCaseR - 12.0f, kCaseB - 12.0f);
  });
  const float shelves[3] = {350.0f, 470.0f, 590.0f};
  for (const float top : shelves) {
    k.Lay(
        [=](float x, float y, Rgb* c) {  // the glass shelf's edge
          *c = Hex(0xC8DCD8);
          return Box(x, y, kCaseL + 12.0f, top, kCaseR - 12.0f, top + 4.0f);
        },
        0.8f);
  }
  k.Lay([](float x, float y, Rgb* c) {  // a pearl necklace and a second, shorter one
    *c = Mix(Hex(0xFFFFFF), Hex(0xB8B0A8), Smooth(-3.0f, 3.0f, y - 300.0f - (x - 100.0f) * 0.05f));
    return std::min(Pearls(x, y, 52.0f, 168.0f, 270.0f, 66.0f, 4.5f), Pearls(x, y, 74.0f, 146.0f, 282.0f, 36.0f, 3.5f));
  });
  const Rgb stones[] = {Hex(0xD0102A), Hex(0x1A5AE0), Hex(0x18A050)};
  for (int i = 0; i < 3; ++i) {  // rings on the middle shelf, their stones set on top
    const float cx = 62.0f + 48.0f * static_cast<float>(i);
    k.Lay([=](float x, float y, Rgb* c) {
      *c = Brass(0.4f + 0.55f * Smooth(454.0f, 432.0f, y));
      return std::abs(Ellipse(x, y, cx, 448.0f, 14.0f, 12.0f)) - 3.0f;
    });
    k.Lay([=](float x, float y, Rgb* c) {
      *c = Mix(Scale(stones[i], 1.3f), Scale(stones[i], 0.5f), Smooth(428.0f, 440.0f, y + 0.5f * (x - cx)));
      return Convex(x, y, {{cx - 7.0f, 434.0f}, {cx, 426.0f}, {cx + 7.0f, 434.0f}, {cx, 440.0f}});
    });
  }
  k.Lay([](float x, float y, Rgb* c) {  // a brooch on the bottom shelf: gold round a violet stone
    const float r = std::hypot(x - 110.0f, y - 560.0f);
    *c = r < 12.0f ? Mix(Hex(0xC070F0), Hex(0x4A1670), Smooth(-12.0f, 12.0f, y - 560.0f + x - 110.0f))
                   : Brass(0.5f + 0.4f * std::sin(std::atan2(y - 560.0f, x - 110.0f) * 8.0f));
    return r - 22.0f;
  });
  k.Lay(
      [](float x, float y, Rgb* c) {  // the glass: a cool sheen and two streaks of light
        *c = Hex(0xE8F4F2);
        const float streak = std::min(std::abs(x - 0.6f * y + 40.0f) - 6.0f, std::abs(x - 0.6f * y + 84.0f) - 2.0f);
        return std::max(Box(x, y, kCaseL + 12.0f, kCaseT + 12.0f, kCaseR - 12.0f, kCaseB - 12.0f), streak);
      },
      0.22f, 4.0f);
}

// The safe by the door: green iron lined in gold, a brass dial and handle; the balance on it.
void LaySafe(Canvas& k) {
  constexpr float l = 724.0f, t = 496.0f, r = 864.0f, b = 668.0f;
  LayContactShadow(k, 0.5f * (l + r) + 10.0f, b, 84.0f, 10.0f, 0.7f);
  k.Lay([](float x, float y, Rgb* c) {
    Rgb iron = Scale(Hex(0x1E3A2C), 0.6f + 0.7f * Glow(x, y, kShopLampX, t, 140.0f));
    if (std::abs(Box(x, y, l + 12.0f, t + 12.0f, r - 12.0f, b - 12.0f, 4.0f)) < 1.5f) iron = Brass(0.6f);  // the lining
    *c = iron;
    return Box(x, y, l, t, r, b, 4.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {  // the dial and its ticks, the handle
    const float a = std::atan2(y - 570.0f, x - 794.0f), r = std::hypot(x - 794.0f, y - 570.0f);
    *c = Brass(0.35f + 0.55f * Smooth(590.0f, 550.0f, y));
    if (r > 18.0f && std::abs(std::sin(a * 10.0f)) < 0.2f) *c = Hex(0x3A2A10);
    return std::min(Circle(x, y, 794.0f, 570.0f, 24.0f), Box(x, y, 784.0f, 614.0f, 804.0f, 650.0f, 4.0f));
  });
  // The balance: a foot, a pillar, the beam, two pans on their strings.
  constexpr float cx = 794.0f, beam = 410.0f;
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0xD8C890);
    return std::min({Segment(x, y, cx - 56.0f, beam, cx - 70.0f, 466.0f, 0.8f),
                     Segment(x, y, cx - 56.0f, beam, cx - 42.0f, 466.0f, 0.8f),
                     Segment(x, y, cx + 56.0f, beam, cx + 42.0f, 466.0f, 0.8f),
                     Segment(x, y, cx + 56.0f, beam, cx + 70.0f, 466.0f, 0.8f)});
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Brass(0.3f + 0.6f * Smooth(cx + 40.0f, cx - 40.0f, x + 0.5f * (y - beam)));
    return std::min(
        {Box(x, y, cx - 30.0f, t - 12.0f, cx + 30.0f, t, 3.0f), Box(x, y, cx - 4.0f, beam, cx + 4.0f, t - 10.0f),
         Box(x, y, cx - 60.0f, beam - 4.0f, cx + 60.0f, beam + 3.0f, 2.0f), Circle(x, y, cx, beam - 8.0f, 7.0f),
         Ellipse(x, y, cx - 56.0f, 468.0f, 22.0f, 6.0f), Ellipse(x, y, cx + 56.0f, 468.0f, 22.0f, 6.0f)});
  });
}

// The lamp over the safe: a green glass shade on its cord, glowing at its rim, its light
// falling in a cone.
void LayShopLamp(Canvas& k) {
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0x14100C);
    return Segment(x, y, kShopLampX, 0.0f, kShopLampX, kShopLampY - 40.0f, 1.8f);
  });
  k.Lay(
      [](float x, float y, Rgb* c) {  // the cone of light
        *c = Hex(0xFFE2A0);
        const float spread = 40.0f + 0.45f * (y - kShopLampY);
        return std::max(std::abs(x - kShopLampX) - spread, kShopLampY - y);
      },
      0.12f, 60.0f);
  k.Lay([](float x, float y, Rgb* c) {
    *c = Mix(
        Hex(0x4AA070), Hex(0x0E3A22),
        Smooth(kShopLampY - 40.0f, kShopLampY, y) * 0.5f + 0.5f * Smooth(kShopLampX - 40.0f, kShopLampX + 50.0f, x));
    return Convex(x, y,
                  {{kShopLampX - 18.0f, kShopLampY - 42.0f},
                   {kShopLampX + 18.0f, kShopLampY - 42.0f},
                   {kShopLampX + 58.0f, kShopLampY},
                   {kShopLampX - 58.0f, kShopLampY}});
  });
  k.Lay([](float x, float y, Rgb* c) {  // the bulb under it
    *c = Hex(0xFFF6D8);
    return Ellipse(x, y, kShopLampX, kShopLampY + 2.0f, 40.0f, 5.0f);
  });
}

DrawnImage PaintJewellersShop(u32 width, u32 height) {
  return PaintRoomOf(width, height, ShopWall, {LayCabinet, LaySafe, LayShopLamp});
}

// }===================================================================================

// {===================================================================================
// The toymaker's room: striped paper under a string of bunting, white panelling, a window with
// the day coming in from the left, a dappled rocking horse on a rag rug, a shelf with a wooden
// engine and lettered blocks, and a teddy bear sitting by the door.

constexpr float kPanelling = 486.0f;
constexpr float kNurseryWinL = 40.0f, kNurseryWinT = 176.0f, kNurseryWinR = 206.0f, kNurseryWinB = 388.0f;

Rgb NurseryWall(float x, float y) {
  const float day = Glow(x, y, 200.0f, 330.0f, 520.0f);
  if (y > kPuzzleFloor) {
    Rgb c = Boards(x, y, kPuzzleFloor, Hex(0x9A7048), Hex(0xD8B080), 84.0f, 111);
    return Scale(c, 0.7f + 0.5f * day);
  }
  Rgb c;
  if (y < kPanelling) {
    // Cream paper with soft blue stripes and a thin rose line beside each.
    const float stripe = Fract(x / 56.0f) * 56.0f;
    c = stripe < 18.0f ? Hex(0xB8CCE0) : Hex(0xF2E8D2);
    if (std::abs(stripe - 24.0f) < 1.5f) c = Hex(0xE0A0A8);
    c = Scale(c, 0.94f + 0.08f * Fbm(x * 0.02f, y * 0.02f, 112, 3));
  } else if (y > kPuzzleFloor - 24.0f) {
    c = Skirting(y, kPuzzleFloor, Hex(0xE8E2D6));
  } else {
    const float panel = Fract(x / 128.0f) * 128.0f;
    const bool inset = panel > 14.0f && panel < 114.0f && y > kPanelling + 36.0f && y < kPuzzleFloor - 40.0f;
    c = Hex(0xEEEAE0);
    if (y < kPanelling + 12.0f)
      c = y < kPanelling + 4.0f ? Hex(0xFFFFFA) : Hex(0xC8C2B6);  // the rail
    else if (inset && (panel < 18.0f || y < kPanelling + 40.0f))
      c = Hex(0xC8C2B6);  // the inset's shaded edges
  }
  return Scale(c, 0.5f + 0.62f * day);
}

// Bunting across the top of the wall: a string sagging between three nails and flags of five
// colours hanging from it.
void LayBunting(Canvas& k) {
  auto string = [](float x) {
    const float t = Fract(x / 512.0f);
    return 62.0f + 46.0f * 4.0f * t * (1.0f - t);
  };
  k.Lay([&](float x, float y, Rgb* c) {
    *c = Hex(0x8A7A66);
    return std::abs(y - string(x)) - 1.2f;
  });
  const Rgb colours[] = {Hex(0xD8403A), Hex(0xF0B830), Hex(0x3A8AD0), Hex(0x4AA050), Hex(0xE070A0)};
  for (int i = 0; i < 17; ++i) {
    const float cx = 30.0f + 60.0f * static_cast<float>(i), top = string(cx);
    k.Lay([=](float x, float y, Rgb* c) {
      *c = Scale(colours[i % 5], 0.75f + 0.3f * Smooth(top + 44.0f, top, y));
      return Convex(x, y, {{cx - 20.0f, top}, {cx + 20.0f, top}, {cx + 1.0f, top + 46.0f}});
    });
  }
}

void LayNurseryWindow(Canvas& k) {
  k.Lay(
      [](float x, float y, Rgb* c) {  // the day's glow round it
        *c = Hex(0xFFF8E8);
        return Box(x, y, kNurseryWinL, kNurseryWinT, kNurseryWinR, kNurseryWinB);
      },
      0.35f, 60.0f);
  k.Lay([](float x, float y, Rgb* c) {  // the garden: sky, a hedge, a tree
    Rgb view = Mix(Hex(0x8EC0E8), Hex(0xE8F2F6), Smooth(kNurseryWinT, 330.0f, y));
    if (y > 330.0f - 16.0f * Noise(x * 0.06f, 0.0f, 113))
      view = Mix(Hex(0x4A8A3A), Hex(0x6AA44A), Noise(x * 0.2f, y * 0.2f, 114));
    if (Circle(x, y, 150.0f, 290.0f, 34.0f) + 8.0f * Noise(x * 0.1f, y * 0.1f, 115) < 0.0f) view = Hex(0x3E7A34);
    *c = view;
    return Box(x, y, kNurseryWinL, kNurseryWinT, kNurseryWinR, kNurseryWinB);
  });
  k.Lay([](float x, float y, Rgb* c) {  // the frame and its cross
    *c = Scale(Hex(0xFFFFFA), 0.8f + 0.2f * Smooth(kNurseryWinR, kNurseryWinL, x));
    const float frame = -Box(x, y, kNurseryWinL + 9.0f, kNurseryWinT + 9.0f, kNurseryWinR - 9.0f, kNurseryWinB - 9.0f);
    const float cross = std::min(std::abs(x - 0.5f * (kNurseryWinL + kNurseryWinR)) - 4.0f,
                                 std::abs(y - 0.5f * (kNurseryWinT + kNurseryWinB)) - 4.0f);
    return std::max(Box(x, y, kNurseryWinL - 4.0f, kNurseryWinT - 4.0f, kNurseryWinR + 4.0f, kNurseryWinB + 4.0f),
                    std::min(frame, cross));
  });
  for (const float side : {kNurseryWinL - 22.0f, kNurseryWinR + 22.0f}) {  // gingham curtains
    k.Lay([=](float x, float y, Rgb* c) {
      const bool a = Fract(x / 12.0f) < 0.5f, b = Fract(y / 12.0f) < 0.5f;
      const Rgb check = a && b ? Hex(0xC84848) : (a || b) ? Hex(0xE8A0A0) : Hex(0xFFF4F0);
      const float fold = 0.8f + 0.2f * std::sin((x - side) * 0.35f);
      *c = Scale(check, fold * (0.75f + 0.3f * Smooth(kNurseryWinB + 60.0f, kNurseryWinT, y)));
      const float half = 18.0f + 10.0f * Smooth(kNurseryWinT, kNurseryWinB + 60.0f, y);
      return std::max(std::abs(x - side) - half, std::abs(y - (kNurseryWinT + kNurseryWinB + 40.0f) * 0.5f) -
                                                     (kNurseryWinB - kNurseryWinT + 80.0f) * 0.5f);
    });
  }
}

// The rocking horse on its rug, lit from the window: a dappled grey on curved rockers, a dark
// mane, a red saddle.
void LayRockingHorse(Canvas& k) {
  k.Lay([](float x, float y, Rgb* c) {  // the rag rug, rings of red, cream and blue
    const float d = Ellipse(x, y, 150.0f, 712.0f, 150.0f, 36.0f);
    const int ring = static_cast<int>(std::floor(-d / 7.0f));
    const Rgb rings[] = {Hex(0xB03A34), Hex(0xEAD8B8), Hex(0x3A5A8A)};
    *c = Scale(rings[((ring % 3) + 3) % 3], 0.85f + 0.15f * Noise(x * 0.4f, y * 0.4f, 116));
    return d;
  });
  LayContactShadow(k, 158.0f, 700.0f, 104.0f, 10.0f, 0.6f);
  k.Lay([](float x, float y, Rgb* c) {  // the rockers: an arc of varnished wood
    *c = Scale(Oak(x, y * 3.0f, 117, 0.5f), 0.85f);
    return std::max(std::abs(Circle(x, y, 150.0f, 300.0f, 396.0f)) - 6.0f, std::abs(x - 150.0f) - 118.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {  // the legs
    *c = Scale(Hex(0xC8C8C4), 0.6f + 0.3f * Smooth(680.0f, 600.0f, y));
    return std::min(
        {Segment(x, y, 100.0f, 590.0f, 62.0f, 680.0f, 7.0f), Segment(x, y, 116.0f, 590.0f, 104.0f, 690.0f, 7.0f),
         Segment(x, y, 196.0f, 590.0f, 204.0f, 690.0f, 7.0f), Segment(x, y, 210.0f, 590.0f, 242.0f, 680.0f, 7.0f)});
  });
  k.Lay([](float x, float y, Rgb* c) {  // the body, neck and head, dappled
    const float dapple = Smooth(0.45f, 0.6f, Noise(x * 0.09f, y * 0.09f, 118));
    *c = Scale(Mix(Hex(0xEEEAE2), Hex(0x9A9690), 0.5f * dapple),
               0.6f + 0.5f * Smooth(620.0f, 520.0f, y + 0.4f * (x - 150.0f)));
    return std::min({Ellipse(x, y, 156.0f, 578.0f, 78.0f, 34.0f), Segment(x, y, 88.0f, 560.0f, 66.0f, 492.0f, 17.0f),
                     Segment(x, y, 66.0f, 482.0f, 30.0f, 508.0f, 14.0f) + 3.0f * Smooth(60.0f, 24.0f, x),
                     Convex(x, y, {{62.0f, 470.0f}, {74.0f, 448.0f}, {80.0f, 474.0f}})});
  });
  k.Lay([](float x, float y, Rgb* c) {  // the mane and the tail
    *c = Hex(0x3A2A22);
    return std::min(Segment(x, y, 76.0f, 478.0f, 100.0f, 548.0f, 7.0f),
                    Segment(x, y, 232.0f, 566.0f, 252.0f, 620.0f, 6.0f));
  });
  k.Lay([](float x, float y, Rgb* c) {  // the saddle and the bridle, the eye
    *c = std::hypot(x - 54.0f, y - 486.0f) < 4.0f ? Hex(0x141010)
                                                  : Scale(Hex(0xC0302A), 0.7f + 0.4f * Smooth(560.0f, 540.0f, y));
    return std::min({Box(x, y, 128.0f, 540.0f, 182.0f, 560.0f, 8.0f), Segment(x, y, 26.0f, 504.0f, 76.0f, 496.0f, 2.5f),
                     Circle(x, y, 54.0f, 486.0f, 4.0f)});
  });
}

// The toy shelf left of the door: a wooden engine, three lettered blocks and a spinning top.
void LayToyShelf(Canvas& k) {
  constexpr float top = 330.0f;
  k.Lay(
      [](float x, float y, Rgb* c) {  // the toys' shadow on the paper
        *c = Hex(0x3A3028);
        return Box(x, y, 708.0f, top - 60.0f, 880.0f, top + 8.0f, 8.0f);
      },
      0.16f, 16.0f);
  // The engine: red boiler, blue cab, black chimney and wheels.
  k.Lay([](float x, float y, Rgb* c) {
    *c = Scale(Hex(0xC8342C), 0.65f + 0.45f * Smooth(top - 20.0f, top - 44.0f, y));
    return Box(x, y, 704.0f, top - 44.0f, 748.0f, top - 16.0f, 10.0f);
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Scale(Hex(0x2A5AA8), 0.7f + 0.3f * Smooth(top - 10.0f, top - 60.0f, y));
    return std::min(Box(x, y, 744.0f, top - 62.0f, 776.0f, top - 16.0f, 3.0f),
                    Box(x, y, 740.0f, top - 68.0f, 780.0f, top - 60.0f, 2.0f));
  });
  k.Lay([](float x, float y, Rgb* c) {
    *c = Hex(0x1E1A18);
    return std::min({Box(x, y, 710.0f, top - 64.0f, 722.0f, top - 42.0f, 2.0f), Circle(x, y, 716.0f, top - 9.0f, 9.0f),
                     Circle(x, y, 740.0f, top - 9.0f, 9.0f), Circle(x, y, 764.0f, top - 11.0f, 11.0f)});
  });
  // The blocks: each a cube in perspective with a letter's strokes on its face.
  const Rgb blocks[] = {Hex(0xF0B830), Hex(0x4AA050), Hex(0xE070A0)};
  const float bx[] = {784.0f, 818.0f, 801.0f}, by[] = {top, top, top - 34.0f};
  for (int i = 0; i < 3; ++i) {
    const float x0 = bx[i], y1 = by[i];
    k.Lay([=](float x, float y, Rgb* c) {
      const bool topFace = y < y1 - 32.0f + (x - x0) * 0.0f + 6.0f;
      *c = Scale(blocks[i], topFace ? 1.15f : 0.85f);
      // The letter on the face: A, B or C drawn in strokes.
      const float fx = x - x0 - 16.0f, fy = y - (y1 - 16.0f);
      float letter = 1e9f;
      if (i == 0)
        letter =
            std::min({Segment(fx, fy, -8.0f, 9.0f, 0.0f, -9.0f, 2.2f), Segment(fx, fy, 8.0f, 9.0f, 0.0f, -9.0f, 2.2f),
                      Segment(fx, fy, -4.0f, 3.0f, 4.0f, 3.0f, 2.0f)});
      if (i == 1)
        letter = std::min({Segment(fx, fy, -6.0f, -9.0f, -6.0f, 9.0f, 2.2f),
                           std::abs(Circle(fx, fy, -2.0f, -4.5f, 4.5f)) - 2.0f,
                           std::abs(Circle(fx, fy, -1.0f, 4.5f, 5.0f)) - 2.0f});
      if (i == 2) letter = std::max(std::abs(Circle(fx, fy, 1.0f, 0.0f, 8.0f)) - 2.2f, fx - 4.0f);
      if (letter < 0.0f && !topFace) *c = Hex(0xFFFFF4);
      return Box(x, y, x0, y1 - 32.0f, x0 + 32.0f, y1, 2.0f);
    });
  }
  k.Lay([](float x, float y, Rgb* c) {  // the spinning top, striped
    *c = Fract((y - top) / 8.0f) < 0.5f ? Hex(0x3A8AD0) : Hex(0xF2E8D2);
    return std::min(Convex(x, y, {{852.0f, top - 40.0f}, {882.0f, top - 40.0f}, {867.0f, top - 4.0f}}),
                    Box(x, y, 865.0f, top - 52.0f, 869.0f, top - 40.0f));
  });
  k.Lay([](float x, float y, Rgb* c) {  // the board and its brackets
    *c = Scale(Hex(0xF4F0E6), y < top + 4.0f ? 1.0f : 0.72f);
    return std::min({Box(x, y, 690.0f, top, 886.0f, top + 12.0f, 2.0f),
                     Convex(x, y, {{708.0f, top + 12.0f}, {718.0f, top + 12.0f}, {718.0f, top + 44.0f}}),
                     Convex(x, y, {{858.0f, top + 12.0f}, {868.0f, top + 12.0f}, {868.0f, top + 44.0f}})});
  });
}

// A teddy bear sitting on the boards between the blocks' tray and the door.
void LayTeddy(Canvas& k) {
  constexpr float cx = 796.0f, seat = 664.0f;
  LayContactShadow(k, cx + 8.0f, seat, 56.0f, 8.0f, 0.6f);
  auto fur = [](float x, float y, float shade) {
    return Scale(Hex(0xB07A44), shade * (0.85f + 0.25f * Noise(x * 0.5f, y * 0.5f, 119)));
  };
  k.Lay([&](float x, float y, Rgb* c) {  // the legs and body, lit from the left
    *c = fur(x, y, 0.6f + 0.45f * Smooth(cx + 40.0f, cx - 40.0f, x));
    return std::min(
        {Ellipse(x, y, cx, seat - 46.0f, 34.0f, 42.0f), Ellipse(x, y, cx - 30.0f, seat - 12.0f, 18.0f, 13.0f),
         Ellipse(x, y, cx + 30.0f, seat - 12.0f, 18.0f, 13.0f), Ellipse(x, y, cx - 34.0f, seat - 60.0f, 11.0f, 22.0f),
         Ellipse(x, y, cx + 34.0f, seat - 60.0f, 11.0f, 22.0f)});
  });
  k.Lay([&](float x, float y, Rgb* c) {  // the head and ears
    *c = fur(x, y, 0.65f + 0.45f * Smooth(cx + 30.0f, cx - 30.0f, x + 0.5f * (y - seat + 110.0f)));
    return std::min({Circle(x, y, cx, seat - 110.0f, 28.0f), Circle(x, y, cx - 22.0f, seat - 132.0f, 10.0f),
                     Circle(x, y, cx + 22.0f, seat - 132.0f, 10.0f)});
  });
  k.Lay([](float x, float y, Rgb* c) {  // the muzzle, the paws' pads, the belly
    *c = Hex(0xE8C898);
    return std::min({Ellipse(x, y, cx, seat - 100.0f, 12.0f, 9.0f), Ellipse(x, y, cx - 34.0f, seat - 10.0f, 8.0f, 9.0f),
                     Ellipse(x, y, cx + 34.0f, seat - 10.0f, 8.0f, 9.0f),
                     Ellipse(x, y, cx, seat - 44.0f, 18.0f, 22.0f)});
  });
  k.Lay([](float x, float y, Rgb* c) {  // the eyes, the nose and a red bow
    const bool bow = y > seat - 84.0f;
    *c = bow ? Hex(0xC8302A) : Hex(0x1A1210);
    return std::min({Circle(x, y, cx - 10.0f, seat - 116.0f, 3.5f), Circle(x, y, cx + 10.0f, seat - 116.0f, 3.5f),
                     Ellipse(x, y, cx, seat - 104.0f, 5.0f, 3.5f),
                     Convex(x, y, {{cx - 18.0f, seat - 86.0f}, {cx, seat - 79.0f}, {cx - 18.0f, seat - 72.0f}}),
                     Convex(x, y, {{cx + 18.0f, seat - 86.0f}, {cx + 18.0f, seat - 72.0f}, {cx, seat - 79.0f}})});
  });
}

DrawnImage PaintToymakersRoom(u32 width, u32 height) {
  return PaintRoomOf(width, height, NurseryWall,
                     {LayBunting, LayNurseryWindow, LayToyShelf, LayRockingHorse, LayTeddy});
}

// }===================================================================================

}  // namespace

const PainterTable& CraftPainters() {
  static const PainterTable table = {{"gemroom", PaintJewellersShop}, {"blockroom", PaintToymakersRoom}};
  return table;
}
