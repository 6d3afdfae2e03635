// C3DObjectPrivate: the texture atlas builder (slot 88). The texture regions that the selected
// entries use are packed, tallest first, into a few page pictures; the pages are written as PNG
// files, the entries' texture coordinates are moved onto the pages and the pages are loaded as
// their stage-0 textures.
//
// Nothing of the object changes unless every page was written: a source that cannot be read,
// a page that cannot be saved or a failed allocation leaves the object as it was. Each vertex
// is moved once, however many triangles or entries reach it, and the move needs no division,
// so a region of zero extent stays finite.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "Orvane3D/3DObjectPrivate.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D/3DTextureRaw.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

// Pointers per exclusion record; the seventh is the entry's texture-coordinate animation.
constexpr u32 kExclusionRecordSize = 7;
constexpr u32 kExclusionAnimation = 6;
// A free rectangle no wider or taller than this is not kept.
constexpr i32 kSmallestFree = 8;
// Pixels left between regions.
constexpr i32 kGap = 2;
// How the pages are loaded back: shared by path, filtered, alpha-blendable.
constexpr u32 kPageTextureFlags = 1;
constexpr u32 kPageTextureOptions = 0x52;

struct AtlasRegion {
  bool bSkipped = true;  // not selected, excluded or without a stage-0 texture
  u32 nSource = 0;       // index in the list of distinct source textures
  f32 fU0 = 0, fV0 = 0;  // clamped minimum texture coordinates
  f32 fFracX = 0, fFracY = 0;
  i32 nX0 = 0, nY0 = 0;  // source pixel of the region's top-left corner
  i32 nWidth = 0, nHeight = 0;
  i32 nAlias = -1;  // an earlier entry with the same region, whose placement this one takes
  u32 nPage = 0;
  i32 nX = 0, nY = 0;  // placement on the page
};

struct FreeRect {
  i32 x, y, w, h;
};

using FreeList = std::vector<FreeRect>;

f32 Clamp01(f32 v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

bool Excluded(void* const* exclusions, u32 entry) {
  return exclusions && exclusions[entry * kExclusionRecordSize + kExclusionAnimation];
}

// Takes the region out of the first free rectangle that holds it and puts back what is left of
// that rectangle where it was: the part to the right and the part below, the smaller side cut
// off first. False when no page has room.
bool PlaceInFreeRects(std::vector<FreeList>& pages, AtlasRegion& r) {
  const i32 w = r.nWidth, h = r.nHeight;
  for (u32 p = 0; p < pages.size(); ++p) {
    FreeList& list = pages[p];
    for (size_t i = 0; i < list.size(); ++i) {
      const FreeRect f = list[i];
      if (w > f.w || h > f.h) continue;
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      // Each rectangle goes in front of the one inserted before it.
      auto insert = [&](const FreeRect& rect) { list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), rect); };
      const i32 below = f.h - h;
      if (h > below && f.w - w > kSmallestFree && f.h > kSmallestFree) {
        insert({f.x + w + kGap, f.y, f.w - w - kGap, f.h});
        if (w > kSmallestFree && below > kSmallestFree) insert({f.x + kGap, f.y + h + kGap, w, f.h - h - kGap});
      } else {
        if (f.w > kSmallestFree && below > kSmallestFree) insert({f.x, f.y + h + kGap, f.w, f.h - h - kGap});
        if (f.w - w > kSmallestFree && h > kSmallestFree) insert({f.x + w + kGap, f.y, f.w - w - kGap, h});
      }
      r.nPage = p;
      r.nX = f.x;
      r.nY = f.y;
      return true;
    }
  }
  return false;
}

// A new page with the region at its origin and the space left around it.
void PlaceOnNewPage(std::vector<FreeList>& pages, AtlasRegion& r, i32 maxW, i32 maxH) {
  const i32 w = r.nWidth, h = r.nHeight;
  pages.emplace_back();
  FreeList& list = pages.back();
  if (h > maxH - h && maxW - w > kSmallestFree && h > kSmallestFree) {
    list.insert(list.begin(), FreeRect{w, 0, maxW - w, h});
    if (maxH - h > kSmallestFree) list.push_back(FreeRect{0, h, maxW, maxH - h});
  } else {
    if (maxH - h > kSmallestFree) list.push_back(FreeRect{0, h + kGap, maxW, maxH - h - kGap});
    if (maxW - w > kSmallestFree && h > kSmallestFree) {
      list.insert(list.begin(), FreeRect{w + kGap, 0, maxW - w - kGap, h});
    }
  }
  r.nPage = static_cast<u32>(pages.size() - 1);
  r.nX = 0;
  r.nY = 0;
}

// The RGBA of one source pixel; false for a depth that gives nothing.
bool SourceRGBA(const C3DTextureRaw& image, u32 pixel, u8 out[4]) {
  const u8* p = image.m_pPixels + static_cast<size_t>(pixel) * (image.m_nBitsPerPixel / 8);
  switch (image.m_nBitsPerPixel) {
    case 8: out[0] = out[1] = out[2] = p[0], out[3] = 255; return true;
    case 16: out[0] = out[1] = out[2] = p[0], out[3] = p[1]; return true;
    case 24: out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = 255; return true;
    case 32: out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = p[3]; return true;
    default: return false;
  }
}

