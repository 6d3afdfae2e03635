/*
 * Loads images and videos and shows one at a time on a prebuilt object with four quads, where
 * m_nMode is both the display mode and the quad that Draw renders. The show functions set the
 * mode, load through the resource mode in the world's flags, bind the texture to that quad and fit
 * it by SetImageSize. UpdateSplash walks the start-up list through ShowNextSplash, while
 * UpdateShow only waits for a video's end or a skip. Both report the end with ERR_FAILED and
 * m_bDone, and Stop then frees the media and completes the waiting commands. Load must come first,
 * since it builds the quads and the command list.
 */
#include "World/Splashscreens.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "Managers/CommandList.h"
#include "Managers/ManagerState.h"
#include "Objects/ObjectsBase.h"
#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectIndex.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D/3DVideo.h"
#include "Orvane3D/TimerFactor.h"
#include "Orvane3D_ToolBox/AutoLoad.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "Orvane3D_ToolBox/ResourceMode.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsString.h"
#include "World/PictureNames.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {
constexpr const wchar* kSplashSection = u"SPLASHSCREENS";
constexpr u32 kSplashCreationFlags = 0x8011;
constexpr u32 kSplashRenderFlags = 0xC29;
constexpr u32 kSplashNameMax = 260;
constexpr u8 kMemory = 1, kPacker = 2, kFile = 4;
// Platform rows that look for "splashscreen_N_WxH.jpg" files first: WIN32, MACOS, ANDROID,
// FLASHSTAGE3D.
constexpr u32 kFileSplashPlatforms[] = {0, 1, 6, 8};

CManagedWorld* SplashWorld(CSharedInfos* s) { return dynamic_cast<CManagedWorld*>(s->m_pWorld); }
u8 SplashTextureMode(CSharedInfos* s) {
  const CManagedWorld* world = SplashWorld(s);
  return world ? ResourceModeTextures(world->m_nAppFlags) : 0;
}
// The video resource mode sits in bits 16 to 19 of the application flags: 0x20000 gives 2, the
// packer. Without a managed world the answer is 0, a mode in which AutoLoadVideoObject loads
// nothing and still succeeds.
u8 VideoMode(CSharedInfos* s) {
  const CManagedWorld* world = SplashWorld(s);
  return world ? static_cast<u8>((world->m_nAppFlags >> 16) & 0xF) : 0;
}

// A text shorter than the word fails at its own terminator, so nothing is read beyond it.
bool StartsWithWord(const wchar* text, const wchar* word) {
  const u32 n = UtilsStrLenW(word);
  for (u32 i = 0; i < n; ++i)
    if (text[i] != word[i]) return false;
  return true;
}

// Loader failures are logged with the log's switch off: only the last error text shows them.
i32 LoadFailed(CSharedInfos* s, const wchar* line, const wchar* logged, const wchar* missing) {
  UtilsLog(s->m_szLogPath, 0, line, logged);
  UtilsSprintf(s->m_szLastError, u"Missing file: %s", missing);
  return ERR_FAILED;
}

// The limit counts the terminator, so the longest accepted name has 259 characters. A null name is
// refused here too, which lets callers use the name without another test.
bool NameFits(const wchar* name) { return name && UtilsStrLenW(name) < kSplashNameMax; }

