// The pictures with words painted by code: the caption banner, the splash and title cards, the
// main menu's words, the skip plate and the credits roll, their words set with the game's own
// glyph rasteriser; and the frames of the introduction video.
#include "SeekData/ScenePainter.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Orvane3D_ToolBox/GlyphSheet.h"
#include "ScenePaintKit.h"

using namespace scene_paint;

namespace {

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

// }===================================================================================

}  // namespace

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
  // The name: a dark shadow, then brass letters lit from above. It stands below the top
  // 0.1484 h that a wide screen leaves out of the design (the 16:9 band a screen always shows).
  const float size = 0.17f * h, room = 0.62f * w, cx = 0.5f * w, cy = 0.245f * h;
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
