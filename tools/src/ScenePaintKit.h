// The painting kit the scene pictures share: colours, shaping curves and noise, distances to
// shapes, and the canvas that shapes are laid over. Every painter works in design units; the
// canvas maps them to its pixels.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "SeekData/ImageWriter.h"

namespace scene_paint {

constexpr float kPi = 3.14159265358979f;

// The sizes every picture may have, each side in pixels.
constexpr u32 kMinSize = 8;
constexpr u32 kMaxSize = 4096;

// The rooms' design space, y down.
constexpr float kRoomW = 1024.0f, kRoomH = 768.0f;

// {===================================================================================
// Colours, shaping curves and noise

struct Rgb {
  float r, g, b;
};

inline Rgb Hex(u32 v) { return {((v >> 16) & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f, (v & 0xFF) / 255.0f}; }
inline Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
inline Rgb Scale(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
inline Rgb Add(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline float Clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }
inline float Smooth(float e0, float e1, float x) {
  const float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}
inline float Fract(float x) { return x - std::floor(x); }

inline u32 Hash(i32 x, i32 y, u32 seed) {
  u32 h = static_cast<u32>(x) * 374761393u + static_cast<u32>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
inline float Random(i32 x, i32 y, u32 seed) { return static_cast<float>(Hash(x, y, seed) & 0xFFFFFF) / 16777215.0f; }

// Value noise, smooth between the lattice points, 0..1.
inline float Noise(float x, float y, u32 seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const i32 ix = static_cast<i32>(fx), iy = static_cast<i32>(fy);
  float tx = x - fx, ty = y - fy;
  tx = tx * tx * (3.0f - 2.0f * tx);
  ty = ty * ty * (3.0f - 2.0f * ty);
  const float a = Random(ix, iy, seed), b = Random(ix + 1, iy, seed);
  const float c = Random(ix, iy + 1, seed), d = Random(ix + 1, iy + 1, seed);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}
inline float Fbm(float x, float y, u32 seed, int octaves) {
  float sum = 0.0f, amplitude = 0.5f, total = 0.0f;
  for (int i = 0; i < octaves; ++i) {
    sum += Noise(x, y, seed + static_cast<u32>(i) * 31u) * amplitude;
    total += amplitude;
    x *= 2.03f;
    y *= 2.03f;
    amplitude *= 0.5f;
  }
  return sum / total;
}

// }===================================================================================

// {===================================================================================
// Distances to shapes, in the units of the coordinates given (negative inside)

inline float Circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }
inline float Ellipse(float x, float y, float cx, float cy, float rx, float ry) {
  // Scaled circle: close enough to a true distance for the soft edges it is used for.
  const float k = std::min(rx, ry);
  return (std::hypot((x - cx) / rx, (y - cy) / ry) - 1.0f) * k;
}
inline float Box(float x, float y, float x0, float y0, float x1, float y1, float round = 0.0f) {
  const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
  const float hx = (x1 - x0) * 0.5f - round, hy = (y1 - y0) * 0.5f - round;
  const float dx = std::abs(x - cx) - hx, dy = std::abs(y - cy) - hy;
  return std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f)) + std::min(std::max(dx, dy), 0.0f) - round;
}
inline float Segment(float x, float y, float ax, float ay, float bx, float by, float r) {
  const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  const float t = Clamp01((px * dx + py * dy) / (dx * dx + dy * dy));
  return std::hypot(px - dx * t, py - dy * t) - r;
}
// The distance to a digit drawn in seven strokes in the box (x0, y0)-(x0 + w, y0 + h).
inline float Digit(float x, float y, int digit, float x0, float y0, float w, float h) {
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
// A convex polygon whose corners run clockwise on screen (y down).
inline float Convex(float x, float y, std::initializer_list<std::array<float, 2>> corners) {
  float d = -1e9f;
  const auto* c = corners.begin();
  const size_t n = corners.size();
  for (size_t i = 0; i < n; ++i) {
    const auto& a = c[i];
    const auto& b = c[(i + 1) % n];
    const float ex = b[0] - a[0], ey = b[1] - a[1];
    const float len = std::hypot(ex, ey);
    d = std::max(d, ((x - a[0]) * ey - (y - a[1]) * ex) / len);
  }
  return d;
}

// }===================================================================================

// {===================================================================================
// A canvas of straight-alpha colour that shapes are laid over

class Canvas {
 public:
  Canvas(u32 width, u32 height, float designWidth, float designHeight)
      : m_width(width),
        m_height(height),
        m_sx(designWidth / static_cast<float>(width)),
        m_sy(designHeight / static_cast<float>(height)),
        m_pixel(std::max(m_sx, m_sy)),
        m_color(static_cast<size_t>(width) * height, Rgb{0, 0, 0}),
        m_alpha(static_cast<size_t>(width) * height, 0.0f) {}

  // One design unit in pixels: shapes widen their edges by it so that they stay smooth at
  // every size.
  float Pixel() const { return m_pixel; }

  // Lays a shape over the canvas. shape(x, y, &colour) gets a pixel centre in design units and
  // answers the shape's distance there (design units, negative inside) and its colour; alpha
  // scales the coverage; soft widens the edge to a blur of that many design units.
  template <class Shape>
  void Lay(Shape shape, float alpha = 1.0f, float soft = 0.0f) {
    const float edge = std::max(m_pixel, soft);
    for (u32 py = 0; py < m_height; ++py) {
      for (u32 px = 0; px < m_width; ++px) {
        const float x = (static_cast<float>(px) + 0.5f) * m_sx, y = (static_cast<float>(py) + 0.5f) * m_sy;
        Rgb colour{0, 0, 0};
        const float d = shape(x, y, &colour);
        const float cover = Clamp01(0.5f - d / edge) * alpha;
        if (cover > 0.0f) Over(px, py, colour, cover);
      }
    }
  }

  // Multiplies the colour (not the alpha) of every pixel by factor(x, y).
  template <class Factor>
  void Shade(Factor factor) {
    for (u32 py = 0; py < m_height; ++py) {
      for (u32 px = 0; px < m_width; ++px) {
        const float x = (static_cast<float>(px) + 0.5f) * m_sx, y = (static_cast<float>(py) + 0.5f) * m_sy;
        Rgb& c = m_color[Index(px, py)];
        c = Scale(c, factor(x, y));
      }
    }
  }

  // Every pixel set from paint(x, y), opaque.
  template <class Paint>
  void Fill(Paint paint) {
    for (u32 py = 0; py < m_height; ++py) {
      for (u32 px = 0; px < m_width; ++px) {
        const float x = (static_cast<float>(px) + 0.5f) * m_sx, y = (static_cast<float>(py) + 0.5f) * m_sy;
        m_color[Index(px, py)] = paint(x, y);
        m_alpha[Index(px, py)] = 1.0f;
      }
    }
  }

  DrawnImage Image(u32 channels) const {
    DrawnImage image;
    image.width = m_width;
    image.height = m_height;
    image.channels = channels;
    image.pixels.resize(static_cast<size_t>(m_width) * m_height * channels);
    for (size_t i = 0; i < m_color.size(); ++i) {
      const Rgb& c = m_color[i];
      u8* out = image.pixels.data() + i * channels;
      out[0] = Byte(c.r);
      out[1] = Byte(c.g);
      out[2] = Byte(c.b);
      if (channels == 4) out[3] = Byte(m_alpha[i]);
    }
    return image;
  }

 private:
  size_t Index(u32 x, u32 y) const { return static_cast<size_t>(y) * m_width + x; }
  static u8 Byte(float v) { return static_cast<u8>(std::lround(Clamp01(v) * 255.0f)); }
  void Over(u32 x, u32 y, Rgb c, float a) {
    const size_t i = Index(x, y);
    const float below = m_alpha[i] * (1.0f - a);
    const float out = a + below;
    if (out <= 0.0f) return;
    const Rgb& d = m_color[i];
    m_color[i] = {(c.r * a + d.r * below) / out, (c.g * a + d.g * below) / out, (c.b * a + d.b * below) / out};
    m_alpha[i] = out;
  }

  u32 m_width, m_height;
  float m_sx, m_sy, m_pixel;
  std::vector<Rgb> m_color;
  std::vector<float> m_alpha;
};

// A soft shadow pool under an item.
inline void LayContactShadow(Canvas& canvas, float cx, float cy, float rx, float ry, float strength) {
  canvas.Lay([&](float x, float y, Rgb* c) {
    *c = Hex(0x1A120C);
    return Ellipse(x, y, cx, cy, rx, ry);
  }, strength, ry * 1.6f);
}

// }===================================================================================

// {===================================================================================
// Materials

// Oak boards: grain along the board, growth rings across it; tone 0 dark to 1 light.
inline Rgb Oak(float along, float across, u32 seed, float tone) {
  const float grain = Fbm(across * 0.35f, along * 0.02f, seed, 4);
  const float rings = 0.5f + 0.5f * std::sin(across * 0.9f + grain * 9.0f);
  Rgb c = Mix(Hex(0x7A4A26), Hex(0xA86F3E), tone);
  c = Mix(c, Scale(c, 0.78f), rings * 0.5f);
  return Scale(c, 0.9f + 0.2f * grain);
}

// Polished brass from shade (0) to highlight (1).
inline Rgb Brass(float t) { return Mix(Hex(0x6A4A14), Hex(0xF2D27A), Clamp01(t)); }

// Lime-washed plaster, lighter towards the light at (lx, ly).
inline Rgb Plaster(float x, float y, Rgb base, float lx, float ly, u32 seed) {
  const float grain = Fbm(x * 0.02f, y * 0.02f, seed, 4);
  const float light = std::exp(-std::pow(std::hypot((x - lx) / 520.0f, (y - ly) / 420.0f), 2.0f));
  return Scale(base, (0.55f + 0.6f * light) * (0.9f + 0.2f * grain));
}

// }===================================================================================

// {===================================================================================
// Rooms seen from their doorway: pools of light, a floor of boards, darker corners

// The floor line of the puzzle rooms, where their door stands (sample/raw/<room>.object: the
// door's foot at y 656).
constexpr float kPuzzleFloor = 656.0f;

// A pool of light at (cx, cy): 1 at its heart, falling off over about r.
inline float Glow(float x, float y, float cx, float cy, float r) {
  const float d = std::hypot(x - cx, y - cy) / r;
  return std::exp(-d * d);
}

// Boards below the floor line `floor` of a room kRoomW x kRoomH, running away from the player:
// `width` wide at the bottom edge, their ends staggered, each of its own tone between dark and
// light, dimmer towards the wall.
inline Rgb Boards(float x, float y, float floor, Rgb dark, Rgb light, float width, u32 seed) {
  const float k = (y - floor + 40.0f) / (kRoomH - floor + 40.0f);
  const float across = (x - 512.0f) / k / width, depth = 1.0f / k;
  const i32 board = static_cast<i32>(std::floor(across));
  const float along = depth / 1.3f + Random(board, 0, seed);
  const i32 length = static_cast<i32>(std::floor(along));
  Rgb c = Mix(dark, light, 0.25f + 0.6f * Random(board, length, seed + 1));
  c = Scale(c, 0.88f + 0.24f * Fbm(across * 6.0f, depth * 9.0f, seed + 2, 3));
  const float seam = std::min(std::min(Fract(across), 1.0f - Fract(across)) * width * k,
                              std::min(Fract(along), 1.0f - Fract(along)) * 60.0f * k);
  c = Scale(c, 0.55f + 0.45f * Smooth(0.0f, 2.0f, seam));
  return Scale(c, 0.55f + 0.45f * Smooth(floor, kRoomH, y));
}

// A skirting board along the floor line `floor`, its top edge catching the light.
inline Rgb Skirting(float y, float floor, Rgb wood) { return Scale(wood, y < floor - 20.0f ? 1.15f : 0.75f); }

// A room's corners darker than its middle: a factor for Canvas::Shade.
inline float RoomVignette(float x, float y) {
  return 1.0f - 0.42f * Smooth(0.55f, 1.3f, std::hypot((x - 500.0f) / 620.0f, (y - 400.0f) / 470.0f));
}

// A room of kRoomW x kRoomH: its wall and floor filled from wall(x, y), its things laid over them
// in order, its corners darkened. R G B.
inline DrawnImage PaintRoomOf(u32 width, u32 height, Rgb (*wall)(float, float),
                              std::initializer_list<void (*)(Canvas&)> things) {
  Canvas k(width, height, kRoomW, kRoomH);
  k.Fill(wall);
  for (auto lay : things) lay(k);
  k.Shade(RoomVignette);
  return k.Image(3);
}

// }===================================================================================

// {===================================================================================
// The round brass buttons of the popups, the hint and the maze

// A round brass button with a dark face; mark(x, y) is the distance to its light sign.
template <class Mark>
inline DrawnImage PaintRoundButton(u32 width, u32 height, Mark mark) {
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
inline float Arrow(float x, float y, float direction) {
  const float tip = 32.0f + direction * 12.0f, back = 32.0f - direction * 4.0f;
  const float head = std::min(Segment(x, y, back, 20.0f, tip, 32.0f, 3.5f), Segment(x, y, back, 44.0f, tip, 32.0f, 3.5f));
  return std::min(head, Segment(x, y, 32.0f - direction * 13.0f, 32.0f, tip - direction * 2.0f, 32.0f, 3.5f));
}

// }===================================================================================

}  // namespace scene_paint