// Corners and texture coordinates of entry m for a picture of w x h design units.
void SetEntryVertices(C3DObject* picture, u32 m, f32 w, f32 h, f32 uMax, f32 vMax) {
  struct Corner {
    f32 x, y, u, v;
  };
  // Corners run top left, top right, bottom left, bottom right, the order a strip of two triangles
  // needs. Entry m owns vertices 4m to 4m + 3, as laid out in Load.
  Corner c[4] = {{0, 0, 0, 0}, {w, 0, 1, 0}, {0, h, 0, 1}, {w, h, 1, 1}};
  const bool cropped = m == SPLASH_IMAGE_CROPPED || m == SPLASH_VIDEO_CROPPED;
  const bool video = m == SPLASH_VIDEO_CROPPED || m == SPLASH_VIDEO_WHOLE;
  for (Corner& k : c) {
    // Videos are stored upside down with respect to images.
    if (video) k.v = 1.0f - k.v;
    // The crop must follow the flip. With vMax 0.75 a video's corners then run from 0.75 to 0,
    // inside the used part of the texture; flipping last would give 1 to 0.25 and show unused
    // rows.
    if (cropped) k.u *= uMax, k.v *= vMax;
    picture->SetVertex(4 * m + static_cast<u32>(&k - c), k.x, k.y, 0.0f, 0xFFFFFFFF, k.u, k.v);
  }
}
}  // namespace

bool IsSafePictureName(const wchar* name) {
  if (!NameFits(name) || !name[0] || name[0] == u'/') return false;
  for (const wchar* c = name; *c; ++c) {
    if (*c == u'\\' || *c == u':') return false;
    // Two dots in a row are refused anywhere, so "a..b.jpg" fails as well as "../a.jpg". Reading
    // c[1] stays inside the text because c[0] is not the terminator.
    if (c[0] == u'.' && c[1] == u'.') return false;
  }
  return true;
}

// The memory and packer lookups write their result into the shared m_memResource or m_packer, so a
// call replaces what an earlier lookup left there.
i32 ResourceExists(u8 mode, const wchar* name, CSharedInfos* s) {
  if (!NameFits(name)) return ERR_FAILED;
  switch (mode) {
    case kMemory:
      return s->m_pfnFindStatic && s->m_pfnFindStatic(name, &s->m_memResource) >= 0 ? 0 : ERR_FAILED;
    case kPacker:
      return s->m_pfnOpenPacked && s->m_pfnOpenPacked(name, &s->m_packer) >= 0 ? 0 : ERR_FAILED;
    case kFile: {
      wchar path[UTILS_PATH_MAX];
      UtilsSprintf(path, u"%s%s", s->m_szDataPath, name);
      char narrow[UTILS_PATH_MAX * 3];
      UtilsStrCopyWtoA(path, narrow, sizeof(narrow));
      FILE* file = std::fopen(narrow, "rb");
      if (!file) return ERR_FAILED;
      std::fclose(file);
      return 0;
    }
    // A mode without a lookup counts as found, so Localized answers with the language variant's
    // name in such a mode.
    default:
      return 0;
  }
}

// The order inside each condition matters: the name is tested, then the lookup fills the shared
// resource record, and only then does the video read from that record. A null name is reported as
// an empty text.
i32 AutoLoadVideoObject(u8 mode, C3DVideo* video, const wchar* name, CSharedInfos* s) {
  const wchar* shown = name ? name : u"";
  switch (mode) {
    case kMemory:
      if (!NameFits(name) || !s->m_pfnFindStatic || s->m_pfnFindStatic(name, &s->m_memResource) < 0 ||
          video->MakeVideoFromAddress(static_cast<const u8*>(s->m_memResource.pAddress), s->m_memResource.nSize,
                                      name) < 0)
        return LoadFailed(s, u"# AutoLoadVideoObject::MakeVideoFromAddress failed! (\"%s\")\n", shown, shown);
      return 0;
    case kPacker:
      if (!NameFits(name) || !s->m_pfnOpenPacked || s->m_pfnOpenPacked(name, &s->m_packer) < 0 ||
          video->LoadVideoFromPacker(&s->m_packer) < 0)
        return LoadFailed(s, u"# AutoLoadVideoObject::LoadVideoFromPacker failed! (\"%s\")\n", shown, shown);
      return 0;
    case kFile: {
      wchar path[UTILS_PATH_MAX];
      UtilsSprintf(path, u"%s%s", s->m_szDataPath, shown);
      // The full path must also stay under 260 characters, so a short name can still fail below a
      // long data path. The error text then shows the whole path.
      if (!NameFits(name) || !NameFits(path) || video->LoadVideoFromFile(path) < 0)
        return LoadFailed(s, u"# AutoLoadVideoObject::LoadVideoFromFile failed! (\"%s\")\n", path, path);
      return 0;
    }
    default:
      return 0;
  }
}

