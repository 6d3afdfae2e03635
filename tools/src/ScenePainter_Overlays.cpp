// The world's overlays painted by code: the click-abuse penalty, the progress bar's plates, the
// item texts' buttons, the flashlight's spot, the dissolve's pictures, the cursors, the touch
// ring, the particles, the obstruction's dust and the click effect's sparkle.
#include "ScenePainters.h"

#include <algorithm>
#include <cmath>

#include "ScenePaintKit.h"

using namespace scene_paint;

namespace {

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

}  // namespace

const PainterTable& OverlayPainters() {
  static const PainterTable table = {
      {"abuse", PaintAbuse}, {"flashlight", PaintFlashlight}, {"extra_text_buttons", PaintExtraTextButtons},
      {"star", PaintSparkles}, {"pulse", PaintSparkles}, {"extra", PaintSparkles}, {"cursors", PaintCursors},
      {"touch", PaintTouch}, {"transition_noise", PaintTransitionNoise},
      {"transition_con_b", PaintTransitionControl}, {"obstruction", PaintObstruction},
      {"sparkle", PaintSparkle}, {"progress_back", PaintProgressBack}, {"progress_fill", PaintProgressFill},
      {"progress_front", PaintProgressFront},
  };
  return table;
}