struct RawDeleter {
  void operator()(C3DTextureRaw* raw) const {
    raw->Release();
    delete raw;
  }
};
using RawImage = std::unique_ptr<C3DTextureRaw, RawDeleter>;

// Each page's size, the smallest power of two holding its regions (kept wider than 16 bits, so
// that an oversized page is never taken as small), the widest and tallest of them, and the
// pixels of all pages.
u64 MeasurePages(const std::vector<AtlasRegion>& regions, std::vector<u32>& pageWidth, std::vector<u32>& pageHeight,
                 u32* widest, u32* tallest) {
  for (const AtlasRegion& r : regions) {
    if (r.bSkipped || r.nAlias != -1) continue;
    pageWidth[r.nPage] = std::max(pageWidth[r.nPage], static_cast<u32>(std::max(r.nX + r.nWidth, 0)));
    pageHeight[r.nPage] = std::max(pageHeight[r.nPage], static_cast<u32>(std::max(r.nY + r.nHeight, 0)));
  }
  u64 pagePixels = 0;
  for (size_t p = 0; p < pageWidth.size(); ++p) {
    pageWidth[p] = NextPowerOfTwo(pageWidth[p]);
    pageHeight[p] = NextPowerOfTwo(pageHeight[p]);
    *widest = std::max(*widest, pageWidth[p]);
    *tallest = std::max(*tallest, pageHeight[p]);
    pagePixels += static_cast<u64>(pageWidth[p]) * pageHeight[p];
  }
  return pagePixels;
}

// A region's pixels copied from its source image (rows bottom up) to its place on a page of
// pw x ph RGBA pixels; what falls outside either is left out.
void CopyRegion(const C3DTextureRaw& image, const AtlasRegion& r, u32 pw, u32 ph, u8* page) {
  if (!image.m_pPixels) return;
  const i32 sw = image.m_nWidth, sh = image.m_nHeight;
  for (i32 j = 0; j < r.nHeight; ++j) {
    const i32 sy = sh - r.nY0 - j - 1, py = r.nY + j;
    if (sy < 0 || sy >= sh || py < 0 || py >= static_cast<i32>(ph)) continue;
    for (i32 i = 0; i < r.nWidth; ++i) {
      const i32 sx = r.nX0 + i, px = r.nX + i;
      if (sx < 0 || sx >= sw || px < 0 || px >= static_cast<i32>(pw)) continue;
      SourceRGBA(image, static_cast<u32>(sy * sw + sx), page + (static_cast<size_t>(py) * pw + px) * 4);
    }
  }
}

}  // namespace