CSplashscreens::CSplashscreens(CSharedInfos* sharedInfos) : CWorldElement(sharedInfos) {}
CSplashscreens::~CSplashscreens() { Release(); }

i32 CSplashscreens::Load() {
  CSharedInfos* s = m_pSharedInfos;
  CUtilsParameters* app = s->m_pParametersApp;
  const i32 count = app ? app->GetInt(kSplashSection, u"SPLASHSCREENS_COUNT", 0) : 0;
  // A negative count becomes 0; cast directly, -1 would turn into more than four billion splashes
  // to try.
  m_nCount = count > 0 ? static_cast<u32>(count) : 0;
  const f32 seconds = app ? app->GetFloat(kSplashSection, u"SPLASHSCREENS_TIME_SEC", 1.0f) : 1.0f;
  // A time that is not a number would never end the splash.
  m_fTime = std::isfinite(seconds) ? seconds * 30.0f : 30.0f;
  m_nTransition = static_cast<u32>(app ? app->GetInt(kSplashSection, u"SPLASHSCREENS_TRANSITION", 2) : 2);

  C3DEngine* engine = EngineOf(s);
  if (!engine) return ERR_FAILED;
  // Frees what an earlier Load built, so loading twice does not leak the quads or the command
  // list.
  Release();
  m_pPicture = engine->CreateObject(kSplashCreationFlags, kSplashRenderFlags);
  if (!m_pPicture || m_pPicture->InitConstruct(4, 16, 16) < 0) return ERR_FAILED;
  m_pPicture->LockIndices();
  m_pPicture->ResetIndices();
  // Each display mode gets its own entry of 4 vertices, 4 indices and 2 triangles: mode 2 uses
  // vertices and indices 8 to 11. The corners are filled in later by SetImageSize.
  for (u32 m = 0; m < 4; ++m) {
    m_pPicture->SetEntry(m, 4 * m, 4, 4 * m, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 0, -1);
    m_pPicture->SetIndexSequence(4 * m, 4);
  }
  m_pPicture->Update(0);
  return LoadCommandList(s, m_pCommands) < 0 ? ERR_FAILED : 0;
}

void CSplashscreens::ReleaseVideo() {
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  if (engine && m_pVideo) engine->ReleaseVideo(m_pVideo);
  m_pVideo = nullptr;
}

// Every media pointer is cleared even when the engine is already gone, so the destructor can run
// this again after an explicit call.
i32 CSplashscreens::Release() {
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  if (engine && m_pPicture) engine->ReleaseObject(m_pPicture);
  m_pPicture = nullptr;
  if (engine && m_pTexture) engine->ReleaseTexture(m_pTexture, 1);
  m_pTexture = nullptr;
  ReleaseVideo();
  ReleaseCommandList(m_pCommands);
  return 0;
}

void CSplashscreens::Draw() {
  // The test against SPLASH_NONE keeps the entry number within 0 to 3.
  if (!m_bDone && m_pPicture && m_nMode < SPLASH_NONE) m_pPicture->RenderEntry(m_nMode);
}

// A picture shown across a change of resolution (Alt+Enter, a window fitted to the screen)
// would keep the old screen's fit.
i32 CSplashscreens::Resize() {
  // Both sizes are 0 until a first picture has been fitted, and there is nothing to place again
  // before that.
  if (m_fImageWidth > 0.0f && m_fImageHeight > 0.0f) SetImageSize(m_fImageWidth, m_fImageHeight);
  return 0;
}

