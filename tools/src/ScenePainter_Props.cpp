// The items that lie about the rooms, each in its own design box on transparent ground: the
// study's key, book, candle and its flame, watch, vase, doors, drawer and lamp, the sea chest,
// the coins and the pantry's crystal.
#include "ScenePainters.h"

#include <algorithm>
#include <cmath>

#include "ScenePaintKit.h"
#include "SeekData/ScenePainter.h"

using namespace scene_paint;

namespace {

// {===================================================================================
// The items, each in its own design box, on transparent ground with a soft contact shadow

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

// }===================================================================================

}  // namespace

const PainterTable& PropPainters() {
  static const PainterTable table = {
      {"key", PaintKey}, {"book", PaintBook}, {"candle", PaintCandle}, {"watch", PaintWatch},
      {"vase", PaintVase}, {"flame", PaintFlame}, {"door", PaintDoor}, {"door_open", PaintDoorOpen},
      {"drawer", PaintDrawer}, {"drawer_box", PaintDrawerBox}, {"lamp", PaintLamp},
      {"lamp_light", PaintLampLight}, {"chest", PaintChest}, {"coin", PaintCoin}, {"crystal", PaintCrystal},
  };
  return table;
}