i32 C3DObjectPrivate::BuildTextureAtlas(const wchar* folder, const wchar* pageNameFormat, void* const* exclusions,
                                        const u8* selection, u16 maxPageWidth, u16 maxPageHeight, u8 force) {
  if (!pageNameFormat || !selection) return ERR_FAILED;
  if (!folder) folder = u"";
  CSharedInfos* shared = m_pSharedInfos;
  const u32 entries = m_nEntryCount;
  try {
    // 1. Regions.
    std::vector<AtlasRegion> regions(entries);
    std::vector<C3DTexture*> sources;
    for (u32 e = 0; e < entries; ++e) {
      AtlasRegion& r = regions[e];
      C3DTexture* t = GetEntryTexture(e, 0);
      if (!selection[e] || !t || Excluded(exclusions, e)) continue;
      r.bSkipped = false;
      auto found = std::find(sources.begin(), sources.end(), t);
      r.nSource = static_cast<u32>(found - sources.begin());
      if (found == sources.end()) sources.push_back(t);
      vec2 lo, hi;
      GetEntryUVBounds(e, &lo, &hi);
      const f32 u0 = Clamp01(lo.x), v0 = Clamp01(lo.y), u1 = Clamp01(hi.x), v1 = Clamp01(hi.y);
      const f32 W = t->m_nWidth, H = t->m_nHeight;
      r.fU0 = u0;
      r.fV0 = v0;
      r.nX0 = static_cast<i32>(std::floor(W * u0));
      r.nY0 = static_cast<i32>(std::floor(H * v0));
      r.fFracX = W * u0 - std::trunc(W * u0);
      r.fFracY = H * v0 - std::trunc(H * v0);
      r.nWidth = static_cast<i32>(std::ceil(W * u1)) - r.nX0;
      r.nHeight = static_cast<i32>(std::ceil(H * v1)) - r.nY0;
      for (u32 j = 0; j < e; ++j) {
        const AtlasRegion& o = regions[j];
        if (!o.bSkipped && o.nSource == r.nSource && o.nX0 == r.nX0 && o.nY0 == r.nY0 && o.nWidth == r.nWidth &&
            o.nHeight == r.nHeight) {
          r.nAlias = static_cast<i32>(j);
          break;
        }
      }
    }

    // 2. Order: tallest first, a later entry first among equals.
    std::vector<u32> order(entries);
    for (u32 e = 0; e < entries; ++e) order[e] = entries - 1 - e;
    std::stable_sort(order.begin(), order.end(),
                     [&](u32 a, u32 b) { return regions[a].nHeight > regions[b].nHeight; });

    // 3. Placement.
    std::vector<FreeList> pages(1);
    pages[0].push_back(FreeRect{0, 0, maxPageWidth, maxPageHeight});
    for (u32 e : order) {
      AtlasRegion& r = regions[e];
      if (r.bSkipped || r.nAlias != -1) continue;
      if (!PlaceInFreeRects(pages, r)) PlaceOnNewPage(pages, r, maxPageWidth, maxPageHeight);
    }

    // 4. Sources, read from the data folder under each texture's name.
    std::vector<RawImage> images;
    u64 sourcePixels = 0;
    for (C3DTexture* t : sources) {
      RawImage image(new C3DTextureRaw(shared));
      UtilsSprintf(shared->m_szPathBuffer, u"%s%s", shared->m_szDataPath, t->m_szName ? t->m_szName : u"");
      const i32 loaded = image->LoadFromFile(shared->m_szPathBuffer);
      images.push_back(std::move(image));
      if (loaded < 0) return loaded;  // the pages would show nothing where this source was
      sourcePixels += static_cast<u64>(images.back()->m_nWidth) * images.back()->m_nHeight;
    }

    // 5. Page sizes.
    std::vector<u32> pageWidth(pages.size(), 0), pageHeight(pages.size(), 0);
    u32 widest = 0, tallest = 0;
    const u64 pagePixels = MeasurePages(regions, pageWidth, pageHeight, &widest, &tallest);

    // 6. Decision.
    if (!((force || pagePixels < sourcePixels) && widest <= maxPageWidth && tallest <= maxPageHeight)) return ERR_OK;

    // 7. Pages, top row first.
    std::vector<std::u16string> pagePaths(pages.size());
    for (u32 p = 0; p < pages.size(); ++p) {
      const u32 pw = pageWidth[p], ph = pageHeight[p];
      UtilsBuffer<u8> buffer(static_cast<u8*>(UTILS_CALLOC(pw * ph, 4)));
      if (!buffer) {
        shared->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
        return ERR_OUT_OF_MEMORY;
      }
      for (const AtlasRegion& r : regions) {
        if (r.bSkipped || r.nAlias != -1 || r.nPage != p) continue;
        CopyRegion(*images[r.nSource], r, pw, ph, buffer.get());
      }
      wchar name[UTILS_PATH_MAX];
      UtilsSprintf(name, pageNameFormat, static_cast<i32>(p));
      UtilsSprintf(shared->m_szPathBuffer, u"%s%s", folder, name);
      pagePaths[p] = shared->m_szPathBuffer;
      RawImage page(new C3DTextureRaw(shared));
      page->Attach(static_cast<u16>(pw), static_cast<u16>(ph), 32, buffer.release());
      const i32 saved = page->SaveToFile(pagePaths[p].c_str(), 1);
      if (saved < 0) return saved;
    }

    // 8. Remap and reload.
    std::vector<bool> moved(m_nVertexCount, false);
    LockIndices();
    for (u32 e = 0; e < entries; ++e) {
      if (regions[e].bSkipped) continue;
      const AtlasRegion& r = regions[e].nAlias == -1 ? regions[e] : regions[regions[e].nAlias];
      const C3DTexture* t = sources[r.nSource];
      const f32 W = t->m_nWidth, H = t->m_nHeight;
      const f32 pw = static_cast<f32>(pageWidth[r.nPage]), ph = static_cast<f32>(pageHeight[r.nPage]);
      const C3DObjectIndexEntry* source = SourceEntry(e);
      if (source) {
        for (u32 i = 0; i < source->nIndexCount; ++i) {
          const u32 vertex = GetIndex(source->nStartIndex + i) + source->nBaseVertex;
          if (vertex >= m_nVertexCount || moved[vertex]) continue;
          moved[vertex] = true;
          vec2 uv;
          GetVertexUV(&uv, vertex);
          SetVertexUV(vertex, (r.nX + r.fFracX + (uv.x - r.fU0) * W) / pw, (r.nY + r.fFracY + (uv.y - r.fV0) * H) / ph);
        }
      }
    }
    i32 result = ERR_OK;
    for (u32 e = 0; e < entries; ++e) {
      if (regions[e].bSkipped) continue;
      const AtlasRegion& r = regions[e].nAlias == -1 ? regions[e] : regions[regions[e].nAlias];
      if (LoadOneTextureFromFile(kPageTextureFlags, kPageTextureOptions, pagePaths[r.nPage].c_str(),
                                 static_cast<i32>(e), 0) < 0) {
        result = ERR_FAILED;
      }
    }
    Update(1);
    return result;
  } catch (const std::bad_alloc&) {
    shared->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
}