// Keeps the size for Resize, then rewrites the corners and the object's matrix. It needs the quads
// and the extended shared data; without them the old size and placement stay.
i32 CSplashscreens::SetImageSize(f32 w, f32 h) {
  CSharedInfos* s = m_pSharedInfos;
  const CSharedInfosEx* ex = s->m_pSharedInfosEx;
  if (!m_pPicture || !ex) return ERR_FAILED;
  m_fImageWidth = w, m_fImageHeight = h;
  const f32 dw = ex->m_fDefaultAppWidth, dh = ex->m_fDefaultAppHeight;
  const u8 extra = GetQualityShift(static_cast<u16>(w), static_cast<u16>(h), static_cast<u16>(dw), static_cast<u16>(dh));
  f32 fit[4];
  FitDesignToScreen(s->m_nVirtualWidth, s->m_nVirtualHeight, w, h, static_cast<u8>(ex->m_nScreenTextureShift + extra),
                    0, fit, nullptr, nullptr);
  // A cropped picture occupies the design size inside a power-of-two texture. A design of 1024 x
  // 768 gives uMax 1 and vMax 768 / 1024 = 0.75.
  const f32 uMax = dw / static_cast<f32>(NextPowerOfTwo(static_cast<u32>(dw)));
  const f32 vMax = dh / static_cast<f32>(NextPowerOfTwo(static_cast<u32>(dh)));
  m_pPicture->LockIndices();
  // All four entries get the new size, not just the current one, because a later picture may
  // switch the mode and carry no size in its name.
  for (u32 m = 0; m < 4; ++m) SetEntryVertices(m_pPicture, m, w, h, uMax, vMax);
  m_pPicture->Update(1);
  // The matrix is rebuilt from identity so that the previous picture's offset and scale do not add
  // to the new fit.
  m_pPicture->Identity();
  m_pPicture->Translate(fit[0], fit[1], 0.0f);
  m_pPicture->ScaleXYZ(fit[2], fit[3], 1.0f);
  return 0;
}

void CSplashscreens::SkipLoadTime() {
  // The first update takes in the time spent loading; the second measures from there, so the next
  // frame does not charge the load to the splash clock.
  if (CTimerFactor* timer = m_pSharedInfos->m_pTimerFactor) {
    timer->Update();
    timer->Update();
  }
}

bool CSplashscreens::SkipAsked() const {
  const CSharedInfos* s = m_pSharedInfos;
  return s->m_bMouseLeftUp || s->m_abKeyUp[KEY_CODE_ESCAPE] || s->m_abKeyUp[KEY_CODE_SPACE];
}

// The result is either the given name or the caller's buffer, so the buffer must outlive the load.
// The buffer has 8 characters more than a name may hold, yet ResourceExists refuses 260 or more; a
// variant that long falls back to the plain name.
const wchar* CSplashscreens::Localized(u8 mode, const wchar* name, wchar* buffer, u32 size) {
  const CManagedWorld* world = SplashWorld(m_pSharedInfos);
  const CStringsManager* strings = world ? world->m_pStringsManager : nullptr;
  if (strings && CObjectsBase::BuildLocalizedFileName(name, strings->m_nLanguage, buffer, size) >= 0 &&
      ResourceExists(mode, buffer, m_pSharedInfos) >= 0)
    return buffer;
  return name;
}

i32 CSplashscreens::ShowImageFrom(u8 mode, const wchar* name, u8 whole) {
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  if (!engine || !m_pPicture || !NameFits(name)) return ERR_FAILED;
  // The mode and m_bDone change before the load, so they stay changed when it fails. UpdateSplash
  // sets m_bDone again once no splash is left.
  m_nMode = whole ? SPLASH_IMAGE_WHOLE : SPLASH_IMAGE_CROPPED;
  m_bDone = 0;
  // The texture object is created once and loaded again for each later image, until Stop or
  // Release frees it.
  if (!m_pTexture && !(m_pTexture = engine->CreateTexture(1, 0x52))) return ERR_FAILED;
  wchar localized[kSplashNameMax + 8];
  if (AutoLoadTexture(mode, m_pTexture, Localized(mode, name, localized, kSplashNameMax + 8), m_pSharedInfos) < 0)
    return ERR_FAILED;
  m_pPicture->SetEntryTexture(m_pTexture, m_nMode, 0);
  // The size is read from the name as asked, not from the language variant. A name without a size
  // keeps the previous placement.
  const PictureSize size = ParseSizeFromFileName(name);
  if (size.Present() && SetImageSize(static_cast<f32>(size.nWidth), static_cast<f32>(size.nHeight)) < 0)
    return ERR_FAILED;
  return 0;
}

i32 CSplashscreens::ShowImage(const wchar* name, u8 whole) {
  if (ShowImageFrom(SplashTextureMode(m_pSharedInfos), name, whole) < 0) return ERR_FAILED;
  // Recorded only after success, since SaveToProfile writes this name for the image to be shown
  // again.
  m_sImage = name;
  SkipLoadTime();
  return 0;
}

// Does not skip the load time itself: ShowNextSplash does so once after any splash it shows.
i32 CSplashscreens::ShowImageFile(const wchar* name, u8 whole) {
  if (ShowImageFrom(kFile, name, whole) < 0) return ERR_FAILED;
  m_sImage = name;
  return 0;
}

i32 CSplashscreens::ShowVideo(const wchar* name, u8 whole) {
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  if (!engine || !m_pPicture || !NameFits(name)) return ERR_FAILED;
  m_nMode = whole ? SPLASH_VIDEO_WHOLE : SPLASH_VIDEO_CROPPED;
  m_bDone = 0;
  if (!m_pVideo && !(m_pVideo = engine->CreateVideo(4, 0))) return ERR_FAILED;
  const u8 mode = VideoMode(m_pSharedInfos);
  wchar localized[kSplashNameMax + 8];
  if (AutoLoadVideoObject(mode, m_pVideo, Localized(mode, name, localized, kSplashNameMax + 8), m_pSharedInfos) < 0)
    return ERR_FAILED;
  // The quad draws the video's own texture, so it has to be bound again whenever a new video
  // object is created.
  m_pPicture->SetEntryTexture(m_pVideo->m_pTexture, m_nMode, 0);
  const PictureSize size = ParseSizeFromFileName(name);
  if (size.Present() && SetImageSize(static_cast<f32>(size.nWidth), static_cast<f32>(size.nHeight)) < 0)
    return ERR_FAILED;
  m_sVideo = name;
  SkipLoadTime();
  return 0;
}

i32 CSplashscreens::ShowNextSplash() {
  CSharedInfos* s = m_pSharedInfos;
  CSharedInfosEx* ex = s->m_pSharedInfosEx;
  CUtilsParameters* app = s->m_pParametersApp;
  if (!ex) return ERR_FAILED;
  // The pictures load at the screen's quality.
  s->m_nTextureShift = ex->m_nScreenTextureShift;
  bool fileSplashes = false;
  for (u32 row : kFileSplashPlatforms) fileSplashes |= s->m_nPlatformIndex == row;
  // Names and keys count from 1 while m_nNext counts from 0. An entry that cannot be shown is
  // passed over: with three splashes and a missing first one, the second is shown and m_nNext
  // becomes 2.
  u32 i = m_nNext;
  for (; i < m_nCount; ++i) {
    const u32 n = i + 1;
    if (n < 3 && fileSplashes) {
      wchar name[kSplashNameMax];
      UtilsSprintf(name, u"splashscreen_%d_%dx%d.jpg", static_cast<i32>(n), static_cast<i32>(ex->m_fDefaultAppWidth),
                   static_cast<i32>(ex->m_fDefaultAppHeight));
      if (ShowImageFile(name, 1) >= 0) break;
    }
    if (!app) continue;
    wchar key[64];
    UtilsSprintf(key, u"SPLASHSCREENS_%d_TEXTURE_PATH", static_cast<i32>(n));
    // One character more than a name may hold tells a text that is too long, which is skipped.
    wchar text[kSplashNameMax + 1] = {};
    if (app->GetPath(kSplashSection, key, u"", text, kSplashNameMax + 1, nullptr) < 0 || !NameFits(text)) continue;
    // A leading star marks a cropped picture and is not part of the name: "*textures/a.jpg" loads
    // "textures/a.jpg" with whole 0.
    const u8 whole = text[0] == u'*' ? 0 : 1;
    const wchar* name = whole ? text : text + 1;
    if (StartsWithWord(name, u"textures/") && ShowImage(name, whole) >= 0) break;
    if (StartsWithWord(name, u"videos/") && ShowVideo(name, whole) >= 0) break;
  }
  // The loop has no return inside, so the shared shift goes back to 0 whether or not a splash was
  // found. A return added above would leave later textures loading at the splash quality.
  s->m_nTextureShift = 0;
  if (i >= m_nCount) return ERR_FAILED;
  m_nNext = i + 1;
  SkipLoadTime();
  return 0;
}

i32 CSplashscreens::UpdateSplash() {
  // A skip jumps straight to the next splash. With SPLASH_NONE neither branch below holds the
  // splash, so the first call shows the first one at once.
  if (!SkipAsked()) {
    if (m_nMode == SPLASH_VIDEO_CROPPED || m_nMode == SPLASH_VIDEO_WHOLE) {
      if (m_pVideo) {
        m_pVideo->Update();
        if (!m_pVideo->IsFinished()) return 0;
      }
    } else if (m_nMode != SPLASH_NONE) {
      // At the default of one second m_fTime is 30, so with a frame factor of 1 the image gives
      // way on the 30th update.
      m_fClock += static_cast<f32>(m_pSharedInfos->m_dFrameFactor);
      if (m_fClock < m_fTime) return 0;
    }
  }
  // The old video goes before the next splash loads, or its object would be reused; an image's
  // texture is kept for the next image.
  ReleaseVideo();
  m_sVideo.clear();
  if (ShowNextSplash() >= 0) {
    if (auto* world = dynamic_cast<CSeekwellWorld*>(m_pSharedInfos->m_pWorld)) world->StartTransition(m_nTransition);
    m_fClock = 0.0f;
    return 0;
  }
  m_bDone = 1;
  return ERR_FAILED;
}

// Images have no clock here and stay until skipped. A skip leaves the video loaded for Stop to
// free, while a video that ends by itself is released at once.
i32 CSplashscreens::UpdateShow() {
  if (SkipAsked()) {
    m_bDone = 1;
    return ERR_FAILED;
  }
  if ((m_nMode == SPLASH_VIDEO_CROPPED || m_nMode == SPLASH_VIDEO_WHOLE) && m_pVideo) {
    m_pVideo->Update();
    if (m_pVideo->IsFinished()) {
      ReleaseVideo();
      m_bDone = 1;
      return ERR_FAILED;
    }
  }
  return 0;
}

i32 CSplashscreens::Stop() {
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  if (engine && m_pTexture) engine->ReleaseTexture(m_pTexture, 1);
  m_pTexture = nullptr;
  ReleaseVideo();
  m_sImage.clear();
  m_sVideo.clear();
  // Completed last, so that a resumed script that shows a new picture does not have it released by
  // this same call.
  if (m_pCommands) m_pCommands->CompleteAll(0, 0, 0);
  return 0;
}

i32 CSplashscreens::AddCommand(const CommandHandle* handle) {
  // The command list exists only between Load and Release; outside that span a waiting script is
  // refused.
  if (!handle || !m_pCommands) return ERR_FAILED;
  return m_pCommands->Add(*handle);
}

// The order of fields must match ReadState, and the command list's state must stay last. A null
// name means that no image or video is loaded, whatever name was last used.
i32 CSplashscreens::SaveToProfile(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  const bool written = ChunkPut(chunk, m_nMode) && ChunkPut(chunk, m_bDone) && ChunkPut(chunk, m_nCount) &&
                       ChunkPut(chunk, m_nNext) && ChunkPut(chunk, m_fTime) && ChunkPut(chunk, m_fClock) &&
                       ChunkPut(chunk, m_nTransition) &&
                       chunk->WriteStringW(m_pTexture && !m_sImage.empty() ? m_sImage.c_str() : nullptr, true) &&
                       chunk->WriteStringW(m_pVideo && !m_sVideo.empty() ? m_sVideo.c_str() : nullptr, true);
  if (!written) return ERR_FAILED;
  return m_pCommands && m_pCommands->SaveState(tree, chunk) < 0 ? ERR_FAILED : 0;
}

i32 CSplashscreens::ReadState(CUtilsStreamChunk* chunk, SplashState* state) {
  SplashState& st = *state;
  if (!ChunkGet(chunk, &st.nMode) || !ChunkGet(chunk, &st.bDone) || !ChunkGet(chunk, &st.nCount) ||
      !ChunkGet(chunk, &st.nNext) || !ChunkGet(chunk, &st.fTime) || !ChunkGet(chunk, &st.fClock) ||
      !ChunkGet(chunk, &st.nTransition))
    return ERR_FAILED;
  // The mode picks one of the four quads; the clocks must let an image splash end.
  if (st.nMode > SPLASH_NONE || st.bDone > 1 || !std::isfinite(st.fTime) || !std::isfinite(st.fClock))
    return ERR_FAILED;
  wchar* names[2] = {};
  bool read = chunk->ReadStringW(&names[0], true) && chunk->ReadStringW(&names[1], true);
  // Saved names reach the file system: only plain relative names are shown again.
  for (wchar* name : names) read = read && (!name || IsSafePictureName(name));
  if (read) {
    st.bImage = names[0] != nullptr, st.bVideo = names[1] != nullptr;
    st.sImage = names[0] ? names[0] : u"";
    st.sVideo = names[1] ? names[1] : u"";
  }
  // ReadStringW hands over allocated texts, so both are freed on every path from here, also when
  // the second read or a name check fails.
  for (wchar* name : names)
    if (name) UTILS_FREE(name);
  return read ? 0 : ERR_FAILED;
}

i32 CSplashscreens::LoadFromProfile(CUtilsStreamChunk* chunk) {
  // Games saved before the splash screens kept their state hold an empty chunk: nothing shown.
  if (chunk->GetDataLength() == 0) return 0;
  if (Stop() < 0) return ERR_FAILED;
  SplashState st;
  if (ReadState(chunk, &st) < 0) return ERR_FAILED;
  m_nMode = st.nMode, m_bDone = st.bDone, m_nCount = st.nCount;
  // A saved index beyond the count is cut to it: next 7 of 3 becomes 3, which leaves no splash to
  // show.
  m_nNext = st.nNext < st.nCount ? st.nNext : st.nCount;
  m_fTime = st.fTime, m_fClock = st.fClock, m_nTransition = st.nTransition;
  // An image and a video can both be loaded, but the mode describes just the one on screen. Both
  // are loaded again here, and the saved mode is put back below to choose the quad.
  if (st.bImage && ShowImage(st.sImage.c_str(), st.nMode == SPLASH_IMAGE_WHOLE) < 0) return ERR_FAILED;
  if (st.bVideo && ShowVideo(st.sVideo.c_str(), st.nMode == SPLASH_VIDEO_WHOLE) < 0) return ERR_FAILED;
  // The show operations clear m_bDone; the saved value holds.
  m_nMode = st.nMode, m_bDone = st.bDone;
  // The command list reads on from where ReadState stopped in the same chunk, so it must come
  // after the picture record.
  return m_pCommands && m_pCommands->LoadState(chunk) < 0 ? ERR_FAILED : 0;
}
